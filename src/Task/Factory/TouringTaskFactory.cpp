#include "Task/Factory/TouringTaskFactory.hpp"
#include "TaskGlide/TaskBehaviour.hpp"

namespace {

using T = TaskPointFactoryType;

constexpr TaskFactoryConstraints kConstraints{
  .is_scored = false,
  .fai_finish = false,
  .homogeneous_tps = true,
  .is_closed = false,
  .start_requires_arm = false,
  .min_points = 2,
  .max_points = 10,
};

} // namespace

TouringTaskFactory::TouringTaskFactory(OrderedTask &_task,
                                       const TaskBehaviour &_behaviour) noexcept
  : AbstractTaskFactory(kConstraints, _task, _behaviour, {T::StartCylinder}, {T::FaiQuadrant},
                        {T::FinishCylinder})
{
}

void
TouringTaskFactory::UpdateOrderedTaskSettings(OrderedTaskSettings &settings) const noexcept
{
  AbstractTaskFactory::UpdateOrderedTaskSettings(settings);

  settings.aat_min_time = 0;
  settings.start_constraints.max_speed = 0;
  settings.start_constraints.max_height = 0;
  settings.start_constraints.max_height_ref = AltitudeReference::Agl;
  settings.finish_constraints.min_height = 0;
}

TaskPointFactoryType
TouringTaskFactory::GetMutatedPointType(const OrderedTaskPoint &point) const noexcept
{
  return GetMixedMutatedPointType(point);
}
