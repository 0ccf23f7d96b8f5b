#include "ButtonFrameRenderer.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Window/Layout.hpp"

unsigned
ButtonFrameRenderer::GetMargin() noexcept
{
  return Layout::GetTextPadding();
}

const ButtonLook::StateLook &
ButtonFrameRenderer::GetFrameLook(ButtonState state) const noexcept
{
  switch (state) {
  case ButtonState::SELECTED:
    return look.selected;

  case ButtonState::FOCUSED:
  case ButtonState::PRESSED:
    return look.focused;

  case ButtonState::DISABLED:
  case ButtonState::ENABLED:
    break;
  }

  return look.standard;
}

const ButtonLook::StateLook &
ButtonFrameRenderer::GetForegroundLook(ButtonState state) const noexcept
{
  return state == ButtonState::DISABLED ? look.disabled : GetFrameLook(state);
}

void
ButtonFrameRenderer::DrawButton(Canvas &canvas, const PixelRect &rc,
                                ButtonState state) const noexcept
{
  const ButtonLook::StateLook &s = GetFrameLook(state);
  const bool pressed = state == ButtonState::PRESSED;

  canvas.DrawFilledRectangle(rc, s.background_color);

  const int w = int(GetMargin());
  if (w > 3) {
    const PixelPoint top_left[] = {
      {rc.left, rc.top},
      {rc.right, rc.top},
      {rc.right - w, rc.top + w},
      {rc.left + w, rc.top + w},
      {rc.left + w, rc.bottom - w},
      {rc.left, rc.bottom},
    };
    const PixelPoint bottom_right[] = {
      {rc.right, rc.bottom},
      {rc.right, rc.top},
      {rc.right - w, rc.top + w},
      {rc.right - w, rc.bottom - w},
      {rc.left + w, rc.bottom - w},
      {rc.left, rc.bottom},
    };

    canvas.SelectNullPen();
    canvas.Select(pressed ? s.dark_border_brush : s.light_border_brush);
    canvas.DrawPolygon(top_left, 6);
    canvas.Select(pressed ? s.light_border_brush : s.dark_border_brush);
    canvas.DrawPolygon(bottom_right, 6);
  } else {
    canvas.Select(pressed ? s.dark_border_pen : s.light_border_pen);
    for (int g = 1; g <= w; ++g)
      canvas.DrawTwoLines({rc.left + g - 1, rc.bottom - g - 1},
                          {rc.left + g - 1, rc.top + g - 1},
                          {rc.right - g - 1, rc.top + g - 1});

    canvas.Select(pressed ? s.light_border_pen : s.dark_border_pen);
    for (int i = 0; i < w; ++i)
      canvas.DrawTwoLines({rc.left + i + 1, rc.bottom - i - 1},
                          {rc.right - i - 1, rc.bottom - i - 1},
                          {rc.right - i - 1, rc.top + i + 1});
  }
}

PixelRect
ButtonFrameRenderer::GetDrawingRect(PixelRect rc, ButtonState state) noexcept
{
  if (state == ButtonState::PRESSED) {
    rc.left += 3;
    rc.top += 3;
    rc.right -= 1;
    rc.bottom -= 1;
  } else {
    rc.left += 2;
    rc.top += 2;
    rc.right -= 2;
    rc.bottom -= 2;
  }
  return rc;
}
