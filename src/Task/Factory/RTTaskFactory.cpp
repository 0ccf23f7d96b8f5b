#include "Task/Factory/RTTaskFactory.hpp"

namespace {

using T = TaskPointFactoryType;

constexpr TaskFactoryConstraints kConstraints{
  .is_scored = true,
  .fai_finish = false,
  .homogeneous_tps = false,
  .is_closed = false,
  .start_requires_arm = false,
  .min_points = 2,
  .max_points = 30,
};

} // namespace

RTTaskFactory::RTTaskFactory(OrderedTask &_task, const TaskBehaviour &_behaviour) noexcept
  : AbstractTaskFactory(kConstraints, _task, _behaviour,
                        {T::FaiStartQuadrant, T::StartLine, T::StartCylinder, T::BgaStartSector},
                        {T::FaiQuadrant, T::KeyholeSector, T::DaecKeyhole, T::BgaFixedCourse,
                         T::BgaEnhancedOption, T::TurnPointCylinder, T::SymmetricSector},
                        {T::FaiFinishQuadrant, T::FinishLine, T::FinishCylinder})
{
}

TaskPointFactoryType
RTTaskFactory::GetMutatedPointType(const OrderedTaskPoint &point) const noexcept
{
  const T type = GetType(point);
  switch (type) {
  case T::MatCylinder:
  case T::AreaCylinder:
  case T::AreaSector:
  case T::AreaAnnularSector:
    return T::TurnPointCylinder;
  case T::AreaKeyhole:
    return T::KeyholeSector;
  default:
    return type;
  }
}
