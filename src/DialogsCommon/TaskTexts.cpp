#include "TaskTexts.hpp"
#include "Task/Factory/AbstractTaskFactory.hpp"
#include "Task/Factory/Create.hpp"
#include "Task/Factory/FAITaskFactory.hpp"
#include "Task/ObservationZones/ObservationZonePoint.hpp"
#include "Task/ObservationZones/CylinderZone.hpp"
#include "Task/ObservationZones/SymmetricSectorZone.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/OrderedTaskPoint.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstring>

namespace {

const char *
TranslatedErrorText(TaskValidationErrorType type)
{
  return TranslateText(GetTaskValidationErrorText(type));
}

} // namespace

std::string
GetTaskValidationErrors(TaskValidationErrorSet errors)
{
  return GetTaskValidationErrors(errors, TranslatedErrorText);
}

std::string
GetTaskValidationErrors(TaskValidationErrorSet errors,
                        const char *(*get_text)(TaskValidationErrorType))
{
  std::string result;
  for (unsigned i = 0; i < TASK_VALIDATION_ERROR_COUNT; ++i) {
    const auto type = static_cast<TaskValidationErrorType>(i);
    if (!errors.Contains(type))
      continue;

    const char *text = get_text(type);
    /* the text, its line feed and the NUL of the fixed buffer it was */
    if (result.size() + std::strlen(text) + 1 < TASK_VALIDATION_TEXT_SIZE) {
      result += text;
      result += '\n';
    }
  }
  return result;
}

namespace {

const char *
GetShapeText(const OrderedTask &task)
{
  const AbstractTaskFactory &factory = task.GetFactory();
  switch (task.TaskSize()) {
  case 0:
    return "";
  case 1:
    return TranslateText("Unknown");
  case 2:
    return TranslateText("Goal");
  case 3:
    return factory.IsClosed()
      ? TranslateText("Out and return")
      : TranslateText("Two legs");
  case 4:
    if (!factory.IsClosed() || !factory.IsUnique())
      return TranslateText("Three legs");
    return FAITriangleRules::IsFAITriangle(task)
      ? TranslateText("FAI triangle")
      : TranslateText("non-FAI triangle");
  default:
    return nullptr;
  }
}

/* whether the shape is one that FAI badges know */
bool
IsFAIShape(const OrderedTask &task)
{
  const AbstractTaskFactory &factory = task.GetFactory();
  switch (task.TaskSize()) {
  case 2:
    return true;
  case 3:
    return factory.IsClosed();
  case 4:
    return factory.IsClosed() && factory.IsUnique() &&
      FAITriangleRules::IsFAITriangle(task);
  default:
    return false;
  }
}

} // namespace

std::string
FormatTaskSummary(const OrderedTask &task, bool linebreaks)
{
  const char *type =
    TranslateText(GetTaskFactoryTypeName(task.GetFactoryType()));
  if (task.TaskSize() == 0)
  {
    char buffer[128];
    std::snprintf(buffer, sizeof(buffer), TranslateText("Task is empty (%s)"),
                  type);
    return buffer;
  }

  const char *shape_text = GetShapeText(task);
  char legs[64];
  if (shape_text == nullptr) {
    std::snprintf(legs, sizeof(legs), TranslateText("%d legs"),
                  int(task.TaskSize()) - 1);
    shape_text = legs;
  }
  const std::string shape = shape_text;

  TaskValidationErrorSet fai_errors;
  if (IsFAIShape(task) || task.GetFactoryType() == TaskFactoryType::FaiGeneral)
    fai_errors = task.GetFactory().ValidateFAIOZs();

  std::string errors;
  if (!fai_errors.IsEmpty())
    errors = " / " + GetTaskValidationErrors(fai_errors);

  const char *separator = linebreaks ? "\n" : ", ";
  const Unit unit = Units::GetUserDistanceUnit();
  const char *unit_name = Units::GetUnitName(unit);
  const TaskStats &stats = task.GetStats();

  if (task.HasTargets())
    return fmt::format("{}{}{}{:.0f} {}{}{} {:.0f} {}{}{} {:.0f} {} ({})",
                       shape, errors, separator,
                       Units::ToUserUnit(stats.distance_nominal, unit), unit_name,
                       separator, TranslateText("max."),
                       Units::ToUserUnit(stats.distance_max_total, unit), unit_name,
                       separator, TranslateText("min."),
                       Units::ToUserUnit(stats.distance_min, unit), unit_name,
                       type);

  return fmt::format("{}{}{}{} {:.0f} {} ({})", shape, errors, separator,
                     TranslateText("dist."),
                     Units::ToUserUnit(stats.distance_nominal, unit), unit_name,
                     type);
}

std::string
FormatTaskPointLabel(TaskPointType type, std::string_view name, unsigned index)
{
  switch (type) {
  case TaskPointType::Start:
    return fmt::format("S: {}", name);
  case TaskPointType::Ast:
    return fmt::format("T{}: {}", index, name);
  case TaskPointType::Aat:
    return fmt::format("A{}: {}", index, name);
  case TaskPointType::Finish:
    return fmt::format("F: {}", name);
  case TaskPointType::Unordered:
    break;
  }
  return {};
}

namespace {

/* every zone of the task engine derives from the cylinder */
double
GetZoneRadius(const ObservationZonePoint &zone) noexcept
{
  return static_cast<const CylinderZone &>(zone).GetRadius();
}

std::string
FormatSized(const char *name, const char *size_name, double size)
{
  return fmt::format("{} - {}: {:.1f}{}", name, size_name,
                     Units::ToUserDistance(size),
                     Units::GetUserDistanceUnitName());
}

} // namespace

std::string
FormatZoneDescription(const ObservationZonePoint &zone)
{
  using Shape = ObservationZone::Shape;
  const double radius = GetZoneRadius(zone);
  switch (zone.GetShape()) {
  case Shape::Line:
    return FormatSized(TranslateText("Line"), TranslateText("Gate width"),
                       2 * radius);
  case Shape::Cylinder:
    return FormatSized(TranslateText("Cylinder"), TranslateText("Radius"),
                       radius);
  case Shape::CustomKeyhole:
    return FormatSized(TranslateText("Keyhole"), TranslateText("Radius"),
                       radius);
  case Shape::MatCylinder:
    return TranslateText("MAT cylinder");
  case Shape::FaiSector:
    return TranslateText("FAI quadrant");
  case Shape::DaecKeyhole:
    return TranslateText("DAeC Keyhole");
  case Shape::BgaFixedCourse:
    return TranslateText("BGA Fixed Course");
  case Shape::BgaEnhancedOption:
    return TranslateText("BGA Enhanced Option");
  case Shape::BgaStart:
    return TranslateText("BGA Start Sector");
  case Shape::SymmetricQuadrant: {
    const auto &sector = static_cast<const SymmetricSectorZone &>(zone);
    return fmt::format("{} - {}: {:.1f}{}, {}: {:.1f}°",
                       TranslateTextInContext("Setting", "Symmetric Sector"),
                       TranslateText("Radius"), Units::ToUserDistance(radius),
                       Units::GetUserDistanceUnitName(), TranslateText("Angle"),
                       sector.GetSectorAngle().Degrees());
  }
  case Shape::Sector:
  case Shape::AnnularSector:
    break;
  }
  return FormatSized(TranslateText("Sector"), TranslateText("Radius"), radius);
}
