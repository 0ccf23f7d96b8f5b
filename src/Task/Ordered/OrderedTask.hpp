#pragma once

#include "Foundation/Geo/FlatProjection.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "GeodataTypes/Waypoint.hpp"
#include "Task/AbstractTask.hpp"
#include "Task/Advance/TaskAdvance.hpp"
#include "TaskGlide/TaskFactoryType.hpp"
#include "Task/Ordered/TaskSummary.hpp"
#include "Task/Points/OrderedTaskPoint.hpp"

#include <memory>
#include <string>
#include <vector>

class AbstractTaskFactory;
class Waypoints;
class StartPoint;
class FinishPoint;
class TaskDijkstraMin;
class TaskDijkstraMax;
class FlatBoundingBox;
struct TaskFactoryConstraints;

/**
 * The competition task: a start, turn points or areas and a finish, flown in
 * order, with optional alternative starts.  The rules of its type live in its
 * factory; the task itself only edits, flies and measures.
 */
class OrderedTask final : public AbstractTask {
public:
  using OrderedTaskPointVector = std::vector<std::unique_ptr<OrderedTaskPoint>>;

  /** Longest name kept, bytes. */
  static constexpr std::size_t kMaxNameLength = 64;

private:
  OrderedTaskPointVector task_points;
  OrderedTaskPointVector optional_start_points;

  StartPoint *taskpoint_start = nullptr;
  FinishPoint *taskpoint_finish = nullptr;

  /** Invalid until the first geometry update. */
  FlatProjection task_projection{GeoPoint::Invalid()};

  GeoPoint last_min_location = GeoPoint::Invalid();

  TaskFactoryType factory_mode;
  std::unique_ptr<AbstractTaskFactory> active_factory;

  OrderedTaskSettings ordered_settings;

  SmartTaskAdvance task_advance;

  std::unique_ptr<TaskDijkstraMin> dijkstra_min;
  std::unique_ptr<TaskDijkstraMax> dijkstra_max;
  std::unique_ptr<TaskDijkstraMax> dijkstra_max_total;
  /** The whole-task maximum depends on the zones only: searched again after a change. */
  bool max_total_dirty = true;

  std::string name;

  /** Pilot-event start window, seconds of the day; unset when both are -1. */
  int32_t pev_start_open = -1;
  int32_t pev_start_close = -1;

public:
  explicit OrderedTask(const TaskBehaviour &behaviour);
  ~OrderedTask() override;

  OrderedTask(const OrderedTask &) = delete;
  OrderedTask &operator=(const OrderedTask &) = delete;

  /* points */

  /** The point at @p index; null (and an assertion in debug builds) when out of range. */
  OrderedTaskPoint *GetPoint(unsigned index) noexcept;
  const OrderedTaskPoint *GetPoint(unsigned index) const noexcept;

  const OrderedTaskPointVector &GetPoints() const noexcept { return task_points; }

  unsigned GetOptionalStartPointCount() const noexcept {
    return unsigned(optional_start_points.size());
  }

  /** Null when out of range. */
  [[gnu::pure]] const OrderedTaskPoint *GetOptionalStartPoint(unsigned index) const noexcept;

  bool HasStart() const noexcept { return taskpoint_start != nullptr; }
  bool HasFinish() const noexcept { return taskpoint_finish != nullptr; }
  StartPoint *GetStartPoint() noexcept { return taskpoint_start; }
  const StartPoint *GetStartPoint() const noexcept { return taskpoint_start; }
  FinishPoint *GetFinishPoint() noexcept { return taskpoint_finish; }
  const FinishPoint *GetFinishPoint() const noexcept { return taskpoint_finish; }

  /** Some point is an area point. */
  [[gnu::pure]] bool HasTargets() const noexcept;

  /* editing; the points handed in are cloned, refusals leave the task unchanged */

  bool Append(const OrderedTaskPoint &point);
  bool Insert(const OrderedTaskPoint &point, unsigned position);
  bool Replace(const OrderedTaskPoint &point, unsigned position);
  bool Remove(unsigned position);
  /** The point at @p position moved to @p waypoint with its zone. */
  bool Relocate(unsigned position, WaypointPtr waypoint);

  bool AppendOptionalStart(const OrderedTaskPoint &point);
  bool RemoveOptionalStart(unsigned position);
  bool ReplaceOptionalStart(const OrderedTaskPoint &point, unsigned position);
  bool RelocateOptionalStart(unsigned position, WaypointPtr waypoint);

  /** The optional start at @p position becomes point 0; the former start joins the optional ones. */
  void SelectOptionalStart(unsigned position);

  /** All points and optional starts removed, name emptied, settings back to the defaults. */
  void Clear();

  /* type and settings */

  TaskFactoryType GetFactoryType() const noexcept { return factory_mode; }

  /** Changes the type; progress is kept only when switching to mixed. */
  void SetFactory(TaskFactoryType type);

  AbstractTaskFactory &GetFactory() const noexcept { return *active_factory; }

  [[gnu::pure]] const TaskFactoryConstraints &GetFactoryConstraints() const noexcept;

  const OrderedTaskSettings &GetOrderedTaskSettings() const noexcept {
    return ordered_settings;
  }
  void SetOrderedTaskSettings(const OrderedTaskSettings &settings);

  void SetTaskBehaviour(const TaskBehaviour &behaviour) noexcept override;

  const std::string &GetName() const noexcept { return name; }
  /** Longer names are cut at a character boundary to kMaxNameLength bytes. */
  void SetName(std::string_view name);

  /** The pilot-event start window (seconds of the day); -1, -1 unsets it. */
  void SetPevStartWindow(int32_t open, int32_t close) noexcept {
    pev_start_open = open;
    pev_start_close = close;
  }

  SmartTaskAdvance &GetTaskAdvance() noexcept { return task_advance; }
  const SmartTaskAdvance &GetTaskAdvance() const noexcept { return task_advance; }

  const FlatProjection &GetTaskProjection() const noexcept { return task_projection; }

  /* geometry */

  /** Start and finish references, bounds and the validity flags of the statistics. */
  void UpdateStatsGeometry();

  /** After editing: projection, zones, boxes and (before the start) the distances. */
  void UpdateGeometry();

  /* whole-task operations */

  /** Takes over an edited copy; returns whether anything changed. */
  bool Commit(const OrderedTask &other);

  [[nodiscard]] std::unique_ptr<OrderedTask> Clone(const TaskBehaviour &behaviour) const;

  [[gnu::pure]] TaskSummary GetSummary() const noexcept;

  /**
   * Every point, then every optional start, moved onto the database's waypoint of
   * the same name within 100 m (its own waypoint is added when there is none).
   * The caller optimises the database afterwards.
   */
  void RelinkWaypoints(Waypoints &waypoints);

  /** The highest index whose waypoint has @p id; -1 when none. */
  [[gnu::pure]] int FindWaypointIndex(unsigned id) const noexcept;

  /* distances */

  double ScanDistanceMaxProgress();
  double ScanDistanceMin(const GeoPoint &location, bool full);
  /** Returns whether the search succeeded. */
  bool RunDijkstraMax(TaskDijkstraMax &dijkstra, bool whole_task);

  /* TaskInterface */
  unsigned TaskSize() const noexcept override { return unsigned(task_points.size()); }
  void SetActiveTaskPoint(unsigned index) noexcept override;
  TaskWaypoint *GetActiveTaskPoint() const noexcept override;
  bool IsValidTaskPoint(int offset = 0) const noexcept override;
  bool Update(const AircraftState &state, const AircraftState &state_last,
              const GlidePolar &glide_polar) override;
  bool UpdateIdle(const AircraftState &state, const GlidePolar &glide_polar) override;
  void Reset() override;
  bool TaskStarted(bool soft = false) const noexcept override;
  TaskValidationErrorSet CheckTask() const noexcept override;
  bool UpdateSample(const AircraftState &state, const GlidePolar &glide_polar,
                    bool full_update) override;
  bool CheckTransitions(const AircraftState &state, const AircraftState &state_last) override;
  bool CalcBestMC(const AircraftState &state, const GlidePolar &glide_polar,
                  double &best) const override;
  double CalcRequiredGlide(const AircraftState &state,
                           const GlidePolar &glide_polar) const override;
  bool CalcCruiseEfficiency(const AircraftState &state, const GlidePolar &glide_polar,
                            double &value) const override;
  bool CalcEffectiveMC(const AircraftState &state, const GlidePolar &glide_polar,
                       double &value) const override;
  double CalcGradient(const AircraftState &state) const override;
  double ScanTotalStartTime() noexcept override;
  double ScanLegStartTime() noexcept override;
  double ScanDistanceNominal() noexcept override;
  double ScanDistancePlanned() noexcept override;
  double ScanDistanceRemaining(const GeoPoint &location) noexcept override;
  double ScanDistanceScored(const GeoPoint &location) noexcept override;
  double ScanDistanceTravelled(const GeoPoint &location) noexcept override;
  void ScanDistanceMaxMin(const GeoPoint &location, bool full, double &dmax,
                          double &dmin) override;
  double ScanDistanceMax() override;
  void GlideSolutionRemaining(const AircraftState &state, const GlidePolar &glide_polar,
                              GlideResult &total, GlideResult &leg) override;
  void GlideSolutionTravelled(const AircraftState &state, const GlidePolar &glide_polar,
                              GlideResult &total, GlideResult &leg) override;
  void GlideSolutionPlanned(const AircraftState &state, const GlidePolar &glide_polar,
                            GlideResult &total, GlideResult &leg,
                            double &total_remaining_effective,
                            double &leg_remaining_effective,
                            const GlideResult &solution_remaining_total,
                            const GlideResult &solution_remaining_leg) override;
  bool IsScored() const noexcept override;
  void AcceptTaskPointVisitor(TaskPointConstVisitor &visitor) const override;

private:
  std::unique_ptr<OrderedTaskPoint> ClonePoint(const OrderedTaskPoint &point,
                                               WaypointPtr waypoint = nullptr) const;
  void SetNeighbours(unsigned index) noexcept;
  void ErasePoint(unsigned index) noexcept;
  void UpdateActiveStates() noexcept;
  void PropagateOrderedTaskSettings();
  void UpdateStartTransition(const AircraftState &state, OrderedTaskPoint &start);
  bool CheckTransitionPoint(OrderedTaskPoint &point, const AircraftState &state,
                            const AircraftState &state_last, const FlatBoundingBox &bb_now,
                            const FlatBoundingBox &bb_last, bool &transition_enter,
                            bool &transition_exit, bool is_start);
  bool CheckTransitionOptionalStart(const AircraftState &state,
                                    const AircraftState &state_last,
                                    const FlatBoundingBox &bb_now,
                                    const FlatBoundingBox &bb_last, bool &transition_enter,
                                    bool &transition_exit);
  /** Is a travelled solution meaningful now (cruise efficiency, effective MC)? */
  bool IsTravelledMeaningful(const AircraftState &state) const noexcept;
  void UpdateStartStats() noexcept;
  void UpdateStartFinish() noexcept;
  TaskDijkstraMax &GetDijkstraMax(std::unique_ptr<TaskDijkstraMax> &slot);
  /** The scored distance of the leg ending at point @p index. */
  double ScanLegScored(unsigned index, const GeoPoint &location) const noexcept;
};
