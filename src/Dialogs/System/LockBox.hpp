#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"

/**
 * Where the lock box's one button goes on a main window of @p size with
 * controls of @p control_height: a square left of the middle, low on
 * the screen, where a palm does not press it by chance.
 */
[[gnu::const]] PixelRect
LockBoxRect(PixelSize size, unsigned control_height) noexcept;

/** Holds all input until the pilot presses the box's "U" button. */
void
ShowLockBox();
