#include "Task/Route/RoutePolars.hpp"
#include "Task/Route/RoutePlanner.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "TaskGlide/GlideSettings.hpp"
#include "TaskGlide/SpeedVector.hpp"
#include "Foundation/Geo/FlatProjection.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

const FlatProjection PROJECTION(GeoPoint::FromDegrees(7.5, 46.5));

RoutePlannerConfig
Config(bool allow_climb = true, bool use_ceiling = false)
{
  RoutePlannerConfig c;
  c.SetDefaults();
  c.mode = RoutePlannerConfig::Mode::Terrain;
  c.allow_climb = allow_climb;
  c.use_ceiling = use_ceiling;
  return c;
}

RoutePolars
Polars(double mc, const RoutePlannerConfig &config, int cruise_altitude = 2000,
       SpeedVector wind = SpeedVector::Zero())
{
  GlideSettings settings;
  settings.SetDefaults();
  RoutePolars polars;
  polars.SetConfig(config, cruise_altitude, INT_MAX);
  polars.Initialise(settings, GlidePolar(mc), wind, 0);
  return polars;
}

RouteLink
Link(FlatGeoPoint first, int first_alt, FlatGeoPoint second, int second_alt)
{
  return RouteLink(AFlatGeoPoint(first, first_alt), AFlatGeoPoint(second, second_alt),
                   PROJECTION);
}

} // namespace

/* The direction of travel runs from the second point to the first:
   east is 0, north 12, and just south of east wraps to 48. */
TEST(RouteLink, PolarIndexLengthAndShortness)
{
  struct Case {
    int dx, dy;
    unsigned index;
  };
  const Case cases[] = {
    {100, 0, 0}, {0, 100, 12}, {-100, 0, 25}, {0, -100, 37},
    {100, 100, 6}, {100, -7, 48}, {100, 7, 1},
  };
  for (const auto &c : cases) {
    const RouteLink l = Link({c.dx, c.dy}, 0, {0, 0}, 100);
    EXPECT_EQ(l.polar_index, c.index) << c.dx << "," << c.dy;
  }

  const RouteLink l = Link({30, 40}, 0, {0, 0}, 0);
  EXPECT_NEAR(l.d, 50 * PROJECTION.GetApproximateScale(), 1e-6);
  EXPECT_NEAR(l.inv_d * l.d, 1, 1e-12);

  const RouteLink zero = Link({5, 5}, 0, {5, 5}, 100);
  EXPECT_EQ(zero.d, 0);
  EXPECT_EQ(zero.inv_d, 0);
  EXPECT_EQ(zero.polar_index, 0u);

  EXPECT_TRUE(Link({0, 0}, 0, {2, -2}, 0).IsShort());
  EXPECT_FALSE(Link({0, 0}, 0, {3, 0}, 0).IsShort());
  EXPECT_FALSE(Link({0, 0}, 0, {0, -3}, 0).IsShort());
}

/* The hashes wrap in unsigned arithmetic: points far from the centre
   (where the signed products would overflow) hash without undefined
   behaviour, and to the same values as the formula taken modulo 2^32. */
TEST(RouteLink, HashesWrapWithoutOverflow)
{
  const auto reference = [](int64_t fx, int64_t fy, int64_t sx, int64_t sy) {
    const uint64_t m = uint64_t(1) << 32;
    const uint64_t a = (uint64_t(fx) * 104729u + uint64_t(fy)) % m;
    const uint64_t b = (uint64_t(sx) * 104729u + uint64_t(sy)) % m;
    return uint32_t((a * 27644437u + b) % m);
  };

  const FlatGeoPoint points[] = {
    {0, 0}, {1, -1}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX},
    {-100000, 250000}, {20507, -20507},
  };
  for (const auto &f : points)
    for (const auto &s : points) {
      const RouteLinkBase l(AFlatGeoPoint(f, 0), AFlatGeoPoint(s, 0));
      EXPECT_EQ(RouteLinkBase::Hash(l), reference(f.x, f.y, s.x, s.y));
    }

  EXPECT_EQ(RoutePlanner::RoutePointHasher::Hash({INT32_MAX, 5}),
            uint32_t(uint64_t(uint32_t(INT32_MAX)) * 104729u + 5));
  EXPECT_EQ(RoutePlanner::RoutePointHasher::Hash({-1, 0}), uint32_t(0u - 104729u));

  /* the identity is the pair of places: the altitudes do not count */
  const RouteLinkBase a(AFlatGeoPoint(1, 2, 100), AFlatGeoPoint(3, 4, 500));
  const RouteLinkBase b(AFlatGeoPoint(1, 2, 300), AFlatGeoPoint(3, 4, 900));
  EXPECT_EQ(a, b);
  EXPECT_EQ(RouteLinkBase::Hash(a), RouteLinkBase::Hash(b));
  EXPECT_FALSE(a == RouteLinkBase(AFlatGeoPoint(3, 4, 0), AFlatGeoPoint(1, 2, 0)));
}

/* The table of 49 direction vectors of length 128. */
TEST(RoutePolars, DirectionTable)
{
  const auto &t = RoutePolars::GetDirections();
  EXPECT_EQ(t[0], FlatGeoPoint(128, 0));
  EXPECT_EQ(t[1], FlatGeoPoint(126, 16));
  EXPECT_EQ(t[2], FlatGeoPoint(123, 32));
  EXPECT_EQ(t[48], FlatGeoPoint(126, -16));
  EXPECT_EQ(t[12].x, 4);
  EXPECT_EQ(t[12].y, 127);
}

/* The polar from the MacCready solver: symmetric in still air, steeper
   into the wind; the climb penalty and the climb entries need mc > 0. */
TEST(RoutePolars, Initialise)
{
  const RoutePolars still = Polars(1, Config());
  const GlidePolar polar(1);
  for (unsigned i = 0; i < 49; ++i) {
    const auto &g = still.GetEntry(i);
    ASSERT_TRUE(g.valid) << i;
    EXPECT_NEAR(g.gradient, still.GetEntry(0).gradient, 1e-9);
    EXPECT_NEAR(g.inv_gradient * g.gradient, 1, 1e-9);
    EXPECT_NEAR(g.time, 1 / polar.GetVBestLD(), 1e-6);
    EXPECT_TRUE(still.GetEntry(49 + i).valid) << i;
    /* cruise-climb is slower than the glide */
    EXPECT_GT(still.GetEntry(49 + i).time, g.time);
  }
  EXPECT_NEAR(still.GetEntry(0).gradient, 1 / polar.GetBestLD(), 1e-4);
  EXPECT_DOUBLE_EQ(still.GetClimbPenalty(), 5.);

  /* wind from the north at 10 m/s: flying north (12) is steeper than
     flying south (37) */
  const RoutePolars windy = Polars(1, Config(), 2000, SpeedVector(Angle::Zero(), 10));
  EXPECT_GT(windy.GetEntry(12).gradient, still.GetEntry(12).gradient);
  EXPECT_LT(windy.GetEntry(37).gradient, still.GetEntry(37).gradient);

  const RoutePolars zero = Polars(0, Config());
  EXPECT_EQ(zero.GetClimbPenalty(), 0);
  EXPECT_TRUE(zero.GetEntry(0).valid);
}

/* Achievability and flight times of links, with and without climbing. */
TEST(RoutePolars, CalcTimeAndIsAchievable)
{
  const RoutePlannerConfig climb = Config(true);
  const RoutePlannerConfig no_climb = Config(false);
  const RoutePolars p1 = Polars(1, climb);
  const RoutePolars p1_no_climb = Polars(1, no_climb);
  const RoutePolars p0 = Polars(0, climb);

  /* 100 units east, about 11.1 km: the glide loses about 250 m */
  const RouteLink probe = Link({100, 0}, 0, {0, 0}, 0);
  const double glide = p1.CalcGlideHeight(probe);
  ASSERT_GT(glide, 150);
  ASSERT_LT(glide, 400);
  const int enough = int(glide) + 1;
  const double d = probe.d;

  struct Case {
    const char *what;
    const RoutePolars &polars;
    int first_alt, second_alt;
    bool achievable;
    /* expected time, -1 unusable, -2 just positive */
    int time;
  };
  const Case cases[] = {
    {"glide, height to spare", p1, 500, 500 + enough + 100, true, -2},
    {"glide without climbing", p1_no_climb, 500, 500 + enough, true, -2},
    {"too low, no climbing", p1_no_climb, 500, 500 + enough / 2, false, -2},
    {"too low, cruise-climb", p1, 500, 500 + enough / 2, true, -2},
    {"level link, climbing", p1, 500, 500, true, -2},
    {"climbing link (lower second), mc 1", p1, 800, 500, true, -2},
    /* no climb penalty at mc 0: climbing is worth nothing */
    {"climbing link, mc 0", p0, 800, 500, false, -1},
    {"glide, mc 0", p0, 500, 500 + enough, true, -2},
    {"above cruise, no climbing", p1_no_climb, 1900, 2100 + enough, false, -2},
  };
  for (const auto &c : cases) {
    const RouteLink l = Link({100, 0}, c.first_alt, {0, 0}, c.second_alt);
    EXPECT_EQ(c.polars.IsAchievable(l, true), c.achievable) << c.what;
    const int t = c.polars.CalcTime(l);
    if (c.time == -1)
      EXPECT_EQ(t, -1) << c.what;
    else
      EXPECT_GT(t, 0) << c.what;
  }

  /* a full glide takes d × time per metre */
  const RouteLink full = Link({100, 0}, 500, {0, 0}, 500 + enough);
  EXPECT_EQ(p1.CalcTime(full), int(p1.GetEntry(0).time * d));

  /* cruise-climb all the way */
  const RouteLink level = Link({100, 0}, 500, {0, 0}, 500);
  EXPECT_EQ(p1.CalcTime(level), int(p1.GetEntry(49).time * d));

  /* half glide, half cruise-climb */
  const RouteLink half = Link({100, 0}, 500, {0, 0}, 500 + int(glide / 2));
  const double c = int(glide / 2) / glide;
  EXPECT_NEAR(p1.CalcTime(half),
              (c * p1.GetEntry(0).time + (1 - c) * p1.GetEntry(49).time) * d, 1);

  /* above the cruise altitude the extra height is paid by the climb
     penalty (5 s per metre at mc 1) */
  const RoutePolars p1_high = Polars(1, climb, 5000);
  const RouteLink high = Link({100, 0}, 1900, {0, 0}, 1900 + enough);
  EXPECT_NEAR(p1.CalcTime(high) - p1_high.CalcTime(high), (1900 + enough - 2000) * 5, 2);
  /* both ends above: the whole height difference */
  const RouteLink both = Link({100, 0}, 2100, {0, 0}, 2100 + enough);
  EXPECT_NEAR(p1.CalcTime(both) - p1_high.CalcTime(both), enough * 5, 2);
}

/* The ceiling: the largest integer without use_ceiling; with it, never
   below the cruise altitude; links above it are not achievable when
   climbing is not possible. */
TEST(RoutePolars, Ceiling)
{
  RoutePolars p = Polars(1, Config(false, false));
  p.SetConfig(Config(false, false), 2000, 2500);
  EXPECT_EQ(p.GetCeiling(), INT_MAX);

  p.SetConfig(Config(false, true), 2000, 2500);
  EXPECT_EQ(p.GetCeiling(), 2500);
  p.SetConfig(Config(false, true), 2000, 1500);
  EXPECT_EQ(p.GetCeiling(), 2000);

  const RouteLink l = Link({10, 0}, 1950, {0, 0}, 2000);
  p.SetConfig(Config(false, true), 2000, 2000);
  EXPECT_TRUE(p.IsAchievable(l, true));
  p.SetConfig(Config(false, true), 2100, 1000);
  EXPECT_TRUE(p.IsAchievable(l, true));
  const RouteLink above = Link({10, 0}, 2050, {0, 0}, 2150);
  EXPECT_FALSE(p.IsAchievable(above, true));
  /* climbing makes any link achievable */
  p.SetConfig(Config(true, true), 2100, 1000);
  EXPECT_TRUE(p.IsAchievable(above, true));
}

/* Detours turn a link by a small angle: 45° for the shortest links
   (first table entry), less for longer ones; the end is snapped to
   multiples of 4 and gets the altitude of the glide. */
TEST(RoutePolars, NeighbourLink)
{
  const RoutePolars p = Polars(1, Config(false));

  struct Case {
    FlatGeoPoint first, second;
    int side;
    FlatGeoPoint expected;
  };
  const Case cases[] = {
    /* 1 unit long: cosine 256, sine 256 */
    {{3, 3}, {4, 3}, 1, {4, 4}},
    {{3, 3}, {4, 3}, -1, {4, 0}},
    /* 2 units: cosine 222, sine 128 */
    {{8, 8}, {8, 10}, 1, {4, 8}},
    /* long: cosine 254, sine 28 */
    {{0, 0}, {1000, 0}, 1, {992, 108}},
    {{0, 0}, {1000, 0}, -1, {992, -112}},
    {{0, 0}, {0, -1000}, 1, {108, -996}},
  };
  for (const auto &c : cases) {
    const RouteLink l = Link(c.first, 500, c.second, 600);
    const RouteLink n = p.NeighbourLink(l, c.side, PROJECTION);
    EXPECT_EQ(FlatGeoPoint(n.first), c.first);
    EXPECT_EQ(FlatGeoPoint(n.second), c.expected) << c.second.x << "," << c.second.y
                                                  << " side " << c.side;
    EXPECT_EQ(n.second.x % 4, 0);
    EXPECT_EQ(n.second.altitude, 500 + int(std::ceil(p.CalcGlideHeight(n))));
  }

  /* with climbing the altitude is capped at the cruise altitude, but
     never below the first point's */
  RoutePolars climb = Polars(1, Config(true), 520);
  const RouteLink n = climb.NeighbourLink(Link({0, 0}, 500, {1000, 0}, 600), 1, PROJECTION);
  EXPECT_EQ(n.second.altitude, 520);
  climb.SetConfig(Config(true), 400, INT_MAX);
  EXPECT_EQ(climb.NeighbourLink(Link({0, 0}, 500, {1000, 0}, 600), 1, PROJECTION)
            .second.altitude, 500);
}
