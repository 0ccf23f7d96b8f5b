#include "Task/Factory/FAITaskFactory.hpp"
#include "TaskGlide/TaskBehaviour.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Shapes/FAITriangleRules.hpp"

namespace {

using T = TaskPointFactoryType;

constexpr TaskPointFactoryTypeSet kStartTypes{T::FaiStartQuadrant, T::StartLine};
constexpr TaskPointFactoryTypeSet kIntermediateTypes{T::FaiQuadrant, T::TurnPointCylinder};
constexpr TaskPointFactoryTypeSet kFinishTypes{T::FaiFinishQuadrant, T::FinishLine};

constexpr TaskFactoryConstraints
MakeFaiConstraints(bool closed, uint32_t min_points, uint32_t max_points) noexcept
{
  return {
    .is_scored = true,
    .fai_finish = true,
    .homogeneous_tps = false,
    .is_closed = closed,
    .start_requires_arm = false,
    .min_points = min_points,
    .max_points = max_points,
  };
}

constexpr TaskFactoryConstraints kGeneralConstraints = MakeFaiConstraints(false, 2, 13);
constexpr TaskFactoryConstraints kTriangleConstraints = MakeFaiConstraints(false, 4, 4);
constexpr TaskFactoryConstraints kOutAndReturnConstraints = MakeFaiConstraints(true, 3, 3);
constexpr TaskFactoryConstraints kGoalConstraints = MakeFaiConstraints(false, 2, 2);

} // namespace

FAITaskFactory::FAITaskFactory(const TaskFactoryConstraints &_constraints, OrderedTask &_task,
                               const TaskBehaviour &_behaviour) noexcept
  : AbstractTaskFactory(_constraints, _task, _behaviour, kStartTypes, kIntermediateTypes,
                        kFinishTypes)
{
}

FAITaskFactory::FAITaskFactory(OrderedTask &_task, const TaskBehaviour &_behaviour) noexcept
  : FAITaskFactory(kGeneralConstraints, _task, _behaviour)
{
}

FAITriangleTaskFactory::FAITriangleTaskFactory(OrderedTask &_task,
                                               const TaskBehaviour &_behaviour) noexcept
  : FAITaskFactory(kTriangleConstraints, _task, _behaviour)
{
}

FAIORTaskFactory::FAIORTaskFactory(OrderedTask &_task, const TaskBehaviour &_behaviour) noexcept
  : FAITaskFactory(kOutAndReturnConstraints, _task, _behaviour)
{
}

FAIGoalTaskFactory::FAIGoalTaskFactory(OrderedTask &_task,
                                       const TaskBehaviour &_behaviour) noexcept
  : FAITaskFactory(kGoalConstraints, _task, _behaviour)
{
}

void
FAITaskFactory::UpdateOrderedTaskSettings(OrderedTaskSettings &settings) const noexcept
{
  AbstractTaskFactory::UpdateOrderedTaskSettings(settings);

  settings.start_constraints.max_speed = 0;
  settings.start_constraints.max_height = 0;
  settings.start_constraints.max_height_ref = AltitudeReference::Agl;
  settings.finish_constraints.min_height = 0;
}

void
FAITaskFactory::GetPointDefaultSizes(TaskPointFactoryType, double &start_size,
                                     double &turnpoint_size, double &finish_size) const noexcept
{
  start_size = kStartFinishSize;
  turnpoint_size = kTurnpointSize;
  finish_size = kStartFinishSize;
}

TaskPointFactoryType
FAITaskFactory::GetMutatedPointType(const OrderedTaskPoint &point) const noexcept
{
  const T type = GetType(point);
  switch (type) {
  case T::StartCylinder:
  case T::BgaStartSector:
    return T::FaiStartQuadrant;
  case T::KeyholeSector:
  case T::DaecKeyhole:
  case T::BgaFixedCourse:
  case T::BgaEnhancedOption:
  case T::AreaSector:
  case T::AreaAnnularSector:
  case T::SymmetricSector:
  case T::AreaKeyhole:
    return T::FaiQuadrant;
  case T::MatCylinder:
  case T::AreaCylinder:
    return T::TurnPointCylinder;
  case T::FinishCylinder:
    return T::FaiFinishQuadrant;
  default:
    return type;
  }
}

TaskValidationErrorSet
FAITaskFactory::Validate() const noexcept
{
  TaskValidationErrorSet errors = AbstractTaskFactory::Validate();
  if (!IsUnique())
    errors.Add(TaskValidationErrorType::TurnpointsNotUnique);
  return errors;
}

TaskValidationErrorSet
FAITriangleTaskFactory::Validate() const noexcept
{
  TaskValidationErrorSet errors = FAITaskFactory::Validate();
  if (!FAITriangleRules::IsFAITriangle(task))
    errors.Add(TaskValidationErrorType::WrongShape);
  return errors;
}

/**
 * The planned length of the leg ending at the point, between the remaining
 * locations; measured afresh, so that a task edited since its last geometry
 * update is judged by its present points.
 */
static double
PlannedLegDistance(const OrderedTaskPoint &point) noexcept
{
  const OrderedTaskPoint *previous = point.GetPrevious();
  if (previous == nullptr)
    return 0;
  return GeoVector(previous->GetLocationRemaining(), point.GetLocationRemaining()).distance;
}

bool
FAITriangleRules::IsFAITriangle(const OrderedTask &task) noexcept
{
  if (task.TaskSize() != 4 || !task.GetFactory().IsUnique())
    return false;

  return IsFAITriangle(PlannedLegDistance(*task.GetPoint(1)),
                       PlannedLegDistance(*task.GetPoint(2)),
                       PlannedLegDistance(*task.GetPoint(3)),
                       task.GetOrderedTaskSettings().fai_triangle_large_threshold);
}
