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

#include "Foundation/Geo/GeoPoint.hpp"

struct SpeedVector;
struct MoreData;
struct DerivedInfo;
struct FlarmTraffic;
struct TrafficLook;
struct WindArrowLook;
class TrafficList;
class FadingTraffic;

#include <array>
#include <optional>
#include <vector>

/**
 * The turn trend: 11 points from the aircraft, each 13.5 degrees of
 * turn further at @p tas (m/s) and @p turn_rate (rad/s), drifting with
 * @p wind when given.  Empty when the rate is under 1 degree a second.
 */
[[gnu::pure]] std::vector<GeoPoint>
TrendArcPoints(const GeoPoint &aircraft, Angle heading, double tas,
               double turn_rate, const SpeedVector *wind);

/**
 * The track line and the turn trend arc; nothing unless the track and
 * the heading are valid.
 */
void
DrawTrackBearingAndTrend(const MapLook &look, Canvas &canvas,
                         const WindowProjection &projection,
                         PixelPoint aircraft, const MoreData &basic,
                         const DerivedInfo &calculated, unsigned track_mode,
                         bool circling, bool drift);

/** One detour-cost number: where along the track and the percent. */
struct DetourCost {
  GeoPoint location;
  int percent;
};

/**
 * The extra distance in percent of flying @p f of a span along the track
 * before turning to @p target, for f = 0.25 ... 1; none when the target
 * lies within 10 degrees of the track or the span is under 5 km.
 */
[[gnu::pure]] std::vector<DetourCost>
DetourCosts(const GeoPoint &aircraft, Angle track, const GeoPoint &target,
            double screen_distance);

/**
 * How far along the track the aircraft can fly and still reach the
 * target at distance @p c and bearing @p bearing, with @p margin metres
 * to spare over the glide's need @p glide_height; none when not above.
 */
[[gnu::const]] std::optional<double>
TurnBackDistance(Angle track, Angle bearing, double c, double margin,
                 double glide_height) noexcept;

/** The turn-back triangle at @p p rotated by @p angle. */
void
DrawTurnBackMarker(Canvas &canvas, const MapLook &look, PixelPoint p,
                   Angle angle) noexcept;

/** The wave lines clipped to 1.1 times the screen. */
void
DrawWaves(Canvas &canvas, const MapLook &look,
          const WindowProjection &projection, const DerivedInfo &calculated);

/**
 * The wind arrow around the aircraft and its speed, then the
 * instrument's wind; nothing for the style 2.
 */
void
DrawWind(Canvas &canvas, const WindArrowLook &look, Angle screen_angle,
         PixelPoint aircraft, const DerivedInfo &calculated,
         const MoreData &basic, unsigned style);

/** Traffic is drawn at map scales up to 7300 m. */
[[gnu::const]] constexpr bool
IsTrafficScale(double map_scale) noexcept
{
  return map_scale <= 7300;
}

/** The shape scale (hundredths) and ring radius of an icon size. */
struct TrafficSymbolSize {
  int scale;
  unsigned ring_radius;
};

[[gnu::pure]] TrafficSymbolSize
ComputeIconPenWidths(unsigned icon_size) noexcept;

/**
 * One traffic arrow: faded, or filled by the alarm level and the
 * relative altitude, with the ring of a FLARM colour 1 ... 4.
 */
void
DrawTrafficArrow(Canvas &canvas, const TrafficLook &look, bool fading,
                 const FlarmTraffic &traffic, Angle angle,
                 unsigned flarm_color, PixelPoint p,
                 TrafficSymbolSize size) noexcept;

/** Whether the map draws @p traffic in the online mode. */
[[gnu::pure]] bool
IsTrafficDrawn(const FlarmTraffic &traffic, unsigned online_mode) noexcept;

/**
 * The live traffic, then the fading targets; returns how many were
 * drawn.
 */
unsigned
DrawMapTraffic(Canvas &canvas, const WindowProjection &projection,
               const TrafficLook &look, PixelPoint aircraft,
               const GeoPoint &own_location, const TrafficList &traffic,
               const FadingTraffic &fading, unsigned online_mode);
