#pragma once

#include "Task/Factory/AbstractTaskFactory.hpp"

/** Assigned areas: cylinders and sectors. */
class AATTaskFactory final : public AbstractTaskFactory {
public:
  AATTaskFactory(OrderedTask &_task, const TaskBehaviour &_behaviour) noexcept;

  TaskPointFactoryType GetMutatedPointType(const OrderedTaskPoint &point) const noexcept override;
};
