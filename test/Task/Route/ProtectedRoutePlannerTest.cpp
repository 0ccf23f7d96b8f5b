#include "RouteTestUtil.hpp"
#include "Task/Route/ProtectedRoutePlanner.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "Foundation/IO/ZipArchive.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <shared_mutex>
#include <thread>

using namespace RouteTest;
using ReachMode = RoutePlannerConfig::ReachMode;
using Validity = ReachResult::Validity;

namespace {

const std::string map_file = ZEPLOR_SHARED_DATA_DIR "/terrain/cascades_map.zpm";

/** a long north-south ridge of 2500 m at x 300 … 309, y 100 … 411 */
int
LongRidge(unsigned x, unsigned y)
{
  return x >= 300 && x < 310 && y >= 100 && y < 412 ? 2500 : 200;
}

/** the terrain object with a fake raster in place of the map file's */
struct Terrain {
  FakeCodeStream stream;
  RasterTerrain terrain{ZipArchive(map_file.c_str())};

  explicit Terrain(HeightFunction f)
    :stream(SIZE, SIZE, 128, 128, std::move(f), "Zeplor 7 8 46 47") {
    TerrainTest::LoadOverview(terrain.GetMap(), stream, true);
  }

  GeoPoint Pixel(double x, double y) const {
    return TerrainTest::PixelCenter(terrain.GetMap(), x, y);
  }
};

struct Fixture {
  Terrain t{LongRidge};
  Airspaces airspaces;
  RoutePlannerGlue glue;
  ProtectedRoutePlanner planner{glue, airspaces};
  RoutePlannerConfig config = Config(RoutePlannerConfig::Mode::Terrain);

  /* the aircraft west of the ridge, too low to glide around its ends */
  const AGeoPoint aircraft{t.Pixel(250, 256), 1000};

  explicit Fixture(ReachMode mode = ReachMode::Turning) {
    config.reach_calc_mode = mode;
    planner.SetTerrain(&t.terrain);
    planner.SetPolars(Settings(), config, GlidePolar(1), GlidePolar(0), SpeedVector::Zero(), 0);
  }

  void SolveReach() {
    planner.SolveReach(aircraft, config, int(aircraft.altitude) + 500,
                       config.reach_calc_mode != ReachMode::Off);
  }
};

} // namespace

/* The landable screening: blocked behind the ridge, open in front of it;
   blocked exactly when the required altitude is above the best arrival;
   nothing is blocked without a planner or with the reach cleared. */
TEST(ReachIntersectionTest, Screening)
{
  Fixture f;
  ReachIntersectionTest test;

  const AGeoPoint behind(f.t.Pixel(330, 256), 500);
  const AGeoPoint open(f.t.Pixel(200, 256), 500);

  EXPECT_FALSE(test.Intersects(behind));

  test.SetRoute(&f.planner);
  /* no reach solved yet */
  EXPECT_FALSE(f.planner.FindPositiveArrival(behind).IsValid());
  EXPECT_FALSE(test.Intersects(behind));

  f.SolveReach();
  EXPECT_TRUE(f.planner.HasTerrainReach());
  EXPECT_EQ(f.planner.GetTerrainBase(), 200);
  EXPECT_TRUE(test.Intersects(behind));
  EXPECT_FALSE(test.Intersects(open));

  const ReachResult r = f.planner.FindPositiveArrival(open);
  ASSERT_TRUE(r.IsValid());
  ASSERT_EQ(r.terrain_valid, Validity::Valid);
  EXPECT_FALSE(test.Intersects(AGeoPoint(open, r.terrain)));
  EXPECT_TRUE(test.Intersects(AGeoPoint(open, r.terrain + 1)));

  f.planner.ClearReach();
  EXPECT_FALSE(f.planner.HasTerrainReach());
  EXPECT_FALSE(test.Intersects(behind));

  /* reach off: the fan is the aircraft alone, nothing is blocked */
  Fixture off(ReachMode::Off);
  off.SolveReach();
  test.SetRoute(&off.planner);
  EXPECT_FALSE(test.Intersects(behind));
  EXPECT_EQ(off.planner.FindPositiveArrival(behind).terrain_valid, Validity::Unreached);

  /* a reset clears the reach */
  f.SolveReach();
  test.SetRoute(&f.planner);
  EXPECT_TRUE(test.Intersects(behind));
  f.planner.Reset();
  EXPECT_FALSE(test.Intersects(behind));
}

/* The reachability codes of landables from a reach answer. */
TEST(ReachIntersectionTest, ReachabilityCodes)
{
  struct Case {
    int direct, terrain;
    Validity terrain_valid;
    ReachMode mode;
    unsigned code;
  };
  const Case cases[] = {
    {499, 0, Validity::Unreached, ReachMode::Turning, 1},
    {499, 600, Validity::Valid, ReachMode::Off, 1},
    {600, 0, Validity::Unreached, ReachMode::Off, 4},
    {600, 0, Validity::Unreached, ReachMode::Straight, 3},
    {600, 0, Validity::Unreached, ReachMode::Turning, 3},
    {600, 550, Validity::Valid, ReachMode::Straight, 4},
    {600, 500, Validity::Valid, ReachMode::Turning, 4},
    {600, 499, Validity::Valid, ReachMode::Turning, 3},
    {600, 600, Validity::Invalid, ReachMode::Turning, 3},
  };
  for (const auto &c : cases) {
    ReachResult r;
    r.valid = true;
    r.direct = c.direct;
    r.terrain = c.terrain;
    r.terrain_valid = c.terrain_valid;
    EXPECT_EQ(LandableReachability(r, 500, c.mode), c.code)
      << c.direct << " " << c.terrain << " " << unsigned(c.terrain_valid);
  }
}

/* The polars: the terrain reach uses exactly the route polars with
   reach_polar_mode 0, the safety polar with 1. */
TEST(ProtectedRoutePlanner, Polars)
{
  Fixture f;
  auto config = f.config;

  config.reach_polar_mode = RoutePlannerConfig::PolarMode::Task;
  f.planner.SetPolars(Settings(), config, GlidePolar(2), GlidePolar(0), SpeedVector::Zero(), 0);
  for (unsigned i = 0; i < 98; ++i) {
    EXPECT_EQ(f.glue.GetReachPolars().GetEntry(i).gradient,
              f.glue.GetRoutePolars().GetEntry(i).gradient);
    EXPECT_EQ(f.glue.GetReachPolars().GetEntry(i).valid,
              f.glue.GetRoutePolars().GetEntry(i).valid);
  }

  config.reach_polar_mode = RoutePlannerConfig::PolarMode::Safety;
  f.planner.SetPolars(Settings(), config, GlidePolar(2), GlidePolar(0), SpeedVector::Zero(), 500);
  /* mc 0 glides flatter than mc 2 */
  EXPECT_LT(f.glue.GetReachPolars().GetEntry(0).gradient,
            f.glue.GetRoutePolars().GetEntry(0).gradient);
  EXPECT_EQ(f.glue.GetReachPolars().GetClimbPenalty(), 0);
  EXPECT_EQ(f.glue.GetWorkingPolars().GetWorkingFloor(), 350);
  EXPECT_EQ(f.glue.GetRoutePolars().GetWorkingFloor(), 0);
}

/* Route solves through the protected planner: around the ridge's end,
   at most 64 points handed out; the straight glide's first terrain. */
TEST(ProtectedRoutePlanner, Solve)
{
  Fixture f;
  const AGeoPoint goal(f.t.Pixel(340, 420), 600);
  const AGeoPoint aircraft(f.t.Pixel(270, 400), 2300);
  EXPECT_TRUE(f.planner.Solve(goal, aircraft, f.config, INT_MAX));
  const auto s = f.planner.GetSolution();
  ASSERT_GE(s.size(), 2u);
  EXPECT_LE(s.size(), ProtectedRoutePlanner::MAX_SOLUTION);
  EXPECT_EQ(GeoPoint(s.front()), GeoPoint(goal));
  EXPECT_EQ(GeoPoint(s.back()), GeoPoint(aircraft));

  const GeoPoint hit = f.planner.Intersection(AGeoPoint(f.t.Pixel(250, 256), 1800),
                                              AGeoPoint(f.t.Pixel(350, 256), 0));
  ASSERT_TRUE(hit.IsValid());
  EXPECT_NEAR(f.t.terrain.GetMap().GetProjection().ProjectCoarseRound(hit).x, 300, 3);

  f.planner.SetTerrain(nullptr);
  EXPECT_FALSE(f.planner.Intersection(AGeoPoint(f.t.Pixel(250, 256), 1800),
                                      AGeoPoint(f.t.Pixel(350, 256), 0)).IsValid());
}

/* The task manager's update (a stand-in: its exclusive lock around the
   reach test) runs while the calculation thread solves reach and routes,
   readers query arrivals and tile updates take the terrain's lock: no
   deadlock, and the answers stay the same. */
TEST(ProtectedRoutePlanner, LockInterplay)
{
  Fixture f;
  ReachIntersectionTest test;
  test.SetRoute(&f.planner);
  f.SolveReach();

  std::shared_mutex task_manager;
  const AGeoPoint behind(f.t.Pixel(330, 256), 500);
  const AGeoPoint open(f.t.Pixel(200, 256), 500);

  std::atomic<bool> done{false};
  std::atomic<unsigned> updates{0}, wrong{0};

  std::thread calculation([&] {
    for (unsigned i = 0; i < 40; ++i) {
      f.SolveReach();
      f.planner.Solve(AGeoPoint(f.t.Pixel(330, 256), 600),
                      AGeoPoint(f.aircraft, f.aircraft.altitude + i), f.config, INT_MAX);
      /* the task manager's update with the abort screening */
      const std::unique_lock lock{task_manager};
      if (!test.Intersects(behind) || test.Intersects(open))
        ++wrong;
      ++updates;
    }
    done = true;
  });

  std::thread task_update([&] {
    while (!done) {
      const std::unique_lock lock{task_manager};
      if (!test.Intersects(behind) || test.Intersects(open))
        ++wrong;
    }
  });

  std::thread reader([&] {
    while (!done) {
      /* a map reader under the task manager's shared lock */
      const std::shared_lock lock{task_manager};
      const ReachResult r = f.planner.FindPositiveArrival(open);
      if (!r.IsValid() || r.terrain_valid != Validity::Valid)
        ++wrong;
      f.planner.GetTerrainBase();
    }
  });

  std::thread tiles([&] {
    while (!done) {
      const std::unique_lock lock{f.t.terrain.GetMutex()};
      std::this_thread::yield();
    }
  });

  calculation.join();
  task_update.join();
  reader.join();
  tiles.join();

  EXPECT_EQ(updates, 40u);
  EXPECT_EQ(wrong, 0u);
}
