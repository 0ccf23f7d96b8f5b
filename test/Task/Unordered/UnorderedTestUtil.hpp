#pragma once

#include "Geodata/Waypoint/Waypoints.hpp"
#include "TaskGlide/AircraftState.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "TaskGlide/TaskBehaviour.hpp"
#include "Task/TaskTestUtil.hpp"

#include <string>

namespace UnorderedTest {

using namespace TaskTest;

inline TaskBehaviour
Behaviour()
{
  TaskBehaviour b;
  b.SetDefaults();
  return b;
}

/** Flat country at 47° N; landables at elevation 0 unless given. */
inline const GeoPoint kOrigin = GeoPoint::FromDegrees(14, 47);

/** Adds a waypoint to the database (which gives it an id); optimise afterwards. */
inline WaypointPtr
Add(Waypoints &db, const GeoPoint &at, Waypoint::Type type, const std::string &name,
    double elevation = 0, bool with_elevation = true)
{
  Waypoint wp(at);
  wp.name = name;
  wp.shortname = name;
  wp.type = type;
  if (with_elevation)
    wp.SetElevation(elevation);
  return db.Append(std::move(wp));
}

inline WaypointPtr
AddAirfield(Waypoints &db, double bearing, double distance, const std::string &name,
            double elevation = 0)
{
  return Add(db, Offset(kOrigin, bearing, distance), Waypoint::Type::Airport, name, elevation);
}

inline WaypointPtr
AddField(Waypoints &db, double bearing, double distance, const std::string &name,
         double elevation = 0)
{
  return Add(db, Offset(kOrigin, bearing, distance), Waypoint::Type::Landable, name, elevation);
}

/** A polar with the given MacCready and the default glider. */
inline GlidePolar
Polar(double mc = 0)
{
  return GlidePolar(mc);
}

} // namespace UnorderedTest
