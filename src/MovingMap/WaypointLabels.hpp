#pragma once

#include "Foundation/Units/Unit.hpp"

#include <cstdint>
#include <cstddef>
#include <string>

struct Waypoint;
struct WaypointRendererSettings;

/** How a visible waypoint can be reached, worst first. */
enum class WaypointReachability : std::uint8_t {
  /** no elevation, or not computed */
  NONE = 0,
  UNREACHABLE = 1,
  /** failed the glide but accepted by the second check */
  MARGINAL = 2,
  /** reachable in a straight line but not around the terrain */
  STRAIGHT = 3,
  REACHABLE = 4,
};

/** Metres of arrival height above the safety height. */
struct WaypointReach {
  int straight = 0;
  int terrain = 0;
  bool terrain_valid = false;
};

/** The bytes a label text may have; WaypointLabelList keeps as many. */
inline constexpr std::size_t kWaypointLabelTextMax = 50;

/** Flag bit 4 ("watched") makes any waypoint count as a landable for
    reach, labels and their order. */
[[gnu::pure]] bool
CountsAsLandable(const Waypoint &waypoint) noexcept;

/**
 * Whether the label selection lets this waypoint be labelled.  The task
 * rule applies only while @p task_valid: without a valid task the task
 * selections label every waypoint.
 */
[[gnu::pure]] bool
WantsWaypointLabel(std::uint8_t label_selection, const Waypoint &waypoint,
                   bool in_task, bool task_valid) noexcept;

/** The name part of a label for the "DisplayText" setting (at most 31
    bytes, cut at whole UTF-8 characters). */
std::string
WaypointLabelName(const Waypoint &waypoint, std::uint8_t display_text);

/** What the arrival part of a label needs of the flight. */
struct WaypointArrivalContext {
  /** a valid location and an altitude */
  bool has_altitude = false;
  double altitude = 0;
  double safety_height = 0;
  Unit altitude_unit = Unit::METER;
};

/**
 * The arrival part of a landable's label (empty when none), for the
 * "WaypointArrivalHeightDisplay" setting.  @p distance is the metres to
 * the waypoint, read only for the required glide ratio.
 */
std::string
WaypointArrivalText(std::uint8_t arrival_display, const Waypoint &waypoint,
                    WaypointReachability state, const WaypointReach &reach,
                    double distance, const WaypointArrivalContext &context);

/** The whole label text: name, and for landables a colon and the
    arrival part; never longer than kWaypointLabelTextMax.  Sorting and
    keeping the labels is WaypointLabelList's job. */
std::string
WaypointLabelText(const WaypointRendererSettings &settings,
                  const Waypoint &waypoint, WaypointReachability state,
                  const WaypointReach &reach, double distance,
                  const WaypointArrivalContext &context);
