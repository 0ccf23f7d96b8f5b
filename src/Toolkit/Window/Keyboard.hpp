#pragma once

struct PixelRect;

namespace UI {

/** Whether SDL can show an on-screen keyboard. */
bool
HasScreenKeyboard() noexcept;

/** A keyboard is assumed to be there. */
constexpr bool
HasKeyboard() noexcept
{
  return true;
}

/* the three below act only where an on-screen keyboard exists */

void
StartTextInput() noexcept;

void
StopTextInput() noexcept;

/** Tells SDL where the edited text is. */
void
SetTextInputRect(const PixelRect &rc) noexcept;

} // namespace UI
