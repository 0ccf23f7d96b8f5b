#pragma once

#include "Task/Factory/AbstractTaskFactory.hpp"

/** Areas and turn points mixed; the start must be armed. */
class MixedTaskFactory final : public AbstractTaskFactory {
public:
  MixedTaskFactory(OrderedTask &_task, const TaskBehaviour &_behaviour) noexcept;

  TaskPointFactoryType GetMutatedPointType(const OrderedTaskPoint &point) const noexcept override;
};
