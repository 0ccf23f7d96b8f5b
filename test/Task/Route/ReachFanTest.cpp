#include "RouteTestUtil.hpp"
#include "Task/Route/ReachFan.hpp"

#include <gtest/gtest.h>

#include <cstdio>

using namespace RouteTest;
using ReachMode = RoutePlannerConfig::ReachMode;
using Validity = ReachResult::Validity;

namespace {

RoutePolars
ReachPolars(ReachMode mode, double mc = 1)
{
  auto config = Config(RoutePlannerConfig::Mode::Terrain);
  config.reach_calc_mode = mode;
  RoutePolars polars;
  InitPolars(polars, config, mc);
  return polars;
}

/** a long north-south ridge of 2500 m at x 300 … 309, y 100 … 411 */
int
LongRidge(unsigned x, unsigned y)
{
  return x >= 300 && x < 310 && y >= 100 && y < 412 ? 2500 : 200;
}

unsigned
CountVertices(const FlatTriangleFanTree &fan)
{
  unsigned n = unsigned(fan.GetVertices().size());
  for (const auto &c : fan.children)
    n += CountVertices(c);
  return n;
}

unsigned
MaxDepth(const FlatTriangleFanTree &fan)
{
  unsigned d = fan.depth;
  for (const auto &c : fan.children)
    d = std::max(d, MaxDepth(c));
  return d;
}

} // namespace

/* Too low above the terrain (or above the working floor): one point,
   false, and arrivals fall back to the direct glide. */
TEST(ReachFan, TooLow)
{
  const Raster flat(Flat);
  const RoutePolars polars = ReachPolars(ReachMode::Turning);
  ReachFan fan;

  for (const double altitude : {200., 349., 350.}) {
    EXPECT_FALSE(fan.Solve(AGeoPoint(flat.Pixel(256, 256), altitude), polars, &flat.map))
      << altitude;
    EXPECT_EQ(fan.GetRoot().GetVertices().size(), 1u);
    EXPECT_EQ(fan.GetTerrainBase(), 200);

    const ReachResult r = fan.FindPositiveArrival(AGeoPoint(flat.Pixel(260, 256), 0), polars);
    EXPECT_TRUE(r.IsValid());
    EXPECT_EQ(r.terrain_valid, Validity::Unreached);
    EXPECT_EQ(r.terrain, 0);
    EXPECT_LT(r.direct, int(altitude));
  }

  /* just above: a fan */
  EXPECT_TRUE(fan.Solve(AGeoPoint(flat.Pixel(256, 256), 460), polars, &flat.map));
  EXPECT_GT(fan.GetRoot().GetVertices().size(), 1u);

  /* without terrain the floor is the safety height + 100 m */
  EXPECT_FALSE(fan.Solve(AGeoPoint(flat.Pixel(256, 256), 249), polars, nullptr));
  EXPECT_EQ(fan.GetTerrainBase(), 0);
  EXPECT_TRUE(fan.Solve(AGeoPoint(flat.Pixel(256, 256), 250), polars, nullptr));

  /* not solving: the origin alone */
  EXPECT_TRUE(fan.Solve(AGeoPoint(flat.Pixel(256, 256), 2000), polars, &flat.map, false));
  EXPECT_EQ(fan.GetRoot().GetVertices().size(), 1u);

  /* a reset fan answers nothing */
  fan.Reset();
  EXPECT_FALSE(fan.FindPositiveArrival(AGeoPoint(flat.Pixel(260, 256), 0), polars).IsValid());
}

/* Flat terrain far below: a round fan of the glide range in 49
   directions, no sub-fans; arrival heights inside it. */
TEST(ReachFan, FlatTerrain)
{
  const Raster flat(Flat);
  const RoutePolars polars = ReachPolars(ReachMode::Turning);
  ReachFan fan;
  const AGeoPoint aircraft(flat.Pixel(256, 256), 1000);
  ASSERT_TRUE(fan.Solve(aircraft, polars, &flat.map));

  const auto &root = fan.GetRoot();
  EXPECT_TRUE(root.children.empty());
  EXPECT_GE(root.GetVertices().size(), 40u);
  EXPECT_LE(root.GetVertices().size(), 50u);
  EXPECT_EQ(fan.GetTerrainBase(), 200);

  /* the glide range to the safety height above the terrain */
  const double range = (1000 - 150 - 200) / polars.GetEntry(0).gradient;
  const FlatProjection &projection = fan.GetProjection();
  for (std::size_t i = 1; i < root.GetVertices().size(); ++i) {
    const GeoPoint v = projection.Unproject(root.GetVertices()[i]);
    EXPECT_NEAR(v.Distance(aircraft), range, 0.05 * range) << i;
  }

  const GeoPoint inside = flat.Pixel(256 + 20, 256);
  const ReachResult r = fan.FindPositiveArrival(AGeoPoint(inside, 300), polars);
  ASSERT_TRUE(r.IsValid());
  EXPECT_EQ(r.terrain_valid, Validity::Valid);
  EXPECT_EQ(r.terrain, r.direct);
  EXPECT_NEAR(r.direct, 1000 - inside.Distance(aircraft) * polars.GetEntry(0).gradient, 2);

  /* outside every fan: unreachable, terrain = altitude - 1 */
  const ReachResult far = fan.FindPositiveArrival(AGeoPoint(flat.Pixel(500, 256), 10), polars);
  ASSERT_GT(far.direct, 10);
  EXPECT_EQ(far.terrain_valid, Validity::Invalid);
  EXPECT_EQ(far.terrain, 9);

  /* below the direct glide's arrival: terrain = direct */
  const ReachResult low = fan.FindPositiveArrival(AGeoPoint(flat.Pixel(500, 256), far.direct + 1), polars);
  EXPECT_EQ(low.terrain_valid, Validity::Invalid);
  EXPECT_EQ(low.terrain, low.direct);

  /* above the aircraft: terrain = direct */
  const ReachResult high = fan.FindPositiveArrival(AGeoPoint(inside, 1200), polars);
  EXPECT_EQ(high.terrain_valid, Validity::Invalid);
  EXPECT_EQ(high.terrain, high.direct);
}

/* A ridge: the straight fan stops at it and shows the shadow behind
   it; the turning reach adds sub-fans around its ends (none in
   straight mode), with at most 4 levels. */
TEST(ReachFan, ShadowAndSubFans)
{
  const Raster ridge(LongRidge);
  const AGeoPoint aircraft(ridge.Pixel(250, 256), 1800);
  const GeoPoint behind = ridge.Pixel(330, 256);
  const GeoPoint open = ridge.Pixel(200, 256);

  const RoutePolars straight = ReachPolars(ReachMode::Straight);
  ReachFan fan;
  ASSERT_TRUE(fan.Solve(aircraft, straight, &ridge.map));
  EXPECT_TRUE(fan.GetRoot().children.empty());
  /* the shadow: the direct glide clears 200 m terrain, but not around the ridge */
  const ReachResult b = fan.FindPositiveArrival(AGeoPoint(behind, 350), straight);
  EXPECT_GT(b.direct, 350);
  EXPECT_EQ(b.terrain_valid, Validity::Invalid);
  const ReachResult o = fan.FindPositiveArrival(AGeoPoint(open, 350), straight);
  EXPECT_EQ(o.terrain_valid, Validity::Valid);
  EXPECT_EQ(o.terrain, o.direct);

  /* the ray east ends at the ridge's western face */
  const FlatProjection &projection = fan.GetProjection();
  const FlatGeoPoint east = straight.ReachIntercept(0, AFlatGeoPoint(projection.ProjectInteger(aircraft), 1800),
                                                    &ridge.map, projection);
  const RasterLocation px = ridge.map.GetProjection().ProjectCoarseRound(projection.Unproject(east));
  EXPECT_NEAR(px.x, 300, 3);

  const RoutePolars turning = ReachPolars(ReachMode::Turning);
  ASSERT_TRUE(fan.Solve(aircraft, turning, &ridge.map));
  const auto &root = fan.GetRoot();
  EXPECT_FALSE(root.children.empty());
  EXPECT_LE(MaxDepth(root), 4u);
  for (const auto &c : root.children) {
    EXPECT_EQ(c.depth, 1);
    /* origin and at most 9 directions */
    EXPECT_LE(c.GetVertices().size(), 10u);
    EXPECT_GE(c.GetVertices().size(), 4u);
    EXPECT_LT(c.GetHeight(), 1800);
  }
  /* arrival via a sub-fan is below the direct glide there */
  const ReachResult t = fan.FindPositiveArrival(AGeoPoint(open, 350), turning);
  EXPECT_EQ(t.terrain, t.direct);
}

/* Directions wrap: -3 is 46, 49 + 2 is 2. */
TEST(ReachFan, DirectionsWrap)
{
  const Raster flat(Flat);
  const RoutePolars polars = ReachPolars(ReachMode::Turning);
  const FlatProjection projection(flat.Pixel(256, 256));
  const AFlatGeoPoint origin(projection.ProjectInteger(flat.Pixel(256, 256)), 1500);
  EXPECT_EQ(polars.ReachIntercept(-3, origin, &flat.map, projection),
            polars.ReachIntercept(46, origin, &flat.map, projection));
  EXPECT_EQ(polars.ReachIntercept(51, origin, &flat.map, projection),
            polars.ReachIntercept(2, origin, &flat.map, projection));
  EXPECT_NE(polars.ReachIntercept(2, origin, &flat.map, projection),
            polars.ReachIntercept(46, origin, &flat.map, projection));
}

/* Rough terrain with many obstacles: the refinement stops at the limits
   of 300 sub-fans and 2000 vertices (a sub-fan at most beyond them). */
TEST(ReachFan, Limits)
{
  const Raster rough([](unsigned x, unsigned y) {
    /* pillars on a grid */
    return (x % 16 < 3 && y % 16 < 3) ? 3000 : 100;
  });
  const RoutePolars polars = ReachPolars(ReachMode::Turning);
  ReachFan fan;
  ASSERT_TRUE(fan.Solve(AGeoPoint(rough.Pixel(264, 264), 2500), polars, &rough.map));

  const auto &root = fan.GetRoot();
  EXPECT_FALSE(root.children.empty());
  std::printf("rough terrain: %u sub-fans, %u vertices, depth %u\n",
              root.CountFans() - 1, CountVertices(root), MaxDepth(root));
  /* the refinement stopped at a limit, not for want of gaps */
  EXPECT_TRUE(root.CountFans() - 1 > FlatTriangleFanTree::REACH_MAX_FANS ||
              CountVertices(root) > FlatTriangleFanTree::REACH_MAX_VERTICES);
  EXPECT_LE(root.CountFans() - 1, FlatTriangleFanTree::REACH_MAX_FANS + 1);
  EXPECT_LE(CountVertices(root), FlatTriangleFanTree::REACH_MAX_VERTICES + 10);
  EXPECT_LE(MaxDepth(root), 4u);

  /* bounding boxes hold every sub-fan */
  for (const auto &c : root.children) {
    EXPECT_TRUE(root.bounds_children.IsInside(c.bounds_children.lower_left));
    EXPECT_TRUE(root.bounds_children.IsInside(c.bounds_children.upper_right));
  }

  struct Counter final : FlatTriangleFanVisitor {
    unsigned n = 0;
    void VisitFan(std::span<const FlatGeoPoint> points) override {
      EXPECT_FALSE(points.empty());
      ++n;
    }
  } counter;
  fan.AcceptInOrder(counter);
  EXPECT_EQ(counter.n, root.CountFans());
}
