#include "XCTrackTask.hpp"

#include "GeodataTypes/Waypoint.hpp"
#include "Task/Factory/AbstractTaskFactory.hpp"
#include "Task/ObservationZones/CylinderZone.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/ASTPoint.hpp"
#include "Task/Points/FinishPoint.hpp"
#include "Task/Points/StartPoint.hpp"

#include <boost/json/value.hpp>

#include <stdexcept>

int32_t
DecodePolyline(std::string_view &cursor)
{
  uint32_t result = 0;
  unsigned shift = 0;

  while (true) {
    if (cursor.empty())
      throw std::invalid_argument("Unexpected end of polyline string");

    const int c = static_cast<unsigned char>(cursor.front());
    if (c < 63 || c > 126)
      throw std::invalid_argument("Bad character in polyline string");
    cursor.remove_prefix(1);

    const unsigned chunk = unsigned(c - 63);
    result |= uint32_t(chunk & 31) << (shift % 32);
    shift += 5;
    if (chunk < 32)
      break;
  }

  if (result & 1)
    result = ~result;
  return static_cast<int32_t>(result) >> 1;
}

namespace {

/** Whether the root is a route: "T":"W", a list of waypoints to fly in
    order, without a "taskType". */
bool
IsRoute(const boost::json::object &root)
{
  if (root.contains("taskType"))
    return false;
  const auto *type = root.if_contains("T");
  return type != nullptr && type->is_string() && type->get_string() == "W";
}

} // namespace

std::unique_ptr<OrderedTask>
DecodeXCTrackTask(const boost::json::value &value, const TaskBehaviour &behaviour)
{
  const auto &root = value.as_object();
  const bool route = IsRoute(root);

  if (!route && root.at("taskType").as_string() != "CLASSIC")
    throw std::invalid_argument("Unrecognized XCTrack taskType");

  /* a route names its version "V" */
  const auto *version = route && !root.contains("version")
    ? root.if_contains("V") : &root.at("version");
  if (version == nullptr || !version->is_number() ||
      version->to_number<double>() != 2)
    throw std::invalid_argument("Unsupported XCTrack task format version");

  if (const auto *e = root.if_contains("e");
      e != nullptr && !(e->is_number() && e->to_number<double>() == 0))
    throw std::invalid_argument("Unsupported XCTrack earthModel");

  const auto &points = root.at("t").as_array();

  auto task = std::make_unique<OrderedTask>(behaviour);
  task->SetFactory(TaskFactoryType::Racing);

  AbstractTaskFactory &factory = task->GetFactory();
  const TaskBehaviour &task_behaviour = task->GetTaskBehaviour();

  constexpr double kUnit = 1.7453292519943297e-7;

  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto &tp = points[i].as_object();
    const auto &z = tp.at("z").as_string();
    std::string_view cursor{z.data(), z.size()};

    const int32_t lon = DecodePolyline(cursor);
    const int32_t lat = DecodePolyline(cursor);
    const GeoPoint location{Angle::Radians(lon * kUnit), Angle::Radians(lat * kUnit)};
    if (!location.Check())
      throw std::invalid_argument("Invalid coordinates");

    const int32_t altitude = DecodePolyline(cursor);
    if (int64_t(altitude) + 1000 < 0 || int64_t(altitude) + 1000 > 10000)
      throw std::invalid_argument("Invalid altitude");

    /* a route's waypoints may leave the radius out; radius 0 (a take-off,
       a route point) is a point without a cylinder of its own */
    const int32_t radius = route && cursor.empty() ? 0 : DecodePolyline(cursor);
    if (radius < 0 || radius > 500000)
      throw std::invalid_argument("Invalid radius");

    if (!cursor.empty())
      throw std::invalid_argument("Garbage after XCTrac 'z'");

    const auto &name = tp.at("n").as_string();
    if (name.empty())
      throw std::invalid_argument("Name is empty");

    Waypoint wp(location);
    wp.name.assign(name.data(), name.size());
    WaypointPtr waypoint = std::make_shared<const Waypoint>(std::move(wp));

    const bool first = i == 0, last = !first && i + 1 == points.size();
    std::unique_ptr<OrderedTaskPoint> point;
    if (route || radius == 0) {
      /* the zone that the task rules give a point in this place */
      if (first)
        point = factory.CreateStart(waypoint);
      else if (last)
        point = factory.CreateFinish(waypoint);
      else
        point = factory.CreateIntermediate(waypoint);
      if (point == nullptr)
        throw std::invalid_argument("Invalid radius");
    } else {
      auto zone = std::make_unique<CylinderZone>(location, double(radius));
      if (first)
        point = std::make_unique<StartPoint>(std::move(zone), waypoint, task_behaviour,
                                             task->GetOrderedTaskSettings());
      else if (last)
        point = std::make_unique<FinishPoint>(std::move(zone), waypoint, task_behaviour,
                                              task->GetOrderedTaskSettings());
      else
        point = std::make_unique<ASTPoint>(std::move(zone), waypoint, task_behaviour);
    }

    factory.Append(*point, true);
  }

  return task;
}
