#pragma once

#include "Foundation/Geo/Angle.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

#include <array>
#include <cstdint>
#include <optional>

/*
 * The view control of the moving map as plain functions: scale limits,
 * auto zoom, the zoom animation curve, the screen angle and the place of
 * the aircraft on the screen.  The map window feeds them from its copy
 * of the records and settings.
 */

/** The map's orientation choices ("OrientationCruise", "OrientationCircling"). */
enum class MapOrientation : uint8_t {
  TRACK_UP = 0,
  NORTH_UP = 1,
  TARGET_UP = 2,
  HEADING_UP = 3,
  WIND_UP = 4,
};

/** "MapShiftBias" */
enum class MapShiftBias : uint8_t {
  NONE = 0,
  TRACK = 1,
  TARGET = 2,
};

/** The largest map scale of all (metres per eighth of the smaller side). */
constexpr double kMaxMapScale = 160000;

/** The smallest map scale of all. */
constexpr double kMinMapScale = 10;

/** What LimitMapScale() depends on. */
struct MapScaleLimits {
  /** the display mode is circling */
  bool circling = false;

  /** minimum-sink speed of the current polar, m/s; 0 = unknown */
  double min_sink_speed = 0;

  /** the renderer's map width limit in metres; 0 = none */
  unsigned max_map_width = 0;
};

/**
 * Clamps a map scale to what can be shown: at most 160 km (or the
 * renderer's width limit), at least 10 m, or 12 s at the minimum-sink
 * speed in cruise.
 */
[[gnu::pure]] double
LimitMapScale(double map_scale, const MapScaleLimits &limits) noexcept;

/** Lowest and highest stored "GliderScreenPosition" the map honours. */
constexpr int kMinGliderScreenPosition = 10;
constexpr int kMaxGliderScreenPosition = 90;

/**
 * The glider screen position (percent of the height above the bottom)
 * the map uses: the profile value is a plain integer, and 95 or more
 * would put the aircraft off the screen and zero the auto-zoom divisor.
 */
constexpr int
ClampGliderScreenPosition(int32_t percent) noexcept
{
  return percent < kMinGliderScreenPosition ? kMinGliderScreenPosition
    : percent > kMaxGliderScreenPosition ? kMaxGliderScreenPosition
    : int(percent);
}

/** The smallest map scale auto zoom chooses. */
constexpr double kMinAutoZoomMapScale = 525;

/**
 * The map scale auto zoom asks for so that the next waypoint
 * @p distance metres away fits ahead of the aircraft.  The upper bound
 * is a tenth of @p max_auto_zoom_distance, but never below the lower
 * one (a small maximum would otherwise leave an empty range).
 */
[[gnu::pure]] double
CalcAutoZoomMapScale(double distance, bool circling,
                     int32_t glider_screen_position,
                     double max_auto_zoom_distance) noexcept;

/** Duration of an animated zoom. */
constexpr unsigned kZoomAnimationMs = 180;

/**
 * The map scale @p elapsed_ms into a zoom animation from @p start to
 * @p target: eased cubically in log space; @p target from 180 ms on.
 */
[[gnu::pure]] double
ZoomAnimationScale(double start, double target, double elapsed_ms) noexcept;

/** Whether a zoom from @p start to @p target is worth animating. */
constexpr bool
IsZoomAnimated(double start, double target) noexcept
{
  if (!(start > 0) || !(target > 0))
    return false;
  const double d = start > target ? start - target : target - start;
  return d >= 0.001 * start;
}

/** The inputs of the screen angle. */
struct ScreenAngleInput {
  MapOrientation orientation = MapOrientation::NORTH_UP;
  std::optional<Angle> track, heading;

  /** bearing to the active target when its distance is known */
  std::optional<Angle> target_bearing;

  /** wind bearing when the derived wind is valid and at least 0.5 m/s */
  std::optional<Angle> wind_bearing;
};

/** The true bearing that points up on the screen. */
[[gnu::pure]] Angle
CalcScreenAngle(const ScreenAngleInput &input) noexcept;

/**
 * The last 30 screen offsets of the map-shift bias: their mean moves
 * the screen origin smoothly.
 */
class MapOffsetHistory {
public:
  static constexpr unsigned kSize = 30;

private:
  std::array<PixelPoint, kSize> offsets{};
  unsigned next = 0;

public:
  void Reset() noexcept {
    offsets.fill({0, 0});
    next = 0;
  }

  void Add(PixelPoint p) noexcept {
    offsets[next] = p;
    next = (next + 1) % kSize;
  }

  /** The mean of the stored offsets (integer division). */
  [[gnu::pure]] PixelPoint GetAverage() const noexcept;
};

/** The inputs of the screen origin. */
struct ScreenPositionInput {
  /** the client rectangle shrunk by the margins */
  PixelRect rect{};

  bool circling = false;
  bool pan_mode = false;
  MapOrientation orientation = MapOrientation::NORTH_UP;

  /** "GliderScreenPosition", as stored */
  int32_t glider_screen_position = 20;

  MapShiftBias bias = MapShiftBias::NONE;

  /** track when track and ground speed are valid */
  std::optional<Angle> track;
  double ground_speed = 0;

  /** bearing to the target unless the task is in state 3 */
  std::optional<Angle> target_bearing;

  /** current screen rotation */
  Angle screen_angle = Angle::Zero();

  /** the map's screen size */
  PixelSize screen_size{};
};

/**
 * The pixel at which the aircraft (or the pan centre) is drawn.  North
 * and wind up in cruise add the map-shift bias to @p history.
 */
PixelPoint
CalcScreenOrigin(const ScreenPositionInput &input,
                 MapOffsetHistory &history) noexcept;

/**
 * The map centre while circling: the thermal estimate when it is at
 * most two map scales from the aircraft, else two map scales towards it.
 */
[[gnu::pure]] GeoPoint
CalcCirclingCenter(const GeoPoint &aircraft, const GeoPoint &thermal,
                   double map_scale) noexcept;
