#include "Toolkit/Canvas/ShapeGeometry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using Points = std::vector<FloatPoint2D>;
using Indices = std::vector<uint16_t>;

Indices
ToVector(std::span<const uint16_t> s)
{
  return {s.begin(), s.end()};
}

/** Twice the signed area of a triangle. */
double
TwiceArea(FloatPoint2D a, FloatPoint2D b, FloatPoint2D c)
{
  return (double(b.x) - a.x) * (double(c.y) - a.y) -
    (double(b.y) - a.y) * (double(c.x) - a.x);
}

double
TwicePolygonArea(const Points &p)
{
  double sum = 0;
  for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
    sum += double(p[j].x) * p[i].y - double(p[j].y) * p[i].x;
  return std::abs(sum);
}

using Triangle = std::array<uint16_t, 3>;

Triangle
Sorted(uint16_t a, uint16_t b, uint16_t c)
{
  Triangle t{a, b, c};
  std::sort(t.begin(), t.end());
  return t;
}

/** The non-degenerate triangles a strip draws, each sorted, sorted. */
std::vector<Triangle>
StripTriangles(const Indices &strip)
{
  std::vector<Triangle> result;
  for (std::size_t i = 2; i < strip.size(); ++i) {
    const auto a = strip[i - 2], b = strip[i - 1], c = strip[i];
    if (a != b && b != c && a != c)
      result.push_back(Sorted(a, b, c));
  }
  std::sort(result.begin(), result.end());
  return result;
}

std::vector<Triangle>
ListTriangles(const Indices &triangles)
{
  std::vector<Triangle> result;
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3)
    result.push_back(Sorted(triangles[i], triangles[i + 1], triangles[i + 2]));
  std::sort(result.begin(), result.end());
  return result;
}

/** A simple, star-shaped polygon with many reflex corners. */
Points
RandomStar(std::mt19937 &rng, unsigned n)
{
  std::uniform_real_distribution<double> radius(20, 100);
  Points p;
  for (unsigned i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    const double r = radius(rng);
    p.push_back({float(std::round(r * std::cos(a))),
                 float(std::round(r * std::sin(a)))});
  }
  return p;
}

} // namespace

TEST(ShapeGeometryTest, LineThinning)
{
  struct Case {
    const char *name;
    Points points;
    float threshold;
    Indices expected;
  };

  Points close, spaced, tail;
  for (int i = 0; i < 10; ++i) {
    close.push_back({i * 0.1f, 0});
    spaced.push_back({i * 2.f, 0});
    tail.push_back({float(i), 0});
  }
  tail.push_back({9.5f, 0});

  const Case cases[] = {
    {"ten close points keep the ends", close, 1, {2, 0, 9}},
    {"spaced points all stay", spaced, 1, {10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    /* x = 9 is far enough from x = 8 but too close to the end */
    {"kept points near the end go", tail, 1,
     {10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 10}},
    /* Manhattan, not Euclidean: 0.6 + 0.6 reaches 1 */
    {"distance is Manhattan", {{0, 0}, {0.6f, 0.6f}, {5, 5}}, 1, {3, 0, 1, 2}},
  };

  for (const auto &c : cases) {
    const uint16_t parts[] = {uint16_t(c.points.size())};
    ShapeGeometry shape(ShapeGeometry::Kind::LINE, parts, c.points);
    EXPECT_EQ(ToVector(shape.GetIndices(0, c.threshold)), c.expected)
      << c.name;
  }
}

TEST(ShapeGeometryTest, LinePartsCarryGlobalIndices)
{
  /* three parts: three points, one lone point, four points */
  const Points points{{0, 0}, {5, 0}, {10, 0},
                      {50, 50},
                      {20, 0}, {20, 0.1f}, {20, 5}, {20, 10}};
  const uint16_t parts[] = {3, 1, 4};
  ShapeGeometry shape(ShapeGeometry::Kind::LINE, parts, points);

  /* counts 3, 0, 3; then 0 1 2 | 4 6 7 */
  EXPECT_EQ(ToVector(shape.GetIndices(1, 1)),
            (Indices{3, 0, 3, 0, 1, 2, 4, 6, 7}));
}

TEST(ShapeGeometryTest, NothingToBuild)
{
  const Points two{{0, 0}, {10, 10}};
  const uint16_t two_parts[] = {2};
  ShapeGeometry line2(ShapeGeometry::Kind::LINE, two_parts, two);
  EXPECT_TRUE(line2.GetIndices(0, 1).empty());
  /* nothing was stored: asked again, it still tries and still fails */
  EXPECT_TRUE(line2.GetIndices(0, 1).empty());

  const Points three{{0, 0}, {10, 10}, {20, 0}};
  const uint16_t wrong_sizes[] = {2, 2};
  ShapeGeometry mismatch(ShapeGeometry::Kind::AREA, wrong_sizes, three);
  EXPECT_TRUE(mismatch.GetIndices(0, 1).empty());

  const uint16_t three_parts[] = {3};
  ShapeGeometry area(ShapeGeometry::Kind::AREA, three_parts, three);
  EXPECT_TRUE(area.GetIndices(4, 1).empty());
  EXPECT_FALSE(area.GetIndices(3, 1).empty());

  std::vector<uint16_t> many(33, 1);
  Points points(33, FloatPoint2D{1, 1});
  ShapeGeometry too_many(ShapeGeometry::Kind::LINE, many, points);
  EXPECT_TRUE(too_many.GetIndices(0, 1).empty());
}

TEST(ShapeGeometryTest, SquareRings)
{
  struct Case {
    const char *name;
    Points ring;
    unsigned triangles;
  };

  const Case cases[] = {
    {"duplicated closing point", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
     2},
    {"clockwise", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 2},
    {"collinear points", {{0, 0}, {5, 0}, {10, 0}, {3, 0}}, 0},
    {"all on one point", {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, 0},
    {"two points", {{0, 0}, {10, 0}, {0, 0}}, 0},
  };

  for (const auto &c : cases) {
    const uint16_t parts[] = {uint16_t(c.ring.size())};
    ShapeGeometry shape(ShapeGeometry::Kind::AREA, parts, c.ring);
    const auto list = ToVector(shape.GetIndices(0, 0));
    ASSERT_FALSE(list.empty()) << c.name;
    EXPECT_EQ(list[0], list.size() - 1) << c.name;
    const Indices strip(list.begin() + 1, list.end());
    EXPECT_EQ(StripTriangles(strip).size(), c.triangles) << c.name;
    if (c.triangles == 2) {
      /* two triangles sharing the diagonal make a strip of four */
      EXPECT_EQ(strip.size(), 4u) << c.name;
      for (auto i : strip)
        EXPECT_LT(i, 4u) << c.name;
    }
  }
}

TEST(ShapeGeometryTest, UnfinishedEarClippingGivesNothing)
{
  /* self-intersecting: two ears are cut before the clipper is stuck */
  const Points ring{{2, 2}, {0, 2}, {2, 4}, {0, 0}, {5, 1}};
  Indices triangles{7, 8, 9};
  EXPECT_EQ(TriangulateRing(ring, 10, 0, triangles), 0u);
  /* what was there before stays, nothing is added */
  EXPECT_EQ(triangles, (Indices{7, 8, 9}));

  const uint16_t parts[] = {5};
  ShapeGeometry shape(ShapeGeometry::Kind::AREA, parts, ring);
  EXPECT_EQ(ToVector(shape.GetIndices(0, 0)), Indices{0});
}

TEST(ShapeGeometryTest, EachLevelIsBuiltOnceWithTheFirstThreshold)
{
  Points points;
  for (int i = 0; i < 20; ++i)
    points.push_back({float(i), 0});
  const uint16_t parts[] = {20};
  ShapeGeometry shape(ShapeGeometry::Kind::LINE, parts, points);

  const auto coarse = shape.GetIndices(2, 5);
  const auto again = shape.GetIndices(2, 0);
  EXPECT_EQ(coarse.data(), again.data());
  /* 15 lies closer than 5 to the end */
  EXPECT_EQ(ToVector(again), (Indices{4, 0, 5, 10, 19}));

  /* another level is independent */
  EXPECT_EQ(shape.GetIndices(1, 0).size(), 21u);
}

TEST(ShapeGeometryTest, EarClippingFillsSimplePolygonsExactly)
{
  std::mt19937 rng(42);
  for (unsigned round = 0; round < 200; ++round) {
    auto ring = RandomStar(rng, 5 + round % 150);
    if (round % 2 == 1)
      std::reverse(ring.begin(), ring.end());

    Indices triangles;
    const unsigned n = TriangulateRing(ring, 0, 0, triangles);

    /* collinear corners go without a triangle; every other corner but
       two gives exactly one */
    double area = 0;
    for (std::size_t i = 0; i < triangles.size(); i += 3) {
      const double a = TwiceArea(ring[triangles[i]], ring[triangles[i + 1]],
                                 ring[triangles[i + 2]]);
      /* counter-clockwise whatever the ring's own orientation */
      EXPECT_GT(a, 0) << round;
      area += std::abs(a);
    }
    ASSERT_GT(n, 0u) << round;
    /* a missed blocking point would let triangles overlap */
    EXPECT_NEAR(area, TwicePolygonArea(ring), 1e-6) << round;

    const auto strip = TrianglesToStrip(triangles, unsigned(ring.size()));
    EXPECT_EQ(StripTriangles(strip), ListTriangles(triangles)) << round;
  }
}

TEST(ShapeGeometryTest, ThinnedRingsAreFilledExactly)
{
  std::mt19937 rng(7);
  for (unsigned round = 0; round < 50; ++round) {
    const auto ring = RandomStar(rng, 300);
    Indices full, thin;
    TriangulateRing(ring, 0, 0, full);
    /* the larger threshold leaves few points: the clipper then files
       them in a grid of its own */
    TriangulateRing(ring, 0, round % 2 == 0 ? 30 : 120, thin);
    ASSERT_GT(thin.size(), 0u) << round;
    EXPECT_LT(thin.size(), full.size()) << round;

    /* the corners that survived, in ring order, span a simple polygon
       that the triangles cover without overlap */
    Indices kept(thin);
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    Points remaining;
    for (auto i : kept)
      remaining.push_back(ring[i]);

    double area = 0;
    for (std::size_t i = 0; i < thin.size(); i += 3)
      area += std::abs(TwiceArea(ring[thin[i]], ring[thin[i + 1]],
                                 ring[thin[i + 2]]));
    EXPECT_NEAR(area, TwicePolygonArea(remaining), 1e-6) << round;
    EXPECT_LE(thin.size() / 3, kept.size() - 2) << round;
  }
}

TEST(ShapeGeometryTest, StripJoinerAlwaysEnds)
{
  struct Case {
    const char *name;
    Indices triangles;
    unsigned point_count;
    /* the triangles the strip must draw */
    Indices drawn;
  };

  const Case cases[] = {
    /* after the lone triangle, every remaining point is shared by three
       triangles: no new run can start, the strip ends */
    {"dead end", {0, 1, 2, 3, 4, 5, 3, 4, 6, 3, 5, 6, 4, 5, 6}, 7, {0, 1, 2}},
    {"no start at all", {3, 4, 5, 3, 4, 6, 3, 5, 6, 4, 5, 6}, 7, {}},
    {"separate triangles", {0, 1, 2, 3, 4, 5}, 6, {0, 1, 2, 3, 4, 5}},
    /* indices out of range and repeated ones are skipped */
    {"bad triangles", {0, 1, 9, 2, 2, 1, 0, 1, 2}, 3, {0, 1, 2}},
    {"fan", {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5}, 6,
     {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5}},
    {"nothing", {}, 0, {}},
  };

  for (const auto &c : cases) {
    const auto strip = TrianglesToStrip(c.triangles, c.point_count);
    for (auto i : strip)
      EXPECT_LT(i, c.point_count) << c.name;
    EXPECT_EQ(StripTriangles(strip), ListTriangles(c.drawn)) << c.name;
  }
}

TEST(ShapeGeometryTest, ManyRings)
{
  /* two squares, the second with its closing point repeated */
  const Points points{{0, 0}, {10, 0}, {10, 10}, {0, 10},
                      {20, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 0}};
  const uint16_t parts[] = {4, 5};
  ShapeGeometry shape(ShapeGeometry::Kind::AREA, parts, points);
  const auto list = ToVector(shape.GetIndices(0, 0));
  ASSERT_FALSE(list.empty());
  const Indices strip(list.begin() + 1, list.end());
  EXPECT_EQ(list[0], strip.size());

  const auto drawn = StripTriangles(strip);
  ASSERT_EQ(drawn.size(), 4u);
  for (const auto &t : drawn) {
    /* no triangle mixes the rings */
    EXPECT_EQ(t[0] < 4, t[2] < 4);
    EXPECT_NE(t[2], 8);
  }
}
