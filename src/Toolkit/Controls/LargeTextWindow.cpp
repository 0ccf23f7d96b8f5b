#include "LargeTextWindow.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <SDL_keycode.h>

#include <algorithm>

void
LargeTextWindow::SetFont(const Font &_font) noexcept
{
  font = &_font;
  Invalidate();
}

void
LargeTextWindow::SetColors(const Color &background, const Color &text,
                           const Color &border) noexcept
{
  background_color = background;
  text_color = text;
  border_color = border;
  Invalidate();
}

void
LargeTextWindow::SetText(const char *text)
{
  value = text != nullptr ? text : "";
  Invalidate();
}

unsigned
LargeTextWindow::GetLineCount() const noexcept
{
  return unsigned(std::count(value.begin(), value.end(), '\n')) + 1;
}

unsigned
LargeTextWindow::GetVisibleLines() const noexcept
{
  /* without a font each pixel row counts as a line: nothing scrolls */
  const unsigned line_height = font != nullptr
    ? std::max(font->GetHeight(), 1u)
    : 1;
  return GetHeight() / line_height;
}

void
LargeTextWindow::ScrollBy(int lines) noexcept
{
  const unsigned visible = GetVisibleLines();
  const unsigned n = GetLineCount();
  if (visible >= n)
    return;

  const long long target = (long long)origin + lines;
  SetOrigin(unsigned(std::clamp<long long>(target, 0, n - visible)));
}

void
LargeTextWindow::SetOrigin(unsigned line) noexcept
{
  if (line == origin)
    return;

  origin = line;
  Invalidate();
}

void
LargeTextWindow::OnPaint(Canvas &canvas)
{
  const PixelRect rc = GetClientRect();
  canvas.Clear(background_color);
  canvas.DrawOutlineRectangle(rc, border_color);

  if (HasFocus())
    canvas.DrawGreyFrame({1, 1, rc.right - 1, rc.bottom - 1});

  if (value.empty() || font == nullptr)
    return;

  canvas.Select(*font);
  canvas.SetTextColor(text_color);
  canvas.SetBackgroundTransparent();

  const int padding = int(2 * Layout::text_padding);
  const int top = padding - int(origin * font->GetHeight());
  renderer.Draw(canvas, {padding, top, rc.right - padding, rc.bottom - padding},
                value);
}

void
LargeTextWindow::OnResize(PixelSize new_size)
{
  PaintWindow::OnResize(new_size);

  if (!value.empty()) {
    const unsigned visible = GetVisibleLines();
    const unsigned n = GetLineCount();
    if (visible < n)
      origin = std::min(origin, n - visible);
    else
      origin = 0;
  }

  Invalidate();
}

bool
LargeTextWindow::OnKeyCheck(unsigned key_code) const
{
  const unsigned visible = GetVisibleLines();
  const unsigned n = GetLineCount();

  switch (key_code) {
  case SDLK_DOWN:
    return visible < n && origin < n - visible;

  case SDLK_UP:
    return origin > 0;

  default:
    return false;
  }
}

bool
LargeTextWindow::OnKeyDown(unsigned key_code)
{
  const unsigned visible = GetVisibleLines();
  const unsigned n = GetLineCount();

  switch (key_code) {
  case SDLK_HOME:
    SetOrigin(0);
    return true;

  case SDLK_END:
    if (visible < n)
      SetOrigin(n - visible);
    return true;

  case SDLK_PAGEUP:
    ScrollBy(-int(visible));
    return true;

  case SDLK_PAGEDOWN:
    ScrollBy(int(visible));
    return true;

  case SDLK_UP:
    ScrollBy(-1);
    return true;

  case SDLK_DOWN:
    ScrollBy(1);
    return true;

  default:
    return false;
  }
}

bool
LargeTextWindow::OnMouseDown(PixelPoint)
{
  if (IsTabStop())
    SetFocus();
  return true;
}

void
LargeTextWindow::OnSetFocus() noexcept
{
  PaintWindow::OnSetFocus();
  Invalidate();
}

void
LargeTextWindow::OnKillFocus() noexcept
{
  PaintWindow::OnKillFocus();
  Invalidate();
}
