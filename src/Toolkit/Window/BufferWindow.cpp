#include "BufferWindow.hpp"
#include "TopWindow.hpp"

void
BufferWindow::Invalidate() noexcept
{
  dirty = true;
  PaintWindow::Invalidate();
}

void
BufferWindow::OnResize(PixelSize new_size)
{
  buffer.Destroy();
  PaintWindow::OnResize(new_size);
}

void
BufferWindow::OnPaint(Canvas &canvas)
{
  if (!buffer.IsDefined()) {
    buffer.Create(canvas.GetSize());
    dirty = true;
  }

  /* a turned display draws the same size differently */
  if (const auto *top = dynamic_cast<const UI::TopWindow *>(&GetTopWindow())) {
    const uint32_t count = top->GetOrientationCount();
    if (orientation_count != count) {
      orientation_count = count;
      dirty = true;
    }
  }

  buffer.Begin(canvas);

  if (dirty) {
    dirty = false;

    try {
      OnPaintBuffer(buffer);
    } catch (...) {
      /* the screen must get its frame buffer back */
      buffer.End();
      dirty = true;
      throw;
    }
  }

  buffer.Commit(canvas);
}
