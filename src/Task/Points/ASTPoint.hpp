#pragma once

#include "Task/Points/IntermediateTaskPoint.hpp"

/** A fixed turn point. */
class ASTPoint final : public IntermediateTaskPoint {
  /** Scored when the aircraft leaves the zone rather than on entry. */
  bool score_exit = false;

public:
  ASTPoint(std::unique_ptr<ObservationZonePoint> &&oz, WaypointPtr waypoint,
           const TaskBehaviour &behaviour, bool boundary_scored = false) noexcept
    : IntermediateTaskPoint(TaskPointType::Ast, std::move(oz), std::move(waypoint), behaviour,
                            boundary_scored) {}

  bool GetScoreExit() const noexcept { return score_exit; }
  void SetScoreExit(bool value) noexcept { score_exit = value; }

  bool IsScoredOnExit() const noexcept override { return score_exit; }

  bool Equals(const OrderedTaskPoint &other) const noexcept override {
    return OrderedTaskPoint::Equals(other) &&
      static_cast<const ASTPoint &>(other).score_exit == score_exit;
  }
};
