#pragma once

#include "TaskGlide/GlidePolar.hpp"
#include "Task/ObservationZones/CylinderZone.hpp"
#include "Task/ObservationZones/LineSectorZone.hpp"
#include "Task/ObservationZones/SymmetricSectorZone.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/AATPoint.hpp"
#include "Task/Points/ASTPoint.hpp"
#include "Task/Points/FinishPoint.hpp"
#include "Task/Points/StartPoint.hpp"
#include "Task/TaskEvents.hpp"
#include "Task/TaskTestUtil.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace OrderedTest {

using namespace TaskTest;

inline TaskBehaviour
DefaultBehaviour()
{
  TaskBehaviour b;
  b.SetDefaults();
  return b;
}

inline OrderedTaskSettings
DefaultSettings()
{
  OrderedTaskSettings s;
  s.SetDefaults();
  return s;
}

/** The origin of the synthetic tasks: flat country, 51° N. */
inline const GeoPoint kHome = GeoPoint::FromDegrees(7, 51);

inline std::unique_ptr<OrderedTaskPoint>
StartCylinder(const GeoPoint &at, double radius, uint32_t id = 1)
{
  return std::make_unique<StartPoint>(std::make_unique<CylinderZone>(at, radius),
                                      MakeWaypoint(at, 0, id), DefaultBehaviour(),
                                      DefaultSettings());
}

inline std::unique_ptr<OrderedTaskPoint>
StartLine(const GeoPoint &at, double length, uint32_t id = 1)
{
  return std::make_unique<StartPoint>(std::make_unique<LineSectorZone>(at, length),
                                      MakeWaypoint(at, 0, id), DefaultBehaviour(),
                                      DefaultSettings());
}

inline std::unique_ptr<OrderedTaskPoint>
StartFaiSector(const GeoPoint &at, uint32_t id = 1)
{
  return std::make_unique<StartPoint>(SymmetricSectorZone::CreateFaiSector(at, false),
                                      MakeWaypoint(at, 0, id), DefaultBehaviour(),
                                      DefaultSettings());
}

inline std::unique_ptr<OrderedTaskPoint>
TurnCylinder(const GeoPoint &at, double radius, uint32_t id = 2, bool boundary_scored = false)
{
  return std::make_unique<ASTPoint>(std::make_unique<CylinderZone>(at, radius),
                                    MakeWaypoint(at, 0, id), DefaultBehaviour(),
                                    boundary_scored);
}

inline std::unique_ptr<OrderedTaskPoint>
TurnFaiSector(const GeoPoint &at, uint32_t id = 2)
{
  return std::make_unique<ASTPoint>(SymmetricSectorZone::CreateFaiSector(at, true),
                                    MakeWaypoint(at, 0, id), DefaultBehaviour());
}

inline std::unique_ptr<OrderedTaskPoint>
AreaCylinder(const GeoPoint &at, double radius, uint32_t id = 2)
{
  return std::make_unique<AATPoint>(std::make_unique<CylinderZone>(at, radius),
                                    MakeWaypoint(at, 0, id), DefaultBehaviour());
}

inline std::unique_ptr<OrderedTaskPoint>
FinishCylinder(const GeoPoint &at, double radius, uint32_t id = 9)
{
  return std::make_unique<FinishPoint>(std::make_unique<CylinderZone>(at, radius),
                                       MakeWaypoint(at, 0, id), DefaultBehaviour(),
                                       DefaultSettings());
}

inline std::unique_ptr<OrderedTaskPoint>
FinishLine(const GeoPoint &at, double length, uint32_t id = 9)
{
  return std::make_unique<FinishPoint>(std::make_unique<LineSectorZone>(at, length),
                                       MakeWaypoint(at, 0, id), DefaultBehaviour(),
                                       DefaultSettings());
}

/** Appends every point (the task clones them) and updates the geometry. */
inline void
Build(OrderedTask &task, const std::vector<std::unique_ptr<OrderedTaskPoint>> &points)
{
  for (const auto &p : points)
    EXPECT_TRUE(task.Append(*p));
  task.UpdateGeometry();
}

template<typename... P>
std::vector<std::unique_ptr<OrderedTaskPoint>>
Points(P &&...p)
{
  std::vector<std::unique_ptr<OrderedTaskPoint>> v;
  (v.push_back(std::move(p)), ...);
  return v;
}

/** Records what the task reports, in order, as short words. */
struct EventLog final : TaskEvents {
  std::vector<std::string> events;

  void EnterTransition(const TaskWaypoint &p) noexcept override {
    events.push_back("enter " + std::to_string(p.GetWaypoint().id));
  }
  void ExitTransition(const TaskWaypoint &p) noexcept override {
    events.push_back("exit " + std::to_string(p.GetWaypoint().id));
  }
  void ActiveAdvanced(const TaskWaypoint &, unsigned index) noexcept override {
    events.push_back("advanced " + std::to_string(index));
  }
  void RequestArm(const TaskWaypoint &p) noexcept override {
    events.push_back("arm " + std::to_string(p.GetWaypoint().id));
  }
  void TaskStart() noexcept override { events.push_back("start"); }
  void TaskFinish() noexcept override { events.push_back("finish"); }

  std::size_t Count(const std::string &what) const {
    return std::size_t(std::count(events.begin(), events.end(), what));
  }
};

/**
 * Flies straight lines between the given locations at @p speed m/s with one fix
 * per second through the task's update, starting at @p time.
 */
struct Flight {
  OrderedTask &task;
  GlidePolar polar{1};
  AircraftState last;
  double altitude = 1500;
  double speed = 30;

  Flight(OrderedTask &_task, const GeoPoint &from, double time = 36000) : task(_task) {
    last = MakeState(from, altitude, time);
    last.ground_speed = speed;
    task.Update(last, last, polar);
  }

  void FixAt(const GeoPoint &location) {
    AircraftState now = MakeState(location, altitude, last.time + 1);
    now.ground_speed = speed;
    task.Update(now, last, polar);
    last = now;
  }

  /** Straight to @p to, one fix per @p speed metres; @p each is called after every fix. */
  template<typename F>
  void To(const GeoPoint &to, F &&each) {
    const GeoPoint from = last.location;
    const double d = from.EllipsoidDistance(to);
    const Angle bearing = from.EllipsoidBearing(to);
    const unsigned steps = unsigned(std::ceil(d / speed));
    for (unsigned i = 1; i <= steps; ++i) {
      FixAt(i == steps ? to : FindLatitudeLongitude(from, bearing, d * i / steps));
      each();
    }
  }

  void To(const GeoPoint &to) {
    To(to, [] {});
  }
};

} // namespace OrderedTest
