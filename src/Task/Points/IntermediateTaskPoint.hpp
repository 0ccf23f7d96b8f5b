#pragma once

#include "Task/Points/OrderedTaskPoint.hpp"

/** A point between start and finish: a fixed turn point or an area. */
class IntermediateTaskPoint : public OrderedTaskPoint {
protected:
  IntermediateTaskPoint(TaskPointType type, std::unique_ptr<ObservationZonePoint> &&oz,
                        WaypointPtr waypoint, const TaskBehaviour &behaviour,
                        bool boundary_scored) noexcept
    : OrderedTaskPoint(type, std::move(oz), std::move(waypoint), behaviour,
                       boundary_scored) {}
};
