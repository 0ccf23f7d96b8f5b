#pragma once

#include "Task/Factory/AbstractTaskFactory.hpp"

/** FAI badges and records: FAI zones only, fixed zone sizes, unique points. */
class FAITaskFactory : public AbstractTaskFactory {
protected:
  FAITaskFactory(const TaskFactoryConstraints &_constraints, OrderedTask &_task,
                 const TaskBehaviour &_behaviour) noexcept;

public:
  FAITaskFactory(OrderedTask &_task, const TaskBehaviour &_behaviour) noexcept;

  void UpdateOrderedTaskSettings(OrderedTaskSettings &settings) const noexcept override;
  void GetPointDefaultSizes(TaskPointFactoryType type, double &start_size,
                            double &turnpoint_size, double &finish_size) const noexcept override;
  TaskPointFactoryType GetMutatedPointType(const OrderedTaskPoint &point) const noexcept override;
  TaskValidationErrorSet Validate() const noexcept override;

  /** FAI start and finish size, metres. */
  static constexpr double kStartFinishSize = 1000;
  /** FAI turn point size, metres. */
  static constexpr double kTurnpointSize = 500;
};

/** FAI triangle: start, two turn points, finish, with balanced legs. */
class FAITriangleTaskFactory final : public FAITaskFactory {
public:
  FAITriangleTaskFactory(OrderedTask &_task, const TaskBehaviour &_behaviour) noexcept;

  TaskValidationErrorSet Validate() const noexcept override;
};

/** FAI out and return: start, one turn point, finish back at the start. */
class FAIORTaskFactory final : public FAITaskFactory {
public:
  FAIORTaskFactory(OrderedTask &_task, const TaskBehaviour &_behaviour) noexcept;
};

/** FAI goal: start and finish only. */
class FAIGoalTaskFactory final : public FAITaskFactory {
public:
  FAIGoalTaskFactory(OrderedTask &_task, const TaskBehaviour &_behaviour) noexcept;
};

namespace FAITriangleRules {

/**
 * Is the task an FAI triangle: four unique points whose planned legs 1 to 3 are
 * balanced (with the task's threshold flag)?
 */
[[gnu::pure]] bool IsFAITriangle(const OrderedTask &task) noexcept;

} // namespace FAITriangleRules
