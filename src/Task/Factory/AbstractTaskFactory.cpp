#include "Task/Factory/AbstractTaskFactory.hpp"
#include "TaskGlide/TaskBehaviour.hpp"
#include "Task/ObservationZones/CylinderZone.hpp"
#include "Task/ObservationZones/LineSectorZone.hpp"
#include "Task/ObservationZones/TaskPointKind.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/AATPoint.hpp"
#include "Task/Points/ASTPoint.hpp"
#include "Task/Points/FinishPoint.hpp"
#include "Task/Points/StartPoint.hpp"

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

/* positions */

bool
AbstractTaskFactory::IsValidIntermediatePosition(unsigned index) const noexcept
{
  if (index == 0 || index >= constraints.max_points)
    return false;
  if (index + 1 < constraints.min_points)
    return true;
  if (constraints.IsFixedSize())
    return false;

  const unsigned count = task.TaskSize();
  return index <= count || count < constraints.min_points;
}

bool
AbstractTaskFactory::IsValidFinishPosition(unsigned index) const noexcept
{
  if (index == 0 || index + 1 < constraints.min_points || index + 1 > constraints.max_points)
    return false;
  if (constraints.IsFixedSize())
    return index + 1 == constraints.min_points;
  return index + 1 >= task.TaskSize();
}

bool
AbstractTaskFactory::IsValidPosition(PointClass point_class, unsigned index) const noexcept
{
  static constexpr TaskPointFactoryTypeSet kAreaTypes{T::MatCylinder, T::AreaCylinder,
                                                      T::AreaSector, T::AreaAnnularSector};
  static constexpr TaskPointFactoryTypeSet kTurnpointTypes{
    T::FaiQuadrant, T::KeyholeSector, T::DaecKeyhole, T::BgaFixedCourse, T::BgaEnhancedOption,
    T::TurnPointCylinder};

  switch (point_class) {
  case PointClass::Start:
    return IsValidStartPosition(index);
  case PointClass::Area:
    return IsValidIntermediatePosition(index) && intermediate_types.Overlaps(kAreaTypes);
  case PointClass::TurnPoint:
    return IsValidIntermediatePosition(index) && intermediate_types.Overlaps(kTurnpointTypes);
  case PointClass::Finish:
    return IsValidFinishPosition(index);
  }

  return false;
}

bool
AbstractTaskFactory::IsValidType(const OrderedTaskPoint &point, unsigned index) const noexcept
{
  const T type = GetType(point);
  switch (point.GetType()) {
  case TaskPointType::Start:
    return start_types.Contains(type) && IsValidPosition(PointClass::Start, index);
  case TaskPointType::Aat:
    return intermediate_types.Contains(type) && IsValidPosition(PointClass::Area, index);
  case TaskPointType::Ast:
    return intermediate_types.Contains(type) && IsValidPosition(PointClass::TurnPoint, index);
  case TaskPointType::Finish:
    return finish_types.Contains(type) && IsValidPosition(PointClass::Finish, index);
  default:
    return false;
  }
}

bool
AbstractTaskFactory::IsValidPoint(const OrderedTaskPoint &point, unsigned index) const noexcept
{
  return IsValidType(point, index);
}

TaskPointFactoryTypeSet
AbstractTaskFactory::GetValidIntermediateTypes(unsigned index) const noexcept
{
  if (!IsValidIntermediatePosition(index))
    return {};

  if (constraints.homogeneous_tps && index > 1 && task.TaskSize() > 1) {
    const T type = GetType(*task.GetPoint(1));
    if (intermediate_types.Contains(type))
      return {type};
  }

  if (IsValidPosition(PointClass::Area, index) || IsValidPosition(PointClass::TurnPoint, index))
    return intermediate_types;

  return {};
}

TaskPointFactoryTypeSet
AbstractTaskFactory::GetValidTypes(unsigned index) const noexcept
{
  TaskPointFactoryTypeSet result;
  if (IsValidStartPosition(index))
    result |= start_types;
  result |= GetValidIntermediateTypes(index);
  if (IsValidFinishPosition(index))
    result |= finish_types;
  return result;
}

/* whole-task tests */

/** Point 0 is a start (what the task's start reference will be). */
static bool
HasStartPoint(const OrderedTask &task) noexcept
{
  return task.TaskSize() > 0 && task.GetPoint(0)->GetType() == TaskPointType::Start;
}

/** At least two points and the last one a finish (what the finish reference will be). */
static bool
HasFinishPoint(const OrderedTask &task) noexcept
{
  const unsigned count = task.TaskSize();
  return count > 1 && task.GetPoint(count - 1)->GetType() == TaskPointType::Finish;
}

static bool
SameWaypoint(const OrderedTaskPoint &a, const OrderedTaskPoint &b) noexcept
{
  const WaypointPtr &wa = a.GetWaypointPtr(), &wb = b.GetWaypointPtr();
  return wa == wb || (wa->id == wb->id && wa->location == wb->location);
}

bool
AbstractTaskFactory::IsClosed() const noexcept
{
  const unsigned count = task.TaskSize();
  if (count < 3)
    return false;

  return task.GetPoint(0)->GetWaypoint().location ==
    task.GetPoint(count - 1)->GetWaypoint().location;
}

bool
AbstractTaskFactory::IsUnique() const noexcept
{
  const unsigned count = task.TaskSize();
  for (unsigned i = 0; i < count; ++i)
    for (unsigned j = i + 1; j < count; ++j)
      if ((i != 0 || j + 1 != count) && SameWaypoint(*task.GetPoint(i), *task.GetPoint(j)))
        return false;
  return true;
}

bool
AbstractTaskFactory::AllTurnpointsSameType() const noexcept
{
  const unsigned count = task.TaskSize();
  if (count <= 2)
    return true;

  const T first = GetType(*task.GetPoint(1));
  for (unsigned i = 2; i < count; ++i) {
    const OrderedTaskPoint &point = *task.GetPoint(i);
    if (point.GetType() != TaskPointType::Finish && GetType(point) != first)
      return false;
  }
  return true;
}

TaskValidationErrorSet
AbstractTaskFactory::Validate() const noexcept
{
  using E = TaskValidationErrorType;
  TaskValidationErrorSet errors;

  const unsigned count = task.TaskSize();
  if (count == 0)
    errors.Add(E::EmptyTask);

  if (!HasStartPoint(task))
    errors.Add(E::NoValidStart);

  if (!HasFinishPoint(task))
    errors.Add(E::NoValidFinish);

  if (constraints.is_closed && !IsClosed())
    errors.Add(E::TaskNotClosed);

  if (constraints.IsFixedSize()) {
    if (count != constraints.min_points)
      errors.Add(E::IncorrectNumberOfTurnpoints);
  } else {
    if (count < constraints.min_points)
      errors.Add(E::NotEnoughTurnpoints);
    if (count > constraints.max_points)
      errors.Add(E::TooManyTurnpoints);
  }

  if (constraints.homogeneous_tps && !AllTurnpointsSameType())
    errors.Add(E::TurnpointsNotSameType);

  return errors;
}

TaskValidationErrorSet
AbstractTaskFactory::ValidateFAIOZs() const noexcept
{
  /* a little above the round sizes, so that stored sizes that lost a
     fraction of a millimetre still pass */
  static constexpr double kStartSize = 1000.01;
  static constexpr double kLineSize = 2000.01;
  static constexpr double kCylinderSize = 500.01;

  TaskValidationErrorSet errors;

  const unsigned count = task.TaskSize();
  for (unsigned i = 0; i < count; ++i) {
    const OrderedTaskPoint &point = *task.GetPoint(i);
    const double size = GetZoneSize(point);

    bool ok;
    switch (GetType(point)) {
    case T::FaiStartQuadrant:
      ok = size <= kStartSize;
      break;
    case T::StartLine:
    case T::FinishLine:
      ok = size <= kLineSize;
      break;
    case T::TurnPointCylinder:
      ok = size <= kCylinderSize;
      break;
    case T::FaiQuadrant:
    case T::FaiFinishQuadrant:
      ok = true;
      break;
    default:
      ok = false;
      break;
    }

    if (!ok) {
      errors.Add(TaskValidationErrorType::NonFaiZones);
      break;
    }
  }

  return errors;
}

TaskValidationErrorSet
AbstractTaskFactory::ValidateMATOZs() const noexcept
{
  static constexpr TaskPointFactoryTypeSet kAllowed{T::FaiStartQuadrant, T::StartLine,
                                                    T::StartCylinder, T::MatCylinder,
                                                    T::FinishLine, T::FinishCylinder};

  TaskValidationErrorSet errors;

  const unsigned count = task.TaskSize();
  for (unsigned i = 0; i < count; ++i) {
    if (!kAllowed.Contains(GetType(*task.GetPoint(i)))) {
      errors.Add(TaskValidationErrorType::NonMatZones);
      break;
    }
  }

  return errors;
}

/* builders */

static bool
IsStartType(T type) noexcept
{
  return type == T::FaiStartQuadrant || type == T::StartLine || type == T::StartCylinder ||
    type == T::BgaStartSector;
}

static bool
IsFinishType(T type) noexcept
{
  return type == T::FaiFinishQuadrant || type == T::FinishLine || type == T::FinishCylinder;
}

static bool
IsAreaType(T type) noexcept
{
  return type == T::MatCylinder || type == T::AreaCylinder || type == T::AreaSector ||
    type == T::AreaAnnularSector || type == T::AreaKeyhole;
}

std::unique_ptr<OrderedTaskPoint>
AbstractTaskFactory::CreatePoint(TaskPointFactoryType type, WaypointPtr waypoint,
                                 double start_size, double turnpoint_size,
                                 double finish_size) const
{
  if (waypoint == nullptr || static_cast<unsigned>(type) >= TASK_POINT_FACTORY_TYPE_COUNT)
    return nullptr;

  GetPointDefaultSizes(type, start_size, turnpoint_size, finish_size);

  const double size = IsStartType(type) ? start_size
    : IsFinishType(type)                ? finish_size
                                        : turnpoint_size;

  auto oz = CreateObservationZone(type, waypoint->location, size);
  if (oz == nullptr)
    return nullptr;

  const OrderedTaskSettings &settings = task.GetOrderedTaskSettings();

  if (IsStartType(type))
    return std::make_unique<StartPoint>(std::move(oz), std::move(waypoint), behaviour,
                                        settings);
  if (IsFinishType(type))
    return std::make_unique<FinishPoint>(std::move(oz), std::move(waypoint), behaviour,
                                         settings);
  if (IsAreaType(type))
    return std::make_unique<AATPoint>(std::move(oz), std::move(waypoint), behaviour);
  return std::make_unique<ASTPoint>(std::move(oz), std::move(waypoint), behaviour);
}

template<typename P>
static std::unique_ptr<P>
Downcast(std::unique_ptr<OrderedTaskPoint> &&point) noexcept
{
  return std::unique_ptr<P>(static_cast<P *>(point.release()));
}

std::unique_ptr<StartPoint>
AbstractTaskFactory::CreateStart(TaskPointFactoryType type, WaypointPtr waypoint) const
{
  if (!start_types.Contains(type) || !IsStartType(type))
    return nullptr;
  return Downcast<StartPoint>(CreatePoint(type, std::move(waypoint)));
}

std::unique_ptr<StartPoint>
AbstractTaskFactory::CreateStart(WaypointPtr waypoint) const
{
  return CreateStart(GetDefaultStartType(), std::move(waypoint));
}

std::unique_ptr<IntermediateTaskPoint>
AbstractTaskFactory::CreateIntermediate(TaskPointFactoryType type, WaypointPtr waypoint) const
{
  if (!intermediate_types.Contains(type) || IsStartType(type) || IsFinishType(type))
    return nullptr;
  return Downcast<IntermediateTaskPoint>(CreatePoint(type, std::move(waypoint)));
}

std::unique_ptr<IntermediateTaskPoint>
AbstractTaskFactory::CreateIntermediate(WaypointPtr waypoint) const
{
  if (constraints.homogeneous_tps && task.TaskSize() > 1) {
    const T type = GetType(*task.GetPoint(1));
    if (intermediate_types.Contains(type))
      return CreateIntermediate(type, std::move(waypoint));
  }

  return CreateIntermediate(GetDefaultIntermediateType(), std::move(waypoint));
}

std::unique_ptr<FinishPoint>
AbstractTaskFactory::CreateFinish(TaskPointFactoryType type, WaypointPtr waypoint) const
{
  if (!finish_types.Contains(type) || !IsFinishType(type))
    return nullptr;
  return Downcast<FinishPoint>(CreatePoint(type, std::move(waypoint)));
}

std::unique_ptr<FinishPoint>
AbstractTaskFactory::CreateFinish(WaypointPtr waypoint) const
{
  return CreateFinish(GetDefaultFinishType(), std::move(waypoint));
}

std::unique_ptr<OrderedTaskPoint>
AbstractTaskFactory::CreateMutatedPoint(const OrderedTaskPoint &point,
                                        TaskPointFactoryType type) const
{
  const double size = GetZoneSize(point);
  return CreatePoint(type, point.GetWaypointPtr(), size, size, size);
}

/* editing */

bool
AbstractTaskFactory::Append(const OrderedTaskPoint &point, bool auto_mutate)
{
  if (!auto_mutate)
    return task.Append(point);

  if (task.TaskSize() == 0) {
    if (IsValidType(point, 0))
      return task.Append(point);

    const auto start = CreateStart(point.GetWaypointPtr());
    return start != nullptr && task.Append(*start);
  }

  bool had_finish = false;
  if (HasFinishPoint(task)) {
    /* the old finish becomes a turn point, and the new point the finish */
    const unsigned last = task.TaskSize() - 1;
    const auto intermediate = CreateIntermediate(task.GetPoint(last)->GetWaypointPtr());
    if (intermediate == nullptr || !task.Replace(*intermediate, last))
      return false;
    had_finish = true;
  }

  if (IsValidType(point, task.TaskSize()) &&
      (!had_finish || point.GetType() == TaskPointType::Finish))
    return task.Append(point);

  const auto finish = CreateFinish(point.GetWaypointPtr());
  return finish != nullptr && task.Append(*finish);
}

bool
AbstractTaskFactory::Insert(const OrderedTaskPoint &point, unsigned index, bool auto_mutate)
{
  if (index >= task.TaskSize())
    return Append(point, auto_mutate);

  if (!auto_mutate)
    return task.Insert(point, index);

  if (index == 0) {
    if (HasStartPoint(task)) {
      const auto intermediate = CreateIntermediate(task.GetPoint(0)->GetWaypointPtr());
      if (intermediate == nullptr || !task.Replace(*intermediate, 0))
        return false;
    }

    if (IsValidType(point, 0))
      return task.Insert(point, 0);

    const auto start = CreateStart(point.GetWaypointPtr());
    return start != nullptr && task.Insert(*start, 0);
  }

  if (point.IsIntermediatePoint())
    return task.Insert(point, index);

  const auto intermediate = CreateIntermediate(point.GetWaypointPtr());
  return intermediate != nullptr && task.Insert(*intermediate, index);
}

bool
AbstractTaskFactory::Replace(const OrderedTaskPoint &point, unsigned index, bool auto_mutate)
{
  if (!auto_mutate || IsValidType(point, index))
    return task.Replace(point, index);

  std::unique_ptr<OrderedTaskPoint> replacement;
  if (index == 0)
    replacement = CreateStart(point.GetWaypointPtr());
  else if (IsValidFinishPosition(index) && index + 1 == task.TaskSize())
    replacement = CreateFinish(point.GetWaypointPtr());
  else
    replacement = CreateIntermediate(point.GetWaypointPtr());

  return replacement != nullptr && task.Replace(*replacement, index);
}

bool
AbstractTaskFactory::Remove(unsigned index, bool auto_mutate)
{
  const unsigned count = task.TaskSize();
  if (index >= count)
    return false;

  if (auto_mutate) {
    if (index == 0 && count > 1) {
      /* the next point becomes the start */
      const auto start = CreateStart(task.GetPoint(1)->GetWaypointPtr());
      if (!task.Remove(0))
        return false;
      if (start != nullptr)
        task.Replace(*start, 0);
      return true;
    }

    if (index > 0 && index + 1 == count) {
      const auto finish = CreateFinish(task.GetPoint(index - 1)->GetWaypointPtr());
      if (!task.Remove(index))
        return false;
      /* the point before becomes the finish where one may stand there */
      if (finish != nullptr && IsValidFinishPosition(index - 1))
        task.Replace(*finish, index - 1);
      return true;
    }
  }

  return task.Remove(index);
}

bool
AbstractTaskFactory::Swap(unsigned index, bool auto_mutate)
{
  const unsigned count = task.TaskSize();
  if (count <= 1 || index + 1 >= count)
    return false;

  /* the task stores a clone, so the point may be handed over from the task itself */
  const OrderedTaskPoint &next = *task.GetPoint(index + 1);
  if (!Insert(next, index, auto_mutate))
    return false;

  return Remove(index + 2, auto_mutate);
}

const OrderedTaskPoint *
AbstractTaskFactory::Relocate(unsigned index, WaypointPtr waypoint)
{
  if (waypoint == nullptr || index >= task.TaskSize())
    return nullptr;

  task.Relocate(index, std::move(waypoint));
  return task.GetPoint(index);
}

bool
AbstractTaskFactory::AppendOptionalStart(const OrderedTaskPoint &point, bool auto_mutate)
{
  if (!auto_mutate || IsValidType(point, 0))
    return task.AppendOptionalStart(point);

  const auto start = CreateStart(point.GetWaypointPtr());
  return start != nullptr && task.AppendOptionalStart(*start);
}

bool
AbstractTaskFactory::AppendOptionalStart(WaypointPtr waypoint)
{
  if (waypoint == nullptr)
    return false;

  /* optional starts stand in for point 0: copy it when it is a start */
  if (HasStartPoint(task)) {
    const auto copy = task.GetPoint(0)->Clone(behaviour, task.GetOrderedTaskSettings(),
                                              std::move(waypoint));
    return copy != nullptr && task.AppendOptionalStart(*copy);
  }

  const auto start = CreateStart(std::move(waypoint));
  return start != nullptr && task.AppendOptionalStart(*start);
}

bool
AbstractTaskFactory::CheckAddFinish()
{
  const unsigned count = task.TaskSize();
  if (count < 2 || HasFinishPoint(task))
    return false;

  const auto finish = CreateFinish(task.GetPoint(count - 1)->GetWaypointPtr());
  if (finish == nullptr)
    return false;

  task.Remove(count - 1);
  task.Append(*finish);
  return true;
}

bool
AbstractTaskFactory::RemoveExcessTPsPerTaskType()
{
  bool changed = false;
  const unsigned max = constraints.max_points;
  while (task.TaskSize() > max) {
    if (!task.Remove(max))
      break;
    changed = true;
  }
  return changed;
}

bool
AbstractTaskFactory::CloseFinishAtStart()
{
  const unsigned count = task.TaskSize();
  if (count < 2 || !IsValidFinishPosition(count - 1) || !constraints.is_closed || IsClosed() ||
      task.GetPoint(count - 1)->GetType() != TaskPointType::Finish)
    return false;

  const auto finish = CreateFinish(task.GetPoint(0)->GetWaypointPtr());
  if (finish == nullptr)
    return false;

  if (!task.Remove(count - 1))
    return false;

  return task.Append(*finish);
}

bool
AbstractTaskFactory::MutateTPsToTaskType()
{
  bool changed = RemoveExcessTPsPerTaskType();

  /* these types fix every zone size, so even valid points are rebuilt */
  const TaskFactoryType factory_type = task.GetFactoryType();
  const bool rebuild_all =
    factory_type == TaskFactoryType::FaiGeneral || factory_type == TaskFactoryType::Mat;

  for (unsigned i = 0; i < task.TaskSize(); ++i) {
    const OrderedTaskPoint &point = *task.GetPoint(i);
    if (!rebuild_all && IsValidType(point, i))
      continue;

    T type = GetMutatedPointType(point);
    if (IsValidFinishPosition(i)) {
      if (!finish_types.Contains(type))
        type = GetDefaultFinishType();
    } else if (i == 0) {
      if (!start_types.Contains(type))
        type = GetDefaultStartType();
    } else {
      if (!intermediate_types.Contains(type))
        type = GetDefaultIntermediateType();
    }

    const auto mutated = CreateMutatedPoint(point, type);
    if (mutated == nullptr)
      continue;

    const bool equal = mutated->Equals(point);
    if (Replace(*mutated, i, true) && !equal)
      changed = true;
  }

  if (CloseFinishAtStart())
    changed = true;

  return changed;
}

void
AbstractTaskFactory::UpdateGeometry()
{
  task.UpdateGeometry();
}

void
AbstractTaskFactory::UpdateStatsGeometry()
{
  task.UpdateStatsGeometry();
}
