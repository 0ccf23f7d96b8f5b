#include "Task/Factory/AATTaskFactory.hpp"

namespace {

using T = TaskPointFactoryType;

constexpr TaskFactoryConstraints kConstraints{
  .is_scored = true,
  .fai_finish = false,
  .homogeneous_tps = false,
  .is_closed = false,
  .start_requires_arm = false,
  .min_points = 2,
  .max_points = 13,
};

} // namespace

AATTaskFactory::AATTaskFactory(OrderedTask &_task, const TaskBehaviour &_behaviour) noexcept
  : AbstractTaskFactory(kConstraints, _task, _behaviour,
                        {T::FaiStartQuadrant, T::StartLine, T::StartCylinder, T::BgaStartSector},
                        {T::AreaCylinder, T::AreaSector, T::AreaAnnularSector, T::AreaKeyhole},
                        {T::FaiFinishQuadrant, T::FinishLine, T::FinishCylinder})
{
}

TaskPointFactoryType
AATTaskFactory::GetMutatedPointType(const OrderedTaskPoint &point) const noexcept
{
  const T type = GetType(point);
  switch (type) {
  case T::FaiQuadrant:
  case T::TurnPointCylinder:
  case T::MatCylinder:
  case T::SymmetricSector:
    return T::AreaCylinder;
  case T::KeyholeSector:
  case T::DaecKeyhole:
  case T::BgaFixedCourse:
  case T::BgaEnhancedOption:
    return GetMixedMutatedPointType(point);
  default:
    return type;
  }
}
