#pragma once

#include "Task/Factory/AbstractTaskFactory.hpp"

/** Modified area task: a start cylinder, 1 mile cylinders, a finish. */
class MatTaskFactory final : public AbstractTaskFactory {
public:
  MatTaskFactory(OrderedTask &_task, const TaskBehaviour &_behaviour) noexcept;

  TaskPointFactoryType GetMutatedPointType(const OrderedTaskPoint &point) const noexcept override;
};
