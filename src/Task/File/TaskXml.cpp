#include "TaskXml.hpp"

#include "Foundation/Geo/Angle.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/DataNodeXML.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/IO/StringOutputStream.hpp"
#include "Foundation/IO/XMLNode.hpp"
#include "Foundation/IO/XMLParser.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Task/Factory/AbstractTaskFactory.hpp"
#include "Task/File/TaskValueParser.hpp"
#include "Task/ObservationZones/AnnularSectorZone.hpp"
#include "Task/ObservationZones/CylinderZone.hpp"
#include "Task/ObservationZones/KeyholeZone.hpp"
#include "Task/ObservationZones/LineSectorZone.hpp"
#include "Task/ObservationZones/SectorZone.hpp"
#include "Task/ObservationZones/SymmetricSectorZone.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/AATPoint.hpp"
#include "Task/Points/ASTPoint.hpp"
#include "Task/Points/FinishPoint.hpp"
#include "Task/Points/StartPoint.hpp"

#include <fmt/format.h>

#include <cstring>
#include <stdexcept>

namespace {

using Shape = ObservationZone::Shape;

/** Waypoints from a file that lie within this distance of a database entry are that entry. */
constexpr double kWaypointMatchRange = 10;

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 57.2957795131;

struct TypeName {
  TaskFactoryType type;
  const char *name;
};

constexpr TypeName kTaskTypeNames[] = {
  {TaskFactoryType::FaiGeneral, "FAIGeneral"},
  {TaskFactoryType::FaiTriangle, "FAITriangle"},
  {TaskFactoryType::FaiOutAndReturn, "FAIOR"},
  {TaskFactoryType::FaiGoal, "FAIGoal"},
  {TaskFactoryType::Racing, "RT"},
  {TaskFactoryType::Aat, "AAT"},
  {TaskFactoryType::Mat, "MAT"},
  {TaskFactoryType::Mixed, "Mixed"},
  {TaskFactoryType::Touring, "Touring"},
};

TaskFactoryType
ParseTaskType(const char *text) noexcept
{
  if (text != nullptr)
    for (const auto &t : kTaskTypeNames)
      if (std::strcmp(text, t.name) == 0)
        return t.type;
  return TaskFactoryType::FaiGeneral;
}

const char *
TaskTypeName(TaskFactoryType type) noexcept
{
  for (const auto &t : kTaskTypeNames)
    if (t.type == type)
      return t.name;
  return "FAIGeneral";
}

/* typed attribute readers: absent gives nothing, malformed gives the
   value of the C conversion */

/* a number read as far as it goes is still read so; the report says
   what did not fit */
void
NoteNumber(TaskFileLosses *losses, const char *name, const char *value,
           bool integer)
{
  if (losses != nullptr && !IsWholeNumber(value, integer))
    losses->lines.push_back(fmt::format("{}=\"{}\" is not a number",
                                        name, value));
}

std::optional<long long>
GetInteger(TaskFileLosses *losses, const ConstDataNode &node,
           const char *name)
{
  const char *value = node.GetAttribute(name);
  if (value == nullptr)
    return std::nullopt;
  NoteNumber(losses, name, value, true);
  return ParseLeadingInteger(value);
}

std::optional<double>
GetReal(TaskFileLosses *losses, const ConstDataNode &node, const char *name)
{
  const char *value = node.GetAttribute(name);
  if (value == nullptr)
    return std::nullopt;
  NoteNumber(losses, name, value, false);
  return ParseLeadingReal(value);
}

std::optional<Angle>
GetAngle(TaskFileLosses *losses, const ConstDataNode &node, const char *name)
{
  if (const auto value = GetReal(losses, node, name))
    return Angle::Radians(*value * kDegreesToRadians);
  return std::nullopt;
}

template<typename T>
void
ReadUnsigned(TaskFileLosses *losses, const ConstDataNode &node,
             const char *name, T &field)
{
  if (const auto value = GetInteger(losses, node, name))
    field = static_cast<T>(*value);
}

void
ReadBool(TaskFileLosses *losses, const ConstDataNode &node, const char *name,
         bool &field)
{
  if (const auto value = GetInteger(losses, node, name))
    field = *value > 0;
}

void
ReadAltitudeReference(const ConstDataNode &node, const char *name,
                      AltitudeReference &field) noexcept
{
  if (const char *value = node.GetAttribute(name))
    field = std::strcmp(value, "MSL") == 0 ? AltitudeReference::Msl : AltitudeReference::Agl;
}

int32_t
ReadTimeOfDay(TaskFileLosses *losses, const ConstDataNode &node,
              const char *name)
{
  const char *value = node.GetAttribute(name);
  if (value == nullptr)
    return -1;
  const auto seconds = ParseTimeOfDayHHMM(value);
  if (!seconds && losses != nullptr)
    losses->lines.push_back(fmt::format("{}=\"{}\" is not a time of day",
                                        name, value));
  return seconds ? int32_t(*seconds) : -1;
}

void
ReadSettings(TaskFileLosses *losses, const ConstDataNode &node,
             OrderedTaskSettings &s)
{
  auto &start = s.start_constraints;
  auto &finish = s.finish_constraints;

  ReadUnsigned(losses, node, "aat_min_time", s.aat_min_time);
  ReadBool(losses, node, "navigate_nearest", s.navigate_nearest);
  ReadBool(losses, node, "start_requires_arm", start.require_arm);
  ReadBool(losses, node, "start_score_exit", start.score_exit);
  if (const auto v = GetReal(losses, node, "start_max_speed"))
    start.max_speed = *v;
  ReadUnsigned(losses, node, "start_max_height", start.max_height);
  ReadAltitudeReference(node, "start_max_height_ref", start.max_height_ref);
  start.open_time = ReadTimeOfDay(losses, node, "start_open_time");
  start.close_time = ReadTimeOfDay(losses, node, "start_close_time");
  ReadUnsigned(losses, node, "finish_min_height", finish.min_height);
  ReadAltitudeReference(node, "finish_min_height_ref", finish.min_height_ref);
  ReadBool(losses, node, "fai_finish", finish.fai_finish);
  /* one setting for both: the FAI start and finish rules */
  start.fai_start = finish.fai_finish;
  ReadUnsigned(losses, node, "pev_start_wait_time", start.pev_start_wait_time);
  ReadUnsigned(losses, node, "pev_start_window", start.pev_start_window);
}

std::unique_ptr<ObservationZonePoint>
ReadZone(TaskFileLosses *losses, const ConstDataNode &node,
         const GeoPoint &location, bool is_turnpoint)
{
  const char *type = node.GetAttribute("type");
  if (type == nullptr)
    return nullptr;

  const std::string_view keyword{type};

  if (keyword == "Line") {
    double length = 1000;
    if (const auto v = GetReal(losses, node, "length"); v && *v > 0)
      length = *v;
    return std::make_unique<LineSectorZone>(location, length);
  }

  if (keyword == "Cylinder") {
    double radius = 10000;
    if (const auto v = GetReal(losses, node, "radius"); v && *v > 0)
      radius = *v;
    return std::make_unique<CylinderZone>(location, radius);
  }

  if (keyword == "MatCylinder")
    return CylinderZone::CreateMatCylinder(location);

  if (keyword == "Sector") {
    std::unique_ptr<SectorZone> zone;
    if (const auto inner = GetReal(losses, node, "inner_radius")) {
      double radius = 10000;
      if (radius < *inner)
        radius = *inner;
      zone = std::make_unique<AnnularSectorZone>(location, radius, Angle::Zero(),
                                                 Angle::FullCircle(), *inner);
    } else {
      zone = std::make_unique<SectorZone>(location, 10000.);
    }

    if (const auto v = GetReal(losses, node, "radius"); v && *v > 0)
      zone->SetRadius(*v);
    if (const auto a = GetAngle(losses, node, "start_radial"))
      zone->SetStartRadial(*a);
    if (const auto a = GetAngle(losses, node, "end_radial"))
      zone->SetEndRadial(*a);
    return zone;
  }

  if (keyword == "FAISector")
    return SymmetricSectorZone::CreateFaiSector(location, is_turnpoint);

  if (keyword == "Keyhole")
    return KeyholeZone::CreateDaecKeyhole(location);

  if (keyword == "BGAFixedCourse")
    return KeyholeZone::CreateBgaFixedCourse(location);

  if (keyword == "BGAEnhancedOption")
    return KeyholeZone::CreateBgaEnhancedOption(location);

  if (keyword == "BGAStartSector")
    return SymmetricSectorZone::CreateBgaStartSector(location);

  if (keyword == "SymmetricQuadrant") {
    const double radius = GetReal(losses, node, "radius").value_or(10000.);
    const Angle angle = GetAngle(losses, node, "angle").value_or(Angle::QuarterCircle());
    return std::make_unique<SymmetricSectorZone>(location, radius, angle);
  }

  if (keyword == "CustomKeyhole") {
    const double radius = GetReal(losses, node, "radius").value_or(10000.);
    const double inner = GetReal(losses, node, "inner_radius").value_or(KeyholeZone::kDefaultInnerRadius);
    const Angle angle = GetAngle(losses, node, "angle").value_or(Angle::QuarterCircle());
    auto zone = std::make_unique<KeyholeZone>(location, radius, angle);
    zone->SetInnerRadius(inner);
    return zone;
  }

  return nullptr;
}

WaypointPtr
ResolveWaypoint(TaskFileLosses *losses, const ConstDataNode &node,
                const GeoPoint &location, const char *name,
                const Waypoints *waypoints)
{
  if (waypoints != nullptr) {
    if (WaypointPtr found = waypoints->LookupName(name);
        found != nullptr && found->location.Distance(location) <= kWaypointMatchRange)
      return found;

    if (WaypointPtr found = waypoints->GetNearest(location, kWaypointMatchRange);
        found != nullptr && found->location.Distance(location) <= kWaypointMatchRange)
      return found;
  }

  Waypoint wp(location);
  wp.name = name;
  if (const auto id = GetInteger(losses, node, "id"))
    wp.id = static_cast<uint32_t>(*id);
  if (const char *comment = node.GetAttribute("comment"))
    wp.comment = comment;
  if (const auto altitude = GetReal(losses, node, "altitude"))
    wp.SetElevation(*altitude, ElevationSource::File);
  return std::make_shared<const Waypoint>(std::move(wp));
}

/**
 * Appends the point of @p node to the task.
 *
 * @return why it was dropped, or nothing when it was appended
 */
std::optional<std::string>
ReadPoint(TaskFileLosses *losses, OrderedTask &task, const ConstDataNode &node,
          const Waypoints *waypoints)
{
  const char *kind_text = node.GetAttribute("type");
  if (kind_text == nullptr)
    return "it has no type";
  const std::string_view kind{kind_text};

  const auto wp_node = node.GetChildNamed("Waypoint");
  if (wp_node == nullptr)
    return "it has no waypoint";
  const auto location_node = wp_node->GetChildNamed("Location");
  const char *name = wp_node->GetAttribute("name");
  if (location_node == nullptr || name == nullptr)
    return "its waypoint has no location or no name";

  /* a coordinate that is missing or out of range makes no sensible point */
  const auto longitude = GetReal(losses, *location_node, "longitude");
  const auto latitude = GetReal(losses, *location_node, "latitude");
  if (!longitude || !latitude)
    return "its waypoint has no coordinates";
  const GeoPoint location = GeoPoint::FromDegrees(*longitude, *latitude);
  if (!location.Check())
    return "its coordinates are out of range";

  const bool is_start = kind == "Start" || kind == "OptionalStart";
  const bool is_turn = kind == "Turn";
  const bool is_area = kind == "Area";
  const bool is_finish = kind == "Finish";
  if (!is_start && !is_turn && !is_area && !is_finish)
    return fmt::format("its type \"{}\" is unknown", kind);

  WaypointPtr waypoint =
    ResolveWaypoint(losses, *wp_node, location, name, waypoints);

  std::unique_ptr<ObservationZonePoint> zone;
  if (const auto oz_node = node.GetChildNamed("ObservationZone"))
    zone = ReadZone(losses, *oz_node, waypoint->location, is_turn || is_area);

  AbstractTaskFactory &factory = task.GetFactory();
  const TaskBehaviour &behaviour = task.GetTaskBehaviour();
  const OrderedTaskSettings &settings = task.GetOrderedTaskSettings();

  std::unique_ptr<OrderedTaskPoint> point;
  if (is_start) {
    if (zone)
      point = std::make_unique<StartPoint>(std::move(zone), waypoint, behaviour, settings);
    else
      point = factory.CreateStart(waypoint);
  } else if (is_turn) {
    if (zone)
      point = std::make_unique<ASTPoint>(std::move(zone), waypoint, behaviour);
    else
      point = factory.CreateIntermediate(waypoint);
  } else if (is_area) {
    if (zone)
      point = std::make_unique<AATPoint>(std::move(zone), waypoint, behaviour);
    else
      point = factory.CreateIntermediate(waypoint);
  } else {
    if (zone)
      point = std::make_unique<FinishPoint>(std::move(zone), waypoint, behaviour, settings);
    else
      point = factory.CreateFinish(waypoint);
  }

  if (point == nullptr)
    return "the task type has no such point";

  if (point->GetType() == TaskPointType::Ast) {
    auto &ast = static_cast<ASTPoint &>(*point);
    if (node.GetAttribute("score_exit") != nullptr) {
      bool score_exit = ast.GetScoreExit();
      ReadBool(losses, node, "score_exit", score_exit);
      ast.SetScoreExit(score_exit);
    }
  }

  const bool appended = kind == "OptionalStart"
    ? factory.AppendOptionalStart(*point, true)
    : factory.Append(*point, false);
  if (!appended)
    return "the task did not take it";
  return std::nullopt;
}

/* writing */

void
SetReal(WritableDataNode &node, const char *name, double value)
{
  node.SetAttribute(name, value);
}

void
SetAngle(WritableDataNode &node, const char *name, Angle value)
{
  SetReal(node, name, value.Radians() * kRadiansToDegrees);
}

/* Enough decimals to come back within about a millimetre: a task must reload
   onto its database waypoints, and its zones must not move. */
void
SetCoordinate(WritableDataNode &node, const char *name, Angle value)
{
  const std::string text = fmt::format("{:.8f}", value.Radians() * kRadiansToDegrees);
  node.SetAttribute(name, text.c_str());
}

void
SetTimeOfDay(WritableDataNode &node, const char *name, int32_t seconds)
{
  if (seconds < 0)
    return;
  const unsigned s = unsigned(seconds);
  const std::string text = fmt::format("{:02}:{:02}", s / 3600, (s / 60) % 60);
  node.SetAttribute(name, text.c_str());
}

const char *
AltitudeReferenceName(AltitudeReference ref) noexcept
{
  return ref == AltitudeReference::Msl ? "MSL" : "AGL";
}

void
WriteZone(WritableDataNode &node, const ObservationZonePoint &oz)
{
  switch (oz.GetShape()) {
  case Shape::Line:
    node.SetAttribute("type", "Line");
    SetReal(node, "length", static_cast<const LineSectorZone &>(oz).GetLength());
    break;

  case Shape::Cylinder:
    node.SetAttribute("type", "Cylinder");
    SetReal(node, "radius", static_cast<const CylinderZone &>(oz).GetRadius());
    break;

  case Shape::MatCylinder:
    node.SetAttribute("type", "MatCylinder");
    break;

  case Shape::Sector: {
    const auto &z = static_cast<const SectorZone &>(oz);
    node.SetAttribute("type", "Sector");
    SetReal(node, "radius", z.GetRadius());
    SetAngle(node, "start_radial", z.GetStartRadial());
    SetAngle(node, "end_radial", z.GetEndRadial());
    break;
  }

  case Shape::AnnularSector: {
    const auto &z = static_cast<const AnnularSectorZone &>(oz);
    node.SetAttribute("type", "Sector");
    SetReal(node, "radius", z.GetRadius());
    SetAngle(node, "start_radial", z.GetStartRadial());
    SetAngle(node, "end_radial", z.GetEndRadial());
    SetReal(node, "inner_radius", z.GetInnerRadius());
    break;
  }

  case Shape::FaiSector:
    node.SetAttribute("type", "FAISector");
    break;

  case Shape::DaecKeyhole:
    node.SetAttribute("type", "Keyhole");
    break;

  case Shape::BgaFixedCourse:
    node.SetAttribute("type", "BGAFixedCourse");
    break;

  case Shape::BgaEnhancedOption:
    node.SetAttribute("type", "BGAEnhancedOption");
    break;

  case Shape::BgaStart:
    node.SetAttribute("type", "BGAStartSector");
    break;

  case Shape::SymmetricQuadrant: {
    const auto &z = static_cast<const SymmetricSectorZone &>(oz);
    node.SetAttribute("type", "SymmetricQuadrant");
    SetReal(node, "radius", z.GetRadius());
    SetAngle(node, "angle", z.GetSectorAngle());
    break;
  }

  case Shape::CustomKeyhole: {
    const auto &z = static_cast<const KeyholeZone &>(oz);
    node.SetAttribute("type", "CustomKeyhole");
    SetAngle(node, "angle", z.GetSectorAngle());
    SetReal(node, "radius", z.GetRadius());
    SetReal(node, "inner_radius", z.GetInnerRadius());
    break;
  }
  }
}

const char *
PointKindName(const OrderedTaskPoint &point, bool is_optional_start) noexcept
{
  if (is_optional_start)
    return "OptionalStart";
  switch (point.GetType()) {
  case TaskPointType::Start:
    return "Start";
  case TaskPointType::Ast:
    return "Turn";
  case TaskPointType::Aat:
    return "Area";
  case TaskPointType::Finish:
    return "Finish";
  case TaskPointType::Unordered:
    break;
  }
  return nullptr;
}

} // namespace

void
DeserialiseTask(OrderedTask &task, const ConstDataNode &root,
                const Waypoints *waypoints, TaskFileLosses *losses)
{
  task.Clear();
  task.SetFactory(ParseTaskType(root.GetAttribute("type")));
  task.Reset();

  OrderedTaskSettings settings = task.GetOrderedTaskSettings();
  ReadSettings(losses, root, settings);
  task.SetOrderedTaskSettings(settings);

  unsigned index = 0;
  for (const auto &child : root.ListChildrenNamed("Point")) {
    ++index;
    TaskFileLosses point_losses;
    const auto dropped = ReadPoint(losses != nullptr ? &point_losses : nullptr,
                                   task, *child, waypoints);
    if (losses == nullptr)
      continue;
    for (const std::string &line : point_losses.lines)
      losses->lines.push_back(fmt::format("Point {}: {}", index, line));
    if (dropped)
      losses->lines.push_back(fmt::format("Point {} dropped: {}", index,
                                          *dropped));
  }

  if (task.GetFactory().MutateTPsToTaskType())
    task.UpdateGeometry();
}

std::unique_ptr<OrderedTask>
LoadTaskFile(Path path, const TaskBehaviour &behaviour,
             const Waypoints *waypoints, TaskFileLosses *losses)
{
  XMLTruncation truncation;
  const XMLNode root =
    ParseXMLFile(path, losses != nullptr ? &truncation : nullptr);
  if (std::strcmp(root.GetName(), "Task") != 0)
    throw std::runtime_error("Invalid task file");

  auto task = std::make_unique<OrderedTask>(behaviour);
  DeserialiseTask(*task, ConstDataNodeXML{root}, waypoints, losses);

  if (losses != nullptr) {
    /* what followed the cut is lost, whatever was read before it */
    if (truncation.open_quote)
      losses->lines.push_back("The file ends inside a quoted value");
    if (!truncation.open_element.empty())
      losses->lines.push_back(
        fmt::format("The file ends inside the element \"{}\"",
                    truncation.open_element));
  }
  return task;
}

void
SerialiseTaskPoint(WritableDataNode &node, const OrderedTaskPoint &point,
                   bool is_optional_start)
{
  const char *kind = PointKindName(point, is_optional_start);
  if (kind == nullptr)
    return;

  auto child = node.AppendChild("Point");
  child->SetAttribute("type", kind);

  const Waypoint &wp = point.GetWaypoint();
  auto wp_node = child->AppendChild("Waypoint");
  wp_node->SetAttribute("name", wp.name.c_str());
  wp_node->SetAttribute("id", unsigned(wp.id));
  wp_node->SetAttribute("comment", wp.comment.c_str());
  if (wp.HasElevation())
    SetReal(*wp_node, "altitude", wp.elevation);

  auto location = wp_node->AppendChild("Location");
  SetCoordinate(*location, "longitude", wp.location.longitude);
  SetCoordinate(*location, "latitude", wp.location.latitude);

  auto oz = child->AppendChild("ObservationZone");
  WriteZone(*oz, point.GetObservationZone());

  if (point.GetType() == TaskPointType::Ast && !is_optional_start &&
      static_cast<const ASTPoint &>(point).GetScoreExit())
    child->SetAttribute("score_exit", "1");
}

void
SerialiseTask(WritableDataNode &node, const OrderedTask &task)
{
  const OrderedTaskSettings &s = task.GetOrderedTaskSettings();
  const auto &start = s.start_constraints;
  const auto &finish = s.finish_constraints;

  node.SetAttribute("type", TaskTypeName(task.GetFactoryType()));
  node.SetAttribute("aat_min_time", s.aat_min_time);
  node.SetAttribute("navigate_nearest", s.navigate_nearest);
  node.SetAttribute("start_requires_arm", start.require_arm);
  node.SetAttribute("start_score_exit", start.score_exit);
  SetReal(node, "start_max_speed", start.max_speed);
  node.SetAttribute("start_max_height", start.max_height);
  node.SetAttribute("start_max_height_ref", AltitudeReferenceName(start.max_height_ref));
  SetTimeOfDay(node, "start_open_time", start.open_time);
  SetTimeOfDay(node, "start_close_time", start.close_time);
  node.SetAttribute("finish_min_height", finish.min_height);
  node.SetAttribute("finish_min_height_ref", AltitudeReferenceName(finish.min_height_ref));
  node.SetAttribute("fai_finish", finish.fai_finish);
  node.SetAttribute("pev_start_wait_time", start.pev_start_wait_time);
  node.SetAttribute("pev_start_window", start.pev_start_window);

  for (const auto &point : task.GetPoints())
    SerialiseTaskPoint(node, *point, false);

  for (unsigned i = 0; i < task.GetOptionalStartPointCount(); ++i)
    SerialiseTaskPoint(node, *task.GetOptionalStartPoint(i), true);
}

XMLNode
MakeTaskDocument(const OrderedTask &task)
{
  XMLNode root = XMLNode::CreateRoot("Task");
  WritableDataNodeXML node{root};
  SerialiseTask(node, task);
  return root;
}

void
SaveTask(Path path, const OrderedTask &task)
{
  const XMLNode root = MakeTaskDocument(task);

  FileOutputStream file{path};
  BufferedOutputStream os{file};
  root.Serialise(os, true);
  os.Flush();
  file.Commit();
}

std::string
SerialiseTaskCompact(const OrderedTask &task)
{
  const XMLNode root = MakeTaskDocument(task);

  StringOutputStream sos;
  BufferedOutputStream os{sos};
  root.Serialise(os, false);
  os.Flush();
  return std::move(sos).GetValue();
}
