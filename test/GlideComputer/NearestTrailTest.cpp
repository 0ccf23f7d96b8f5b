#include "GlideComputer/TaskGlue.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Foundation/Geo/GeoVector.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const GeoPoint ORIGIN = GeoPoint::FromDegrees(10, 47);

GeoPoint
At(double north_km, double east_km)
{
  const GeoPoint p = GeoVector(north_km * 1000, Angle::Zero()).EndPoint(ORIGIN);
  return GeoVector(std::abs(east_km) * 1000,
                   Angle::Degrees(east_km >= 0 ? 90 : 270)).EndPoint(p);
}

void
Add(Waypoints &db, const GeoPoint &location, const char *name)
{
  Waypoint wp(location);
  wp.name = name;
  db.Append(std::move(wp));
}

std::vector<std::string>
Names(const NearestTrail &trail)
{
  std::vector<std::string> names;
  for (const auto &node : trail.GetNodes())
    names.push_back(node.waypoint->name);
  return names;
}

} // namespace

TEST(GlideComputer, NearestWaypointTrailKeepsTheTurns)
{
  Waypoints db;
  Add(db, At(0, 0), "P0");
  Add(db, At(20, 0), "P1");
  Add(db, At(40, 0), "P2");
  Add(db, At(60, 0), "P3");
  Add(db, At(60, 20), "E1");
  Add(db, At(60, 40), "E2");
  db.Optimise();

  NearestTrail trail(&db);

  /* nothing within 15 km: no node */
  trail.Update(At(0, -30));
  EXPECT_TRUE(trail.GetNodes().empty());

  /* north past P0 … P3: the straight middle nodes go */
  for (int km = 0; km <= 60; ++km)
    trail.Update(At(km, 0.5));
  EXPECT_EQ(Names(trail), (std::vector<std::string>{"P0", "P3"}));

  /* then east: P3 stays as the turn */
  for (int km = 1; km <= 40; ++km)
    trail.Update(At(60.5, km));
  EXPECT_EQ(Names(trail), (std::vector<std::string>{"P0", "P3", "E2"}));

  /* the closest approach is kept, with the leg from the previous node */
  const auto &nodes = trail.GetNodes();
  EXPECT_NEAR(nodes[1].distance, 500, 20);
  EXPECT_NEAR(nodes[2].leg_bearing.Degrees(), 90, 2);
  EXPECT_NEAR(nodes[2].leg_distance, 40000, 1000);

  trail.Clear();
  EXPECT_TRUE(trail.GetNodes().empty());
}
