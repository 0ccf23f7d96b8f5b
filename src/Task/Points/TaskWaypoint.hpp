#pragma once

#include "GeodataTypes/Waypoint.hpp"
#include "Task/Points/TaskPoint.hpp"

#include <cassert>

/** A task point bound to a waypoint, which it shares. */
class TaskWaypoint : public TaskPoint {
  WaypointPtr waypoint;

protected:
  TaskWaypoint(TaskPointType type, WaypointPtr _waypoint) noexcept
    : TaskPoint(type, _waypoint->location), waypoint(std::move(_waypoint)) {}

public:
  const Waypoint &GetWaypoint() const noexcept { return *waypoint; }
  const WaypointPtr &GetWaypointPtr() const noexcept { return waypoint; }

protected:
  /** The waypoint's elevation, 0 when it has none. */
  double GetBaseElevation() const noexcept { return waypoint->GetElevationOr0(); }
};
