#pragma once

#include "Foundation/Geo/Geodesy.hpp"
#include "Geodata/Types/Waypoint.hpp"
#include "Task/Glide/AircraftState.hpp"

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
