#include "Task/Factory/MixedTaskFactory.hpp"

namespace {

using T = TaskPointFactoryType;

constexpr TaskFactoryConstraints kConstraints{
  .is_scored = true,
  .fai_finish = false,
  .homogeneous_tps = false,
  .is_closed = false,
  .start_requires_arm = true,
  .min_points = 2,
  .max_points = 10,
};

} // namespace

MixedTaskFactory::MixedTaskFactory(OrderedTask &_task, const TaskBehaviour &_behaviour) noexcept
  : AbstractTaskFactory(kConstraints, _task, _behaviour,
                        {T::FaiStartQuadrant, T::StartLine, T::StartCylinder, T::BgaStartSector},
                        {T::FaiQuadrant, T::KeyholeSector, T::DaecKeyhole, T::BgaFixedCourse,
                         T::BgaEnhancedOption, T::TurnPointCylinder, T::AreaCylinder,
                         T::AreaSector, T::AreaAnnularSector},
                        {T::FaiFinishQuadrant, T::FinishLine, T::FinishCylinder})
{
}

TaskPointFactoryType
MixedTaskFactory::GetMutatedPointType(const OrderedTaskPoint &point) const noexcept
{
  return GetMixedMutatedPointType(point);
}
