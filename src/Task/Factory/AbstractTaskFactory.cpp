#include "Task/Factory/AbstractTaskFactory.hpp"
#include "Task/Glide/TaskBehaviour.hpp"
#include "Task/ObservationZones/CylinderZone.hpp"
#include "Task/ObservationZones/LineSectorZone.hpp"
#include "Task/Points/OrderedTaskPoint.hpp"

#include <array>

using T = TaskPointFactoryType;
using Shape = ObservationZone::Shape;

void
AbstractTaskFactory::UpdateOrderedTaskSettings(OrderedTaskSettings &settings) const noexcept
{
  settings.finish_constraints.fai_finish = constraints.fai_finish;
  settings.start_constraints.require_arm = constraints.start_requires_arm;
}

void
AbstractTaskFactory::GetPointDefaultSizes(TaskPointFactoryType, double &start_size,
                                          double &turnpoint_size,
                                          double &finish_size) const noexcept
{
  if (start_size < 0)
    start_size = behaviour.sector_defaults_start_radius;
  if (turnpoint_size < 0)
    turnpoint_size = behaviour.sector_defaults_turnpoint_radius;
  if (finish_size < 0)
    finish_size = behaviour.sector_defaults_finish_radius;
}

TaskPointFactoryType
AbstractTaskFactory::GetType(const OrderedTaskPoint &point) noexcept
{
  /* rows: start, turn point, area point, finish; columns: the zone shape */
  static constexpr unsigned kShapes = 12;
  static constexpr std::array<std::array<T, kShapes>, 4> kTable{{
    {T::StartLine, T::StartCylinder, T::StartCylinder, T::StartCylinder, T::FaiStartQuadrant,
     T::StartCylinder, T::StartCylinder, T::StartCylinder, T::BgaStartSector, T::StartCylinder,
     T::FaiStartQuadrant, T::StartCylinder},
    {T::TurnPointCylinder, T::TurnPointCylinder, T::TurnPointCylinder, T::TurnPointCylinder,
     T::FaiQuadrant, T::DaecKeyhole, T::BgaFixedCourse, T::BgaEnhancedOption,
     T::TurnPointCylinder, T::TurnPointCylinder, T::SymmetricSector, T::KeyholeSector},
    {T::AreaSector, T::AreaCylinder, T::MatCylinder, T::AreaSector, T::AreaSector,
     T::AreaSector, T::AreaSector, T::AreaSector, T::AreaSector, T::AreaAnnularSector,
     T::AreaSector, T::AreaKeyhole},
    {T::FinishLine, T::FinishCylinder, T::FinishCylinder, T::FinishCylinder,
     T::FaiFinishQuadrant, T::FinishCylinder, T::FinishCylinder, T::FinishCylinder,
     T::FaiFinishQuadrant, T::FinishCylinder, T::FaiFinishQuadrant, T::FinishCylinder},
  }};

  unsigned row;
  switch (point.GetType()) {
  case TaskPointType::Start:
    row = 0;
    break;
  case TaskPointType::Ast:
    row = 1;
    break;
  case TaskPointType::Aat:
    row = 2;
    break;
  case TaskPointType::Finish:
    row = 3;
    break;
  default:
    /* ordered points are never unordered; answer something harmless */
    return T::TurnPointCylinder;
  }

  const unsigned shape = static_cast<unsigned>(point.GetObservationZone().GetShape());
  return shape < kShapes ? kTable[row][shape] : kTable[row][static_cast<unsigned>(Shape::Cylinder)];
}

static TaskPointFactoryType
DefaultType(TaskPointFactoryType preferred, TaskPointFactoryTypeSet allowed) noexcept
{
  if (allowed.IsEmpty() || allowed.Contains(preferred))
    return preferred;
  return allowed.Lowest();
}

TaskPointFactoryType
AbstractTaskFactory::GetDefaultStartType() const noexcept
{
  return DefaultType(behaviour.sector_defaults_start_type, start_types);
}

TaskPointFactoryType
AbstractTaskFactory::GetDefaultIntermediateType() const noexcept
{
  return DefaultType(behaviour.sector_defaults_turnpoint_type, intermediate_types);
}

TaskPointFactoryType
AbstractTaskFactory::GetDefaultFinishType() const noexcept
{
  return DefaultType(behaviour.sector_defaults_finish_type, finish_types);
}

TaskPointFactoryType
AbstractTaskFactory::GetMixedMutatedPointType(const OrderedTaskPoint &point) const noexcept
{
  const T type = GetType(point);
  switch (point.GetType()) {
  case TaskPointType::Start:
    return start_types.Contains(type) ? type : GetDefaultStartType();
  case TaskPointType::Ast:
  case TaskPointType::Aat:
    return intermediate_types.Contains(type) ? type : GetDefaultIntermediateType();
  case TaskPointType::Finish:
    return finish_types.Contains(type) ? type : GetDefaultFinishType();
  default:
    return type;
  }
}

double
AbstractTaskFactory::GetZoneSize(const OrderedTaskPoint &point) noexcept
{
  const ObservationZonePoint &oz = point.GetObservationZone();
  switch (oz.GetShape()) {
  case Shape::Line:
    return static_cast<const LineSectorZone &>(oz).GetLength();
  case Shape::Cylinder:
  case Shape::MatCylinder:
  case Shape::Sector:
  case Shape::AnnularSector:
  case Shape::SymmetricQuadrant:
    return static_cast<const CylinderZone &>(oz).GetRadius();
  default:
    return -1;
  }
}
