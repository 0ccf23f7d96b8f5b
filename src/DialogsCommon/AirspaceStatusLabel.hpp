#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"

#include <cstdint>

class Canvas;
class Font;
class AirspaceWarning;

/**
 * The kinds of the small coloured status box of the airspace lists; the
 * high byte STRONG asks for the stronger colours.
 */
enum AirspaceStatusKind : unsigned {
  AIRSPACE_STATUS_NONE = 0,
  AIRSPACE_STATUS_INSIDE = 1,
  AIRSPACE_STATUS_NEAR = 2,
  AIRSPACE_STATUS_CLEARED = 3,
  AIRSPACE_STATUS_COVERED_INSIDE = 4,
  AIRSPACE_STATUS_COVERED_NEAR = 5,
  AIRSPACE_STATUS_COVERED = 6,
  AIRSPACE_STATUS_STRONG = 0x100,
};

/** The translated word of a kind (low byte); null for none. */
[[gnu::pure]] const char *
GetAirspaceStatusWord(unsigned kind) noexcept;

/** The box colour of a kind as 0xRRGGBB. */
[[gnu::const]] std::uint32_t
GetAirspaceStatusColour(unsigned kind) noexcept;

/** The kind the warnings list shows for @p warning. */
[[gnu::pure]] unsigned
GetAirspaceWarningStatusKind(const AirspaceWarning &warning) noexcept;

/** The width of the status column: the widest word plus three paddings. */
unsigned
GetAirspaceStatusLabelWidth(const Font &font) noexcept;

void
DrawAirspaceStatusLabel(Canvas &canvas, const Font &font, const PixelRect &rc,
                        unsigned kind) noexcept;

/** The status label as the analysis pages name it. */
namespace AirspaceWarningIndicator {

inline unsigned
GetWidth(const Font &font) noexcept
{
  return GetAirspaceStatusLabelWidth(font);
}

inline void
Draw(Canvas &canvas, const Font &font, const PixelRect &rc,
     unsigned code) noexcept
{
  DrawAirspaceStatusLabel(canvas, font, rc, code);
}

} // namespace AirspaceWarningIndicator
