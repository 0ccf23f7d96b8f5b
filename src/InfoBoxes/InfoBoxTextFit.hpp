#pragma once

#include "Foundation/Units/Unit.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

#include <string_view>

class Font;
struct InfoBoxLook;

/*
 * Where an InfoBox's texts go.  A text is shown whole: when it does not
 * fit its rectangle in the look's font, the largest of the look's smaller
 * faces that fits is taken (the smallest one when none does).
 */

/** A title or comment line. */
struct InfoBoxLineFit {
  const Font *font;
  /** the top-left corner of the text */
  PixelPoint position;
  PixelSize size;
};

/** The value with its unit symbol. */
struct InfoBoxValueFit {
  const Font *font;
  /** the unit symbol's font; null without a unit */
  const Font *unit_font;
  /** the top-left corners of the text and of the unit symbol */
  PixelPoint position, unit_position;
  /** the value text alone, and the unit symbol */
  PixelSize size, unit_size;

  /** the rectangle text and symbol cover together */
  [[gnu::pure]] PixelRect GetExtent() const noexcept;
};

/** The size of @p unit's stacked symbol in @p font; zero for none. */
PixelSize
GetUnitSymbolSize(const Font &font, Unit unit) noexcept;

/**
 * The title or comment line in @p rc: centred (at least one pixel from
 * the left edge), at the rectangle's top, in the title font (the comment
 * uses it too) or a smaller face of it.
 */
InfoBoxLineFit
FitInfoBoxLine(const InfoBoxLook &look, std::string_view text,
               const PixelRect &rc) noexcept;

/**
 * The value and its unit symbol, centred in @p rc as one block whose
 * top edges line up (the symbol's top at the value's ascent), in the
 * value font or the largest smaller face in which the block fits.
 */
[[gnu::pure]] InfoBoxValueFit
FitInfoBoxValue(const InfoBoxLook &look, std::string_view value, Unit unit,
                const PixelRect &rc) noexcept;
