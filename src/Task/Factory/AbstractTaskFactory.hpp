#pragma once

#include "GeodataTypes/Waypoint.hpp"
#include "Task/Factory/TaskFactoryConstraints.hpp"
#include "Task/Factory/TaskPointFactoryTypeSet.hpp"
#include "Task/Factory/TaskValidationErrors.hpp"
#include "TaskGlide/TaskPointFactoryType.hpp"
#include "Task/Points/FinishPoint.hpp"
#include "Task/Points/IntermediateTaskPoint.hpp"
#include "Task/Points/StartPoint.hpp"

#include <memory>

class OrderedTask;
struct TaskBehaviour;
struct OrderedTaskSettings;

/**
 * The rules of one task type: which point types may stand where, how many
 * points, default zones, conversion of points between types, validation, and
 * editing operations that keep the task legal.  Works on the ordered task it
 * was made for; holds no state of its own.
 */
class AbstractTaskFactory {
public:
  /** What may stand at a position. */
  enum class PointClass : uint8_t {
    Start = 0,
    Area = 1,
    TurnPoint = 2,
    Finish = 3,
  };

protected:
  const TaskFactoryConstraints &constraints;
  OrderedTask &task;
  const TaskBehaviour &behaviour;

  const TaskPointFactoryTypeSet start_types;
  const TaskPointFactoryTypeSet intermediate_types;
  const TaskPointFactoryTypeSet finish_types;

  AbstractTaskFactory(const TaskFactoryConstraints &_constraints, OrderedTask &_task,
                      const TaskBehaviour &_behaviour, TaskPointFactoryTypeSet _start_types,
                      TaskPointFactoryTypeSet _intermediate_types,
                      TaskPointFactoryTypeSet _finish_types) noexcept
    : constraints(_constraints), task(_task), behaviour(_behaviour),
      start_types(_start_types), intermediate_types(_intermediate_types),
      finish_types(_finish_types) {}

public:
  virtual ~AbstractTaskFactory() = default;

  AbstractTaskFactory(const AbstractTaskFactory &) = delete;
  AbstractTaskFactory &operator=(const AbstractTaskFactory &) = delete;

  /** Writes the type's fixed rules into the task settings. */
  virtual void UpdateOrderedTaskSettings(OrderedTaskSettings &settings) const noexcept;

  /**
   * Sizes for a new point of @p type: base rules replace each size below 0 by
   * the behaviour's default radius.
   */
  virtual void GetPointDefaultSizes(TaskPointFactoryType type, double &start_size,
                                    double &turnpoint_size,
                                    double &finish_size) const noexcept;

  /** The type that a point of another task type becomes under this type. */
  [[gnu::pure]] virtual TaskPointFactoryType
  GetMutatedPointType(const OrderedTaskPoint &point) const noexcept = 0;

  /** The errors of the task; never fails. */
  [[gnu::pure]] virtual TaskValidationErrorSet Validate() const noexcept;

  /** May a point of the class stand at the index? */
  [[gnu::pure]] virtual bool IsValidPosition(PointClass point_class,
                                             unsigned index) const noexcept;

  /** May this point stand at the index, with its kind and type? */
  [[gnu::pure]] virtual bool IsValidPoint(const OrderedTaskPoint &point,
                                          unsigned index) const noexcept;

  const TaskFactoryConstraints &GetConstraints() const noexcept { return constraints; }
  OrderedTask &GetTask() noexcept { return task; }
  const OrderedTask &GetTask() const noexcept { return task; }

  TaskPointFactoryTypeSet GetStartTypes() const noexcept { return start_types; }
  TaskPointFactoryTypeSet GetIntermediateTypes() const noexcept { return intermediate_types; }
  TaskPointFactoryTypeSet GetFinishTypes() const noexcept { return finish_types; }

  /** The type of an existing point, from its kind and zone shape. */
  [[gnu::pure]] static TaskPointFactoryType GetType(const OrderedTaskPoint &point) noexcept;

  [[gnu::pure]] bool IsValidIntermediatePosition(unsigned index) const noexcept;
  [[gnu::pure]] bool IsValidFinishPosition(unsigned index) const noexcept;
  static constexpr bool IsValidStartPosition(unsigned index) noexcept { return index == 0; }

  /** The types the pilot may choose at the index. */
  [[gnu::pure]] TaskPointFactoryTypeSet GetValidTypes(unsigned index) const noexcept;
  [[gnu::pure]] TaskPointFactoryTypeSet GetValidIntermediateTypes(unsigned index) const noexcept;

  [[gnu::pure]] TaskPointFactoryType GetDefaultStartType() const noexcept;
  [[gnu::pure]] TaskPointFactoryType GetDefaultIntermediateType() const noexcept;
  [[gnu::pure]] TaskPointFactoryType GetDefaultFinishType() const noexcept;

  /** More than two points, and the first and last waypoints at exactly one location. */
  [[gnu::pure]] bool IsClosed() const noexcept;

  /** No two points share one waypoint; the first and the last point may. */
  [[gnu::pure]] bool IsUnique() const noexcept;

  /** Every intermediate point from index 2 on has the type of point 1. */
  [[gnu::pure]] bool AllTurnpointsSameType() const noexcept;

  /** The zone sizes that FAI rules allow; for the dialogs' summary. */
  [[gnu::pure]] TaskValidationErrorSet ValidateFAIOZs() const noexcept;

  /** The zone types that MAT rules allow; for the dialogs' summary. */
  [[gnu::pure]] TaskValidationErrorSet ValidateMATOZs() const noexcept;

  /**
   * A point of the type at the waypoint, unchecked against the allowed sets; a
   * size below 0 stands for the default.
   */
  std::unique_ptr<OrderedTaskPoint> CreatePoint(TaskPointFactoryType type,
                                                WaypointPtr waypoint,
                                                double start_size = -1,
                                                double turnpoint_size = -1,
                                                double finish_size = -1) const;

  /** Builders: nothing when the type is not allowed for the kind. */
  std::unique_ptr<StartPoint> CreateStart(TaskPointFactoryType type, WaypointPtr waypoint) const;
  std::unique_ptr<StartPoint> CreateStart(WaypointPtr waypoint) const;
  std::unique_ptr<IntermediateTaskPoint> CreateIntermediate(TaskPointFactoryType type,
                                                            WaypointPtr waypoint) const;
  /** The type of point 1 where the type wants one intermediate type, else the default. */
  std::unique_ptr<IntermediateTaskPoint> CreateIntermediate(WaypointPtr waypoint) const;
  std::unique_ptr<FinishPoint> CreateFinish(TaskPointFactoryType type, WaypointPtr waypoint) const;
  std::unique_ptr<FinishPoint> CreateFinish(WaypointPtr waypoint) const;

  /** A point of the type at the point's waypoint, keeping its zone size where it has one. */
  std::unique_ptr<OrderedTaskPoint> CreateMutatedPoint(const OrderedTaskPoint &point,
                                                       TaskPointFactoryType type) const;

  /**
   * Editing operations.  With @p auto_mutate, a point that the position does not
   * allow is converted; else the task's own refusal (false) is passed on.
   */
  bool Append(const OrderedTaskPoint &point, bool auto_mutate = true);
  bool Insert(const OrderedTaskPoint &point, unsigned index, bool auto_mutate = true);
  bool Replace(const OrderedTaskPoint &point, unsigned index, bool auto_mutate = true);
  bool Remove(unsigned index, bool auto_mutate = true);
  bool Swap(unsigned index, bool auto_mutate = true);

  /** Moves the point at the index to another waypoint; the point now there, null when none. */
  const OrderedTaskPoint *Relocate(unsigned index, WaypointPtr waypoint);

  bool AppendOptionalStart(const OrderedTaskPoint &point, bool auto_mutate = true);
  /** A copy of point 0 at the waypoint, or a default start for an empty task. */
  bool AppendOptionalStart(WaypointPtr waypoint);

  /** Turns the last point into a finish when the task has none. */
  bool CheckAddFinish();

  /** Drops points beyond the type's maximum. */
  bool RemoveExcessTPsPerTaskType();

  /** Converts every point to what the type allows (after a change of type). */
  bool MutateTPsToTaskType();

  /** Moves the finish of a closed type onto the start's waypoint. */
  bool CloseFinishAtStart();

  void UpdateGeometry();
  void UpdateStatsGeometry();

protected:
  [[gnu::pure]] bool IsValidType(const OrderedTaskPoint &point, unsigned index) const noexcept;

  /** The base rule of mixed task types: keep an allowed type, else the default of its kind. */
  [[gnu::pure]] TaskPointFactoryType
  GetMixedMutatedPointType(const OrderedTaskPoint &point) const noexcept;

  /** The zone size as the mutation keeps it: line length, or a round zone's radius; else -1. */
  [[gnu::pure]] static double GetZoneSize(const OrderedTaskPoint &point) noexcept;
};
