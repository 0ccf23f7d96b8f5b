#pragma once

#include "GeodataTypes/Waypoint.hpp"
#include "Task/Points/UnorderedTaskPoint.hpp"
#include "Task/Unordered/UnorderedTask.hpp"

#include <memory>
#include <optional>

class Waypoints;

/** Fly straight to one chosen waypoint. */
class GotoTask final : public UnorderedTask {
  std::unique_ptr<UnorderedTaskPoint> tp;
  const Waypoints &waypoints;

public:
  /** The name of the free point made at a take-off far from any landable. */
  static constexpr const char *kTakeoffName = "(takeoff)";

  /** How far a take-off may be from a landable to go to it, metres. */
  static constexpr double kTakeoffRange = 5000;

  GotoTask(const TaskBehaviour &behaviour, const Waypoints &waypoints) noexcept;
  ~GotoTask() override;

  /**
   * The waypoint becomes the only point.  Refused (false) for a waypoint
   * that is not landable unless the behaviour allows it, and for none.
   */
  bool DoGoto(WaypointPtr waypoint);

  /**
   * At take-off: the nearest landable within 5 km, else a free "(takeoff)"
   * point at @p location, becomes the goto point.  Refused when the task
   * already has a point.
   */
  bool TakeoffAutogoto(const GeoPoint &location, std::optional<double> elevation);

  void SetTaskBehaviour(const TaskBehaviour &behaviour) noexcept override;

  /* TaskInterface */
  unsigned TaskSize() const noexcept override { return tp != nullptr ? 1 : 0; }
  void SetActiveTaskPoint(unsigned) noexcept override {}
  TaskWaypoint *GetActiveTaskPoint() const noexcept override { return tp.get(); }
  bool IsValidTaskPoint(int offset = 0) const noexcept override {
    return offset == 0 && tp != nullptr;
  }
  bool UpdateSample(const AircraftState &, const GlidePolar &, bool) override { return false; }
  void AcceptTaskPointVisitor(TaskPointConstVisitor &visitor) const override;
};
