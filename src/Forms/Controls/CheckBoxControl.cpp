#include "CheckBoxControl.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Controls/CheckBox.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <SDL_keycode.h>

#include <algorithm>

CheckBoxControl::~CheckBoxControl() noexcept
{
  Destroy();
}

void
CheckBoxControl::Create(ContainerWindow &parent, const DialogLook &_look,
                        std::string_view _caption, const PixelRect &rc,
                        WindowStyle style, Callback _on_change)
{
  look = &_look;
  checked = false;
  ResetPress();
  caption.assign(_caption);
  on_change = std::move(_on_change);
  PaintWindow::Create(&parent, rc, style);
}

void
CheckBoxControl::Create(ContainerWindow &parent, const DialogLook &_look,
                        std::string_view _caption, const PixelRect &rc,
                        Callback _on_change)
{
  WindowStyle style;
  style.Hide();
  style.TabStop();
  Create(parent, _look, _caption, rc, style, std::move(_on_change));
}

void
CheckBoxControl::SetState(bool value) noexcept
{
  if (value == checked)
    return;

  checked = value;
  Invalidate();
}

void
CheckBoxControl::OnPressReleased()
{
  Toggle();
}

void
CheckBoxControl::Toggle() noexcept
{
  checked = !checked;
  Invalidate();
  OnClicked();
}

bool
CheckBoxControl::OnClicked() noexcept
{
  if (!on_change)
    return false;

  on_change(checked);
  return true;
}

bool
CheckBoxControl::OnKeyDown(unsigned key_code)
{
  switch (key_code) {
  case SDLK_RETURN:
  case SDLK_SPACE:
    Toggle();
    return true;

  default:
    return PressableWindow::OnKeyDown(key_code);
  }
}

unsigned
CheckBoxControl::GetCaptionLeft(unsigned height) noexcept
{
  return height + 2 * Layout::text_padding;
}

unsigned
CheckBoxControl::GetMinimumWidth(unsigned height,
                                 unsigned text_width) noexcept
{
  return GetCaptionLeft(height) + text_width + 2 * Layout::text_padding;
}

void
CheckBoxControl::OnPaint(Canvas &canvas)
{
  if (look == nullptr)
    return;

  const bool focused = HasFocus();
  const bool focus_background =
    focused && look->focused.background_color.Alpha() != 0;
  if (focus_background)
    canvas.Clear(look->focused.background_color);

  const int padding = int(Layout::text_padding);
  const int side = std::max(0, int(std::min(GetWidth(), GetHeight())) -
                               2 * padding);
  const PixelRect box{padding, padding, padding + side, padding + side};
  DrawCheckBox(canvas, *look, box, checked, focused, IsPressed(), IsEnabled());

  const DialogLook::CheckBoxState &state = !IsEnabled()
    ? look->check_box.disabled
    : IsPressed()
    ? look->check_box.pressed
    : focused
    ? look->check_box.focused
    : look->check_box.normal;

  canvas.Select(look->text_font);
  /* the label stays readable on the focus background */
  canvas.SetTextColor(focus_background
                      ? look->focused.text_color : state.text_color);
  canvas.SetBackgroundTransparent();
  const int text_height = int(look->text_font.GetHeight());
  canvas.DrawText({int(GetCaptionLeft(GetHeight())),
                   (int(GetHeight()) - text_height) / 2}, caption);
}
