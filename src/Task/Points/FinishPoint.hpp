#pragma once

#include "TaskGlide/TaskBehaviour.hpp"
#include "Task/Points/OrderedTaskPoint.hpp"

/** The last point of an ordered task: scored at its first entry. */
class FinishPoint final : public OrderedTaskPoint {
  FinishConstraints constraints;
  /** Metres; 0 until a start sets it. */
  double fai_finish_height = 0;

public:
  FinishPoint(std::unique_ptr<ObservationZonePoint> &&oz, WaypointPtr waypoint,
              const TaskBehaviour &behaviour, const OrderedTaskSettings &settings) noexcept;

  const FinishConstraints &GetConstraints() const noexcept { return constraints; }

  void SetOrderedTaskSettings(const OrderedTaskSettings &settings) noexcept override;

  void SetFaiFinishHeight(double height) noexcept { fai_finish_height = height; }
  double GetFaiFinishHeight() const noexcept { return fai_finish_height; }

  /** The minimum height rule, and above the FAI finish height when that applies. */
  [[gnu::pure]] bool IsInHeightLimit(const AircraftState &state) const noexcept;

  bool IsInSector(const AircraftState &state) const noexcept override;

  bool CheckEnterTransition(const AircraftState &now,
                            const AircraftState &last) const noexcept override;

  /** The previous point was entered, or it is the start and was left. */
  bool EntryPrecondition() const noexcept override;

  bool IsScoredOnEntry() const noexcept override { return true; }

  void Reset() noexcept override;

  /** The higher of the finish height rule and elevation plus safety height. */
  double GetElevation() const noexcept override;
};
