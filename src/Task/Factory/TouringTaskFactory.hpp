#pragma once

#include "Task/Factory/AbstractTaskFactory.hpp"

/** Casual touring: start and finish cylinders, FAI sectors, not scored. */
class TouringTaskFactory final : public AbstractTaskFactory {
public:
  TouringTaskFactory(OrderedTask &_task, const TaskBehaviour &_behaviour) noexcept;

  void UpdateOrderedTaskSettings(OrderedTaskSettings &settings) const noexcept override;
  TaskPointFactoryType GetMutatedPointType(const OrderedTaskPoint &point) const noexcept override;
};
