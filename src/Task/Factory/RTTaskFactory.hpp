#pragma once

#include "Task/Factory/AbstractTaskFactory.hpp"

/** Racing: any zone shape. */
class RTTaskFactory final : public AbstractTaskFactory {
public:
  RTTaskFactory(OrderedTask &_task, const TaskBehaviour &_behaviour) noexcept;

  TaskPointFactoryType GetMutatedPointType(const OrderedTaskPoint &point) const noexcept override;
};
