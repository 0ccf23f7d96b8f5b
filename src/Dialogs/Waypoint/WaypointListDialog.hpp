#pragma once

#include "GeodataTypes/Waypoint.hpp"

#include <optional>
#include <vector>

class Waypoints;
class OrderedTask;
struct GeoPoint;

/**
 * The waypoint picker ("Select Waypoint"): the filter form, "Details" and
 * "Close" beside the matching waypoints.  With @p task and
 * @p target_index the FAI-triangle filters work for the point that the
 * choice is to become; @p type_preset 11 lists the recently used ones.
 * With @p extra_text a first row of that text, whose choice sets
 * @p extra_chosen.
 *
 * @return the chosen waypoint; null for none (also for the extra row)
 */
WaypointPtr
ShowWaypointListDialog(const Waypoints &waypoints, const GeoPoint &location,
                       const OrderedTask *task = nullptr,
                       unsigned target_index = 0,
                       std::optional<unsigned> type_preset = std::nullopt,
                       bool show_task_points = false,
                       const char *extra_text = nullptr,
                       bool *extra_chosen = nullptr);

/**
 * The browsing variant: keeps its filter between openings (but the
 * name) and opens the details of the chosen waypoint.
 */
void
ShowPersistentWaypointListDialog(const GeoPoint &location,
                                 bool allow_navigation, bool allow_editing);

/** Everything the picker can be given. */
struct WaypointListOptions {
  /** enables the FAI-triangle filters */
  const OrderedTask *task = nullptr;
  unsigned target_index = 0;
  std::optional<unsigned> type_preset;
  /** listed while no filter is set */
  std::vector<WaypointPtr> task_points;
  /** the cursor's first place among @p task_points; -1 for the first */
  int preselected = -1;
  const char *extra_text = nullptr;
  bool *extra_chosen = nullptr;
};

WaypointPtr
ShowWaypointListDialog(const Waypoints &waypoints, const GeoPoint &location,
                       WaypointListOptions options);
