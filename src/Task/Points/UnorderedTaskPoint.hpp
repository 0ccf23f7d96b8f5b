#pragma once

#include "Task/Points/TaskWaypoint.hpp"

struct TaskBehaviour;

/** A point of the goto and abort tasks. */
class UnorderedTaskPoint final : public TaskWaypoint {
  double safety_height_arrival;

public:
  UnorderedTaskPoint(WaypointPtr waypoint, const TaskBehaviour &behaviour) noexcept;

  void SetTaskBehaviour(const TaskBehaviour &behaviour) noexcept;

  const GeoPoint &GetLocationRemaining() const noexcept override { return GetLocation(); }
  GeoVector GetVectorRemaining(const GeoPoint &reference) const noexcept override;
  GeoVector GetNextLegVector() const noexcept override { return GeoVector::Invalid(); }
  double GetElevation() const noexcept override {
    return GetBaseElevation() + safety_height_arrival;
  }
};
