#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"

#include <cstdint>

class Canvas;
struct ButtonLook;

/** The visual state of a button; the button control computes it. */
enum class ButtonState : std::uint8_t {
  DISABLED = 0,
  ENABLED = 1,
  /** marked selected, e.g. the current item of a button list */
  SELECTED = 2,
  /** has the keyboard focus */
  FOCUSED = 3,
  /** the pointer or a key holds it down */
  PRESSED = 4,
};

/**
 * The state of a button: disabled, else pressed, else focused, else
 * selected, else plainly enabled.
 */
constexpr ButtonState
GetButtonState(bool enabled, bool pressed, bool focused,
               bool selected) noexcept
{
  if (!enabled)
    return ButtonState::DISABLED;
  if (pressed)
    return ButtonState::PRESSED;
  if (focused)
    return ButtonState::FOCUSED;
  if (selected)
    return ButtonState::SELECTED;
  return ButtonState::ENABLED;
}

/** Paints the face of a button; the button owns its renderer. */
class ButtonRenderer {
public:
  virtual ~ButtonRenderer() noexcept = default;

  [[gnu::pure]] virtual unsigned GetMinimumButtonWidth() const noexcept = 0;

  virtual void DrawButton(Canvas &canvas, const PixelRect &rc,
                          ButtonState state) const noexcept = 0;
};
