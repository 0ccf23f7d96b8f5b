#include "BufferWindow.hpp"
#include "TopWindow.hpp"
#include "Toolkit/Canvas/GLState.hpp"

#include <GLES2/gl2.h>

#include <array>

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

  if (dirty && direct_when_changing && last_paint_drew) {
    PaintDirect(canvas);
    return;
  }

  /* only a change counts: a buffer drawn again for content that stayed
     must not make the next change go past it, or every repaint between
     two changes (a gauge, an InfoBox) would draw the content again */
  last_paint_drew = dirty;

  buffer.Begin(canvas);

  if (dirty || buffer_stale) {
    dirty = false;
    buffer_stale = false;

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

void
BufferWindow::PaintDirect(Canvas &canvas)
{
  dirty = false;
  buffer_stale = true;
  last_paint_drew = true;

  const ScissorRestore scissor;
  try {
    OnPaintBuffer(canvas);
  } catch (...) {
    dirty = true;
    throw;
  }
}
