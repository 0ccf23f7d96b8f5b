#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"

#include <array>
#include <optional>

class Canvas;
struct DialogLook;

/**
 * The check mark of a box: six points given in 1/24 of the box width
 * around its centre (the width scales both axes).  Nothing for a box of
 * at most 4 pixels width: the mark would not show.
 */
[[gnu::pure]] std::optional<std::array<PixelPoint, 6>>
GetCheckMark(const PixelRect &rc) noexcept;

/**
 * The face of a check box: the box in the colours of its state
 * (disabled, else pressed, else focused, else normal) and, when checked,
 * the check mark without outline.
 */
void
DrawCheckBox(Canvas &canvas, const DialogLook &look, const PixelRect &rc,
             bool checked, bool focused, bool pressed, bool enabled) noexcept;
