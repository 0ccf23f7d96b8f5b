#pragma once

#include "MovingMap/WaypointLabels.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

#include <string>

class Canvas;
class TwoTextRowsRenderer;
struct Waypoint;
struct WaypointLook;
struct WaypointRendererSettings;
struct GeoVector;

/** The rows of a waypoint in the waypoint lists. */
namespace WaypointListRenderer {

/** The name, with " (short name)" when there is one. */
std::string FirstRowText(const Waypoint &waypoint);

/**
 * "Elevation: 500 m", then " - 123.450 MHz" for a valid channel and
 * " - comment" (at most 256 bytes, cut at a whole character).
 */
std::string SecondRowText(const Waypoint &waypoint);

/**
 * The icon in the square of side rc's height at the left, the texts
 * beside it; with @p vector the distance and the bearing at the right.
 */
void Draw(Canvas &canvas, const PixelRect &rc, const Waypoint &waypoint,
          const GeoVector *vector, TwoTextRowsRenderer &row_renderer,
          const WaypointLook &look, const WaypointRendererSettings &settings,
          WaypointReachability reachability);

} // namespace WaypointListRenderer
