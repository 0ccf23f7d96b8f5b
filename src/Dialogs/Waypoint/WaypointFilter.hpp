#pragma once

#include "GeodataTypes/Waypoint.hpp"
#include "Foundation/Geo/Angle.hpp"
#include "Foundation/Geo/GeoPoint.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class Waypoints;
class OrderedTask;

/** Ids of the "Type" choice list below 100; 100 + i is waypoint file i. */
enum WaypointTypeFilter : uint8_t {
  WTF_ANY = 0, WTF_AIRPORT = 1, WTF_LANDABLE = 2, WTF_TURNPOINT = 3,
  WTF_START = 4, WTF_FINISH = 5, WTF_FAI_LEFT = 6, WTF_FAI_RIGHT = 7,
  WTF_USER = 8, WTF_FILE = 9, WTF_MAP = 10, WTF_LAST_USED = 11,
  /* 12 to 28: Waypoint::Type 3 (mountain top) to 19 */
  WTF_FIRST_KIND = 12, WTF_LAST_KIND = 28,
};

inline constexpr unsigned WAYPOINT_FILE_CHOICE_BASE = 100;

/** The process-wide filter of the waypoint lists. */
struct WaypointFilter {
  /** at most 10 characters as typed */
  std::string name;
  /** 0 any, 1 to 8: index into GetWaypointDistanceChoices() */
  unsigned distance = 0;
  /** 0 any, 1 the heading, 2 to 13: 0°, 30° ... 330° */
  unsigned direction = 0;
  uint8_t type = WTF_ANY;
  /** the waypoint file for type WTF_FILE, -1 for none */
  int file = -1;
  bool recently_used = false;

  bool IsEmpty() const noexcept {
    return name.empty() && distance == 0 && direction == 0 &&
      type == WTF_ANY && !recently_used;
  }
};

WaypointFilter &GetWaypointFilter() noexcept;

/** The eight distances of the "Distance" choices, in user units. */
std::span<const unsigned> GetWaypointDistanceChoices() noexcept;

/** One built filter: metres and radians in place of choice indices. */
struct WaypointFilterSpec {
  /** normalised (A-Z, 0-9) */
  std::string name;
  uint8_t type = WTF_ANY;
  int file = -1;
  /** metres, 0 for none */
  double distance = 0;
  /** radians, negative for none */
  double direction = -1;
};

WaypointFilterSpec
MakeWaypointFilterSpec(const WaypointFilter &filter, Angle heading) noexcept;

/** The task points that the FAI-triangle filters look at. */
struct WaypointFilterTask {
  struct Point {
    GeoPoint location;
    unsigned waypoint_id;
  };
  std::vector<Point> points;
  bool reduced_threshold = false;
  /** the index that the chosen waypoint is to take */
  unsigned target_index = 0;

  static WaypointFilterTask From(const OrderedTask &task, unsigned target_index);
};

/**
 * Is the turn at @p b, flown from @p a towards @p c (as the bearings
 * a→b minus c→b), in the FAI sector on the wanted side?
 */
[[gnu::pure]] bool
IsInFAISector(const GeoPoint &a, const GeoPoint &b, const GeoPoint &c,
              bool right) noexcept;

/**
 * Would @p w at the target index make the task an FAI triangle with the
 * turn on the left (@p right false) or the right?
 */
[[gnu::pure]] bool
MatchesFAITriangle(const Waypoint &w, const WaypointFilterTask &task,
                   bool right) noexcept;

/** Does @p w pass every part of @p spec, seen from @p location? */
[[gnu::pure]] bool
MatchesWaypointFilter(const Waypoint &w, const WaypointFilterSpec &spec,
                      const GeoPoint &location,
                      const WaypointFilterTask *task) noexcept;

/** One row of the list; distance and bearing are computed once. */
struct WaypointListItem {
  WaypointPtr waypoint;
  mutable double distance = -1;
  mutable Angle bearing = Angle::Zero();

  void Compute(const GeoPoint &location) const noexcept;
};

/** Below this many waypoints the list is built without a filter. */
inline constexpr std::size_t WAYPOINT_LIST_UNFILTERED_LIMIT = 500;

/**
 * The rows for @p filter: the recently used ones, the task's points
 * (@p task_points, when given and the filter is empty) or the database's
 * matches, sorted by distance with a distance or direction, else by name.
 */
std::vector<WaypointListItem>
BuildWaypointList(const Waypoints &waypoints, const WaypointFilter &filter,
                  const GeoPoint &location, Angle heading,
                  const WaypointFilterTask *task,
                  std::span<const WaypointPtr> task_points);

/** One entry of the "Type" choice list. */
struct WaypointTypeChoice {
  unsigned id;
  std::string name;
};

/**
 * The "Type" choices: the fixed ones, "Map file" (named after
 * @p map_file's base name when given) only with @p has_map_waypoints,
 * then one per file of @p files.
 */
std::vector<WaypointTypeChoice>
MakeWaypointTypeChoices(bool has_map_waypoints, std::string_view map_file,
                        std::span<const std::string> files);

/** The recently used waypoints: ids, each once, most recent last. */
namespace LastUsedWaypoints {
void Add(unsigned id) noexcept;
const std::vector<unsigned> &Get() noexcept;
void Clear() noexcept;
} // namespace LastUsedWaypoints
