#include "Button.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Controls/SymbolButtonRenderer.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"
#include "Toolkit/Window/ContainerWindow.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <SDL_keycode.h>

#include <cassert>

Button::Button(ContainerWindow &parent, const ButtonLook &look,
               std::string_view caption, const PixelRect &rc,
               WindowStyle style, Callback _click)
  :click(std::move(_click))
{
  Create(parent, look, caption, rc, style);
}

Button::Button(ContainerWindow &parent, const PixelRect &rc,
               WindowStyle style, std::unique_ptr<ButtonRenderer> _renderer,
               Callback _click)
  :click(std::move(_click))
{
  Create(parent, rc, style, std::move(_renderer));
}

Button::~Button() noexcept
{
  Destroy();
}

void
Button::Create(ContainerWindow &parent, const PixelRect &rc,
               WindowStyle style, std::unique_ptr<ButtonRenderer> _renderer)
{
  selected = false;
  ResetPress();
  renderer = std::move(_renderer);
  PaintWindow::Create(&parent, rc, style);
}

void
Button::Create(ContainerWindow &parent, const ButtonLook &look,
               std::string_view caption, const PixelRect &rc,
               WindowStyle style)
{
  Create(parent, rc, style, TextButtonRenderer::Create(look, caption));
}

void
Button::SetCaption(const ButtonLook &look, std::string_view caption)
{
  renderer = MakeCaptionRenderer(look, caption);
  Invalidate();
}

void
Button::SetCaption(std::string_view caption)
{
  auto *text = dynamic_cast<TextButtonRenderer *>(renderer.get());
  assert(text != nullptr);
  if (text == nullptr)
    return;

  text->SetCaption(caption);
  Invalidate();
}

void
Button::SetSelected(bool value) noexcept
{
  if (value == selected)
    return;

  selected = value;
  Invalidate();
}

void
Button::OnPressReleased()
{
  Click();
}

void
Button::Click()
{
  SetPressed(false);
  OnClicked();
}

ButtonState
Button::GetState() const noexcept
{
  return GetButtonState(IsEnabled(), IsPressed(), HasFocus(), selected);
}

bool
Button::OnClicked() noexcept
{
  if (!click)
    return false;

  try {
    click();
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "Button callback failed");
  }

  return true;
}

bool
Button::OnKeyDown(unsigned key_code)
{
  switch (key_code) {
  case SDLK_RETURN:
  case SDLK_SPACE:
    Click();
    return true;

  case SDLK_DOWN:
  case SDLK_UP: {
    ContainerWindow *parent = GetParent();
    if (parent == nullptr)
      return false;

    Window *before = parent->GetFocusedWindow();
    if (key_code == SDLK_DOWN)
      parent->FocusNextControl();
    else
      parent->FocusPreviousControl();
    return parent->GetFocusedWindow() != before;
  }

  default:
    return PressableWindow::OnKeyDown(key_code);
  }
}

void
Button::OnSetFocus() noexcept
{
  PressableWindow::OnSetFocus();
  if (panel != nullptr)
    panel->OnButtonFocused(*this);
}

void
Button::OnPaint(Canvas &canvas)
{
  if (renderer != nullptr)
    renderer->DrawButton(canvas, GetClientRect(), GetState());
}
