#include "RouteTestUtil.hpp"
#include "Task/Route/AirspaceRoute.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

using namespace RouteTest;
using Mode = RoutePlannerConfig::Mode;

namespace {

struct Planner {
  AirspaceRoute route;
  Airspaces airspaces;

  Planner(const RasterHeightMap *map, const RoutePlannerConfig &config, double mc = 1) {
    route.SetTerrain(map);
    InitPolars(route.GetRoutePolars(), config, mc);
  }

  bool Solve(const AGeoPoint &origin, const AGeoPoint &destination,
             const RoutePlannerConfig &config) {
    route.Synchronise(airspaces, {}, origin, destination);
    return route.Solve(origin, destination, config, INT_MAX);
  }
};

/** the highest terrain under the polyline, sampled every 20 m */
int
MaxTerrainUnder(const RasterHeightMap &map, const RoutePlanner::Solution &s)
{
  int h = INT_MIN;
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    const unsigned n = unsigned(s[i].Distance(s[i + 1]) / 20) + 2;
    for (unsigned k = 0; k <= n; ++k)
      h = std::max(h, int(map.GetHeight(s[i].Interpolate(s[i + 1], double(k) / n)).GetValue()));
  }
  return h;
}

} // namespace

/* The cases in which no search runs: mode 0, a destination within 2
   flat units, unchanged ends; a clear line gives the two end points. */
TEST(RoutePlanner, StraightLineAndTrivialCases)
{
  const Raster flat(Flat);
  const AGeoPoint origin(flat.Pixel(150, 250), 500);
  const AGeoPoint destination(flat.Pixel(350, 250), 2500);

  {
    const auto config = Config(Mode::None);
    Planner p(&flat.map, config);
    EXPECT_FALSE(p.Solve(origin, destination, config));
    ASSERT_EQ(p.route.GetSolution().size(), 2u);
    EXPECT_EQ(GeoPoint(p.route.GetSolution()[0]), GeoPoint(origin));
    EXPECT_EQ(GeoPoint(p.route.GetSolution()[1]), GeoPoint(destination));
  }

  const auto config = Config(Mode::Terrain);
  Planner p(&flat.map, config);

  /* clear: the search reaches the destination along the straight line */
  EXPECT_TRUE(p.Solve(origin, destination, config));
  const auto &s = p.route.GetSolution();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(GeoPoint(s[0]), GeoPoint(origin));
  EXPECT_EQ(s[0].altitude, 500);
  EXPECT_EQ(GeoPoint(s[1]), GeoPoint(destination));
  EXPECT_EQ(s[1].altitude, 2500);

  /* the same ends again, no airspaces: trivial, false at once */
  EXPECT_FALSE(p.Solve(origin, destination, config));
  EXPECT_EQ(p.route.GetSolution().size(), 2u);

  /* a changed altitude makes it run again */
  EXPECT_TRUE(p.Solve(origin, AGeoPoint(destination, 2400), config));

  /* a destination within 2 flat units: no search */
  const FlatProjection projection(origin);
  const GeoPoint near = projection.Unproject(projection.ProjectInteger(origin) + FlatGeoPoint(2, -1));
  EXPECT_FALSE(p.Solve(origin, AGeoPoint(near, 2500), config));
  ASSERT_EQ(p.route.GetSolution().size(), 2u);
  EXPECT_EQ(GeoPoint(p.route.GetSolution()[1]), near);

  /* too low for the straight glide and no climbing: no route */
  EXPECT_FALSE(p.Solve(origin, AGeoPoint(destination, 700), config));
  EXPECT_EQ(p.route.GetSolution().size(), 2u);

  /* after a reset the same ends are solved again */
  p.route.Reset();
  EXPECT_EQ(p.route.GetHeightMin(), -1);
  EXPECT_TRUE(p.Solve(origin, destination, config));
}

/* A ridge across the straight line: the route goes around it, its
   detour points snapped to multiples of 4; high enough, it goes over
   with the safety height. */
TEST(RoutePlanner, AroundAndOverARidge)
{
  const Raster ridge(ShortRidge);
  const auto config = Config(Mode::Terrain);
  const AGeoPoint origin(ridge.Pixel(150, 250), 500);

  {
    Planner p(&ridge.map, config);
    const AGeoPoint destination(ridge.Pixel(350, 250), 2200);
    ASSERT_TRUE(p.Solve(origin, destination, config));
    const auto &s = p.route.GetSolution();
    ASSERT_GT(s.size(), 2u);
    EXPECT_EQ(GeoPoint(s.front()), GeoPoint(origin));
    EXPECT_EQ(GeoPoint(s.back()), GeoPoint(destination));
    EXPECT_LT(MaxTerrainUnder(ridge.map, s), 2000);

    /* altitudes never fall towards the aircraft without climbing */
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
      EXPECT_LE(s[i].altitude, s[i + 1].altitude);

    const auto &hull = p.route.GetSearchHull();
    ASSERT_GT(hull.size(), 1u);
    const FlatGeoPoint o = p.route.GetProjection().ProjectInteger(origin);
    for (const auto &v : hull)
      if (!(v == o)) {
        EXPECT_EQ(v.x % 4, 0);
        EXPECT_EQ(v.y % 4, 0);
      }
  }

  {
    /* 3000 m: the glide line passes the ridge with 150 m to spare */
    Planner p(&ridge.map, config);
    const AGeoPoint destination(ridge.Pixel(350, 250), 3000);
    ASSERT_TRUE(p.Solve(origin, destination, config));
    EXPECT_EQ(p.route.GetSolution().size(), 2u);
    EXPECT_FALSE(p.route.Intersection(destination, origin).IsValid());
  }

  {
    /* a ridge too long to go around, and climbing allowed: the route
       climbs to cross it with the safety height */
    const Raster wide([](unsigned x, unsigned) { return x >= 250 && x < 260 ? 2000 : 200; });
    const auto climb = Config(Mode::Terrain, true);
    Planner p(&wide.map, climb);
    const AGeoPoint destination(wide.Pixel(350, 250), 2000);
    ASSERT_TRUE(p.Solve(origin, destination, climb));
    const auto &s = p.route.GetSolution();
    ASSERT_GT(s.size(), 2u);
    int highest = 0;
    for (const auto &v : s)
      highest = std::max(highest, int(v.altitude));
    EXPECT_GE(highest, 2000 + 150);
    EXPECT_EQ(GeoPoint(s.back()), GeoPoint(destination));
  }

  {
    /* the straight glide from 2200 m meets the ridge's western face */
    Planner p(&ridge.map, config);
    const GeoPoint hit = p.route.Intersection(AGeoPoint(ridge.Pixel(350, 250), 2200),
                                              AGeoPoint(ridge.Pixel(150, 250), 500));
    ASSERT_TRUE(hit.IsValid());
    const RasterLocation px = ridge.map.GetProjection().ProjectCoarseRound(hit);
    EXPECT_NEAR(px.x, 260, 2);
    EXPECT_NEAR(px.y, 250, 1);
  }

  {
    /* without terrain every link is clear */
    Planner p(nullptr, config);
    EXPECT_TRUE(p.Solve(origin, AGeoPoint(ridge.Pixel(350, 250), 2200), config));
    EXPECT_EQ(p.route.GetSolution().size(), 2u);
    EXPECT_FALSE(p.route.Intersection(AGeoPoint(ridge.Pixel(350, 250), 2200), origin).IsValid());
  }
}

/* A wall of airspace between the ends: the route passes around its
   hull; an airspace above the altitude band is not copied. */
TEST(RoutePlanner, AroundAnAirspace)
{
  const Raster flat(Flat);
  const auto config = Config(Mode::Airspace);
  const AGeoPoint origin(flat.Pixel(150, 250), 500);
  const AGeoPoint destination(flat.Pixel(350, 250), 2500);
  const std::vector<GeoPoint> wall = {
    flat.Pixel(245, 200), flat.Pixel(265, 200), flat.Pixel(265, 300), flat.Pixel(245, 300),
  };

  {
    Planner p(&flat.map, config);
    p.airspaces.Add(MakePolygon(wall, 0, 5000));
    p.airspaces.Optimise();
    ASSERT_TRUE(p.Solve(origin, destination, config));
    EXPECT_EQ(p.route.GetAirspaces().GetSize(), 1u);

    const auto &s = p.route.GetSolution();
    ASSERT_GT(s.size(), 2u);
    EXPECT_EQ(GeoPoint(s.front()), GeoPoint(origin));
    EXPECT_EQ(GeoPoint(s.back()), GeoPoint(destination));

    const auto &a = p.route.GetAirspaces().QueryAll().begin()->GetAirspace();
    const FlatProjection &projection = p.route.GetAirspaces().GetProjection();
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
      EXPECT_TRUE(a.Intersects(s[i], s[i + 1], projection).empty()) << i;

    /* the hull is cached in the airspace, pushed outwards */
    EXPECT_FALSE(a.GetClearance().empty());
    for (const auto &v : a.GetClearance())
      EXPECT_FALSE(a.Inside(v.GetLocation()));

    /* with airspaces the search always runs */
    EXPECT_TRUE(p.Solve(origin, destination, config));
  }

  {
    Planner p(&flat.map, config);
    p.airspaces.Add(MakePolygon(wall, 6000, 8000));
    p.airspaces.Optimise();
    ASSERT_TRUE(p.Solve(origin, destination, config));
    EXPECT_TRUE(p.route.GetAirspaces().IsEmpty());
    EXPECT_EQ(p.route.GetSolution().size(), 2u);
  }

  {
    /* an airspace holding the aircraft is not an obstacle */
    Planner p(&flat.map, config);
    p.airspaces.Add(MakePolygon({flat.Pixel(340, 240), flat.Pixel(360, 240),
                                 flat.Pixel(360, 260), flat.Pixel(340, 260)}, 0, 5000));
    p.airspaces.Optimise();
    ASSERT_TRUE(p.Solve(origin, destination, config));
    EXPECT_TRUE(p.route.GetAirspaces().IsEmpty());
  }

  {
    /* terrain mode ignores the airspace */
    const auto terrain_only = Config(Mode::Terrain);
    Planner p(&flat.map, terrain_only);
    p.airspaces.Add(MakePolygon(wall, 0, 5000));
    p.airspaces.Optimise();
    ASSERT_TRUE(p.Solve(origin, destination, terrain_only));
    EXPECT_EQ(p.route.GetSolution().size(), 2u);
  }
}

/* A field of many ridges: the search has no step limit, but ends. */
TEST(RoutePlanner, RidgeFieldEnds)
{
  const Raster field([](unsigned x, unsigned y) {
    /* ridges every 40 pixels, each with a gap at a different place */
    if (x % 40 < 4 && x > 60 && x < 460) {
      const unsigned gap = (x * 7) % 300 + 100;
      if (y < gap || y > gap + 20)
        return 1800;
    }
    return 100;
  });

  for (const bool climb : {false, true}) {
    const auto config = Config(Mode::Terrain, climb);
    Planner p(&field.map, config);
    const AGeoPoint origin(field.Pixel(40, 256), 400);
    const AGeoPoint destination(field.Pixel(480, 256), 3000);

    const auto start = std::chrono::steady_clock::now();
    const bool solved = p.Solve(origin, destination, config);
    const double ms = std::chrono::duration<double, std::milli>(
      std::chrono::steady_clock::now() - start).count();
    std::printf("ridge field (climb %d): %s in %.1f ms, %zu points\n", climb,
                solved ? "solved" : "no route", ms, p.route.GetSolution().size());
    EXPECT_LT(ms, 30000);

    const auto &s = p.route.GetSolution();
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(GeoPoint(s.front()), GeoPoint(origin));
    EXPECT_EQ(GeoPoint(s.back()), GeoPoint(destination));
    /* without climbing, a route passes through the gaps */
    if (solved && !climb) {
      EXPECT_LT(MaxTerrainUnder(field.map, s), 1800);
    }
  }
}

/* The solution polyline: a climb in place where the next point is
   lower, a climb point where the next point is not high enough for the
   glide, and the exact end locations. */
TEST(RoutePlanner, BuildPolyline)
{
  RoutePolars polars;
  InitPolars(polars, Config(Mode::Terrain, true));

  const GeoPoint centre = GeoPoint::FromDegrees(7.5, 46.5);
  const FlatProjection projection(centre);
  /* the ends lie between the flat plane's units */
  const AGeoPoint origin(GeoPoint::FromDegrees(7.50001, 46.50001), 500);
  const AGeoPoint destination(projection.Unproject({300, 0}) + GeoPoint::FromDegrees(0.00002, 0), 2000);
  const FlatGeoPoint o = projection.ProjectInteger(origin);
  const FlatGeoPoint d = projection.ProjectInteger(destination);
  ASSERT_EQ(d, FlatGeoPoint(300, 0));

  const RouteLink probe(AFlatGeoPoint(100, 0, 0), AFlatGeoPoint(0, 0, 0), projection);
  const int glide100 = int(polars.CalcGlideHeight(probe));

  const AFlatGeoPoint path[] = {
    AFlatGeoPoint(o, 500),
    /* 1500 m is ample for 100 units */
    AFlatGeoPoint(100, 0, 1500),
    /* lower: a climb in place at (200, 0) to 1500 first */
    AFlatGeoPoint(200, 0, 1200),
    /* higher, but by less than the glide: a climb point on the way */
    AFlatGeoPoint(d, 1200 + glide100 / 2),
  };
  const auto s = RoutePlanner::BuildPolyline(path, polars, projection, origin, destination);
  ASSERT_EQ(s.size(), 6u);

  EXPECT_EQ(GeoPoint(s[0]), GeoPoint(origin));
  EXPECT_EQ(s[0].altitude, 500);
  EXPECT_EQ(projection.ProjectInteger(s[1]), FlatGeoPoint(100, 0));
  EXPECT_EQ(projection.ProjectInteger(s[2]), FlatGeoPoint(200, 0));
  EXPECT_EQ(s[2].altitude, 1500);
  EXPECT_EQ(projection.ProjectInteger(s[3]), FlatGeoPoint(200, 0));
  EXPECT_EQ(s[3].altitude, 1200);
  /* half the glide's height: half-way from the lower point */
  EXPECT_NEAR(projection.ProjectDouble(s[4]).x, 250, 1.5);
  EXPECT_EQ(s[4].altitude, 1200 + glide100 / 2);
  EXPECT_EQ(GeoPoint(s[5]), GeoPoint(destination));
}
