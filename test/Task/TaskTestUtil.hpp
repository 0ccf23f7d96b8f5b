#pragma once

#include "Foundation/Geo/Geodesy.hpp"
#include "GeodataTypes/Waypoint.hpp"
#include "TaskGlide/AircraftState.hpp"

#include <memory>

namespace TaskTest {

inline WaypointPtr
MakeWaypoint(const GeoPoint &location, double elevation = 0, uint32_t id = 0)
{
  auto wp = std::make_shared<Waypoint>(location);
  wp->SetElevation(elevation);
  wp->id = id;
  return wp;
}

/** A flying aircraft at @p location with the given altitude and time. */
inline AircraftState
MakeState(const GeoPoint &location, double altitude = 1000, double time = 36000)
{
  AircraftState s;
  s.Reset();
  s.location = location;
  s.altitude = altitude;
  s.time = time;
  s.flying = true;
  return s;
}

/** The point at @p distance metres on @p bearing_deg degrees from @p origin (ellipsoid). */
inline GeoPoint
Offset(const GeoPoint &origin, double bearing_deg, double distance)
{
  return FindLatitudeLongitude(origin, Angle::Degrees(bearing_deg), distance);
}

} // namespace TaskTest

#include "Foundation/Geo/FlatProjection.hpp"
#include "Foundation/Geo/GeoBounds.hpp"
#include "Task/Points/OrderedTaskPoint.hpp"

#include <vector>

namespace TaskTest {

/**
 * Ordered points linked as a task: neighbours set, geometry in a projection
 * centred on the task, active states from an active index.
 */
struct PointChain {
  std::vector<std::unique_ptr<OrderedTaskPoint>> points;
  FlatProjection projection;

  OrderedTaskPoint &operator[](std::size_t i) { return *points[i]; }

  template<typename T>
  T &Add(std::unique_ptr<T> p) {
    T &r = *p;
    points.push_back(std::move(p));
    return r;
  }

  void Link(unsigned active = 0) {
    GeoBounds bounds = GeoBounds::Invalid();
    for (std::size_t i = 0; i < points.size(); ++i) {
      points[i]->SetNeighbours(i > 0 ? points[i - 1].get() : nullptr,
                               i + 1 < points.size() ? points[i + 1].get() : nullptr);
      points[i]->ScanBounds(bounds);
    }
    projection = FlatProjection(bounds.GetCenter());
    for (auto &p : points)
      p->UpdateOZ(projection);
    SetActive(active);
  }

  void SetActive(unsigned active) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      using S = OrderedTaskPoint::ActiveState;
      points[i]->SetActiveState(i < active ? S::BeforeActive
                                : i == active ? S::CurrentActive : S::AfterActive);
      points[i]->SetPast(i < active);
    }
  }

  /** The remaining legs as the ordered task stores them before solving. */
  double ScanRemaining(const GeoPoint &location) {
    double total = 0;
    for (auto &p : points) {
      p->ScanDistancePlanned();
      total += p->ScanDistanceRemaining(location);
    }
    return total;
  }
};

} // namespace TaskTest
