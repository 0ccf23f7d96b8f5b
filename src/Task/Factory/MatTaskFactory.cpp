#include "Task/Factory/MatTaskFactory.hpp"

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

MatTaskFactory::MatTaskFactory(OrderedTask &_task, const TaskBehaviour &_behaviour) noexcept
  : AbstractTaskFactory(kConstraints, _task, _behaviour, {T::StartCylinder}, {T::MatCylinder},
                        {T::FinishLine, T::FinishCylinder})
{
}

TaskPointFactoryType
MatTaskFactory::GetMutatedPointType(const OrderedTaskPoint &point) const noexcept
{
  const T type = GetType(point);
  switch (type) {
  case T::FaiQuadrant:
  case T::KeyholeSector:
  case T::DaecKeyhole:
  case T::BgaFixedCourse:
  case T::BgaEnhancedOption:
  case T::TurnPointCylinder:
  case T::AreaCylinder:
  case T::AreaSector:
  case T::AreaAnnularSector:
  case T::SymmetricSector:
  case T::AreaKeyhole:
    return T::MatCylinder;
  case T::FaiStartQuadrant:
  case T::StartLine:
  case T::BgaStartSector:
    return T::StartCylinder;
  case T::FaiFinishQuadrant:
    return T::FinishCylinder;
  default:
    return type;
  }
}
