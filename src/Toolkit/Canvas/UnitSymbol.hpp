#pragma once

#include "PixelTypes.hpp"
#include "Foundation/Units/Unit.hpp"

class Canvas;
class Pen;

/** The stacked symbol of a unit: an upper part over a lower part. */
struct UnitSymbolStrings {
  /** null when the symbol has one part only */
  const char *upper;
  /** null for the undefined unit */
  const char *lower;
  /** a horizontal rule between the parts, like a fraction */
  bool rule;
};

[[gnu::const]] UnitSymbolStrings
GetUnitSymbolStrings(Unit unit) noexcept;

/** Where the parts of a two-part symbol go, relative to its corner. */
struct UnitSymbolLayout {
  PixelPoint upper, lower;
  /** the rule runs from rule_from to rule_to */
  PixelPoint rule_from, rule_to;
};

/**
 * The narrower part is centred under or over the wider one; the rule
 * is as wide as the wider part, at the height of the upper part.
 */
[[gnu::const]] UnitSymbolLayout
LayoutUnitSymbol(PixelPoint position, PixelSize upper_size,
                 unsigned lower_width) noexcept;

namespace UnitSymbolRenderer {

/**
 * Draws the unit's symbol with its top-left corner at @p position in
 * the canvas's font and text colour; the rule with @p pen (which stays
 * selected).
 */
void
Draw(Canvas &canvas, PixelPoint position, Unit unit, const Pen &pen) noexcept;

} // namespace UnitSymbolRenderer
