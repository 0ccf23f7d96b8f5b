#pragma once

/** A short vibration (1 press, 2 long press): none on this platform. */
inline void
HapticFeedback([[maybe_unused]] unsigned kind) noexcept
{
}
