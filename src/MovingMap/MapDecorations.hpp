#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"
#include "Foundation/Geo/Angle.hpp"
#include "Foundation/Units/Unit.hpp"

#include <span>

class Canvas;
struct MapLook;
class WindowProjection;

/** The ring radii in metres for the distance unit and the map scale. */
[[gnu::const]] std::span<const double>
DistanceRingRadii(Unit unit, double map_scale) noexcept;

/** The label of a ring: whole units without decimals, else one. */
[[gnu::pure]] int
DistanceRingPrecision(double value_in_user_unit) noexcept;

/**
 * Rings around @p aircraft, each labelled on its top when the label
 * fits on the screen; rings under 20 scaled pixels are skipped.
 * Returns the number drawn.
 */
unsigned
DrawDistanceRings(Canvas &canvas, const WindowProjection &projection,
                  PixelPoint aircraft, const MapLook &look) noexcept;

/**
 * Whether the track line is drawn: mode 0 off, 1 on, 2 only when the
 * track and the heading differ by at least 5 degrees; never while
 * circling.
 */
[[gnu::const]] bool
ShowsTrackLine(unsigned mode, bool circling, Angle track,
               Angle heading) noexcept;

/** The far end of the 400-unit track line from @p aircraft. */
[[gnu::pure]] PixelPoint
TrackLineEnd(PixelPoint aircraft, Angle direction) noexcept;

/** The compass rose in the top right corner of @p rc. */
void
DrawCompass(Canvas &canvas, const MapLook &look, const PixelRect &rc,
            int right_inset, Angle screen_angle) noexcept;
