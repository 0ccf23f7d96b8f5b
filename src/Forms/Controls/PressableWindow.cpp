#include "PressableWindow.hpp"

#include <SDL_keycode.h>

void
PressableWindow::SetPressed(bool value) noexcept
{
  if (value == pressed)
    return;

  pressed = value;
  Invalidate();
}

bool
PressableWindow::OnMouseDown(PixelPoint)
{
  if (IsTabStop())
    SetFocus();

  SetPressed(true);
  SetCapture();
  dragging = true;
  return true;
}

bool
PressableWindow::OnMouseMove(PixelPoint p, unsigned)
{
  if (!dragging)
    return false;

  SetPressed(p.x >= 0 && p.y >= 0 && unsigned(p.x) < GetWidth() &&
             unsigned(p.y) < GetHeight());
  return true;
}

bool
PressableWindow::OnMouseUp(PixelPoint)
{
  if (!dragging)
    return true;

  dragging = false;
  ReleaseCapture();

  if (pressed) {
    SetPressed(false);
    OnPressReleased();
  }

  return true;
}

void
PressableWindow::OnCancelMode() noexcept
{
  dragging = false;
  SetPressed(false);
  PaintWindow::OnCancelMode();
}

bool
PressableWindow::OnKeyCheck(unsigned key_code) const
{
  return key_code == SDLK_RETURN || PaintWindow::OnKeyCheck(key_code);
}

void
PressableWindow::OnSetFocus() noexcept
{
  PaintWindow::OnSetFocus();
  Invalidate();
}

void
PressableWindow::OnKillFocus() noexcept
{
  PaintWindow::OnKillFocus();
  Invalidate();
}
