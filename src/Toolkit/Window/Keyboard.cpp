#include "Keyboard.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

#include <SDL_keyboard.h>

namespace UI {

bool
HasScreenKeyboard() noexcept
{
  return SDL_HasScreenKeyboardSupport();
}

void
StartTextInput() noexcept
{
  if (HasScreenKeyboard())
    SDL_StartTextInput();
}

void
StopTextInput() noexcept
{
  if (HasScreenKeyboard())
    SDL_StopTextInput();
}

void
SetTextInputRect(const PixelRect &rc) noexcept
{
  if (!HasScreenKeyboard())
    return;

  SDL_Rect r{rc.left, rc.top, rc.GetWidth(), rc.GetHeight()};
  SDL_SetTextInputRect(&r);
}

} // namespace UI
