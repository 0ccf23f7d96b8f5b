#include "Toolkit/Canvas/Triangulate.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using Polygon = std::vector<BulkPixelPoint>;

/** Twice the area enclosed, whatever the orientation. */
int64_t
DoubleArea(const Polygon &p)
{
  int64_t sum = 0;
  for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
    sum += int64_t(p[j].x) * p[i].y - int64_t(p[i].x) * p[j].y;
  return std::abs(sum);
}

struct Triangulation {
  std::vector<GLushort> indices;
  /* twice the sum of the triangle areas */
  int64_t double_area = 0;
  /* all triangles have the same orientation (no flipped ones) */
  bool consistent = true;
};

Triangulation
Triangulate(const Polygon &p, unsigned min_distance = 1)
{
  Triangulation t;
  t.indices.resize(std::max(PolygonIndexCapacity(unsigned(p.size())), 1u));
  const unsigned n = PolygonToTriangles(p.data(), unsigned(p.size()),
                                        t.indices.data(), min_distance);
  t.indices.resize(n);

  int sign = 0;
  for (unsigned i = 0; i < n; i += 3) {
    const auto a = p[t.indices[i]], b = p[t.indices[i + 1]],
      c = p[t.indices[i + 2]];
    const int64_t cross = int64_t(b.x - a.x) * (c.y - a.y) -
      int64_t(b.y - a.y) * (c.x - a.x);
    t.double_area += std::abs(cross);
    const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
    if (s != 0) {
      if (sign != 0 && s != sign)
        t.consistent = false;
      sign = s;
    }
  }
  return t;
}

Polygon
Reversed(Polygon p)
{
  std::reverse(p.begin(), p.end());
  return p;
}

} // namespace

TEST(TriangulateTest, SimplePolygonsFillTheirArea)
{
  const Polygon square{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  /* concave: an L and a star */
  const Polygon l_shape{{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 80},
                        {0, 80}};
  Polygon star;
  for (int i = 0; i < 10; ++i) {
    const double a = i * 3.141592653589793 / 5;
    const double r = i % 2 == 0 ? 1000 : 400;
    star.push_back({int16_t(std::lround(r * std::sin(a))),
                    int16_t(std::lround(-r * std::cos(a)))});
  }
  /* far apart coordinates: products exceed 32 bits */
  const Polygon huge{{-32000, -32000}, {32000, -32000}, {32000, 32000},
                     {-32000, 32000}, {0, 100}};

  for (const Polygon &p : {square, l_shape, star, huge}) {
    for (const Polygon &q : {p, Reversed(p)}) {
      const Triangulation t = Triangulate(q);
      EXPECT_EQ(t.indices.size(), 3 * (q.size() - 2));
      EXPECT_EQ(t.double_area, DoubleArea(q));
      EXPECT_TRUE(t.consistent);
      for (const GLushort i : t.indices)
        EXPECT_LT(i, q.size());
    }
  }
}

TEST(TriangulateTest, DegenerateInput)
{
  const Polygon square{{0, 0}, {100, 0}, {100, 100}, {0, 100}};

  /* a repeated closing point changes nothing */
  Polygon closed = square;
  closed.push_back(square.front());
  const Triangulation a = Triangulate(square), b = Triangulate(closed);
  EXPECT_EQ(a.indices, b.indices);

  /* repeated and collinear vertices are dropped */
  const Polygon noisy{{0, 0}, {50, 0}, {50, 0}, {100, 0}, {100, 100},
                      {100, 100}, {0, 100}, {0, 50}};
  const Triangulation n = Triangulate(noisy);
  EXPECT_EQ(n.indices.size(), 6u);
  EXPECT_EQ(n.double_area, 20000);

  /* a collinear triangle fills nothing */
  EXPECT_TRUE(Triangulate({{0, 0}, {50, 50}, {100, 100}}).indices.empty());
  EXPECT_TRUE(Triangulate({{0, 0}, {50, 50}, {100, 100}}, 0).indices.empty());

  /* fewer than three points */
  EXPECT_TRUE(Triangulate({{0, 0}, {5, 5}}).indices.empty());
  EXPECT_TRUE(Triangulate({{0, 0}, {5, 5}, {0, 0}}).indices.empty());
}

TEST(TriangulateTest, SelfIntersectingShapeDoesNotCrash)
{
  /* a bow-tie may stay unfilled; whatever is filled stays inside it */
  const Polygon bow_tie{{0, 0}, {100, 100}, {100, 0}, {0, 100}};
  for (const Polygon &p : {bow_tie, Reversed(bow_tie)}) {
    const Triangulation t = Triangulate(p);
    EXPECT_LE(t.double_area, 10000);
    for (const GLushort i : t.indices)
      EXPECT_LT(i, p.size());
  }
}

TEST(TriangulateTest, HoleThroughBridge)
{
  /* a square with a square hole, joined by an edge walked twice */
  const Polygon p{
    {0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 50},
    {40, 50}, {40, 60}, {60, 60}, {60, 40}, {40, 40}, {40, 50},
    {0, 50},
  };
  const Triangulation t = Triangulate(p);
  EXPECT_EQ(t.double_area, 2 * (10000 - 400));
  EXPECT_TRUE(t.consistent);
}

TEST(TriangulateTest, SimplificationDistance)
{
  /* with a distance of 7 one of the two vertices 6 pixels apart goes */
  const Polygon p{{0, 0}, {100, 0}, {100, 100}, {97, 103}, {0, 100}};
  EXPECT_EQ(Triangulate(p, 1).indices.size(), 9u);
  EXPECT_EQ(Triangulate(p, 7).indices.size(), 6u);
}

namespace {

std::vector<BulkPixelPoint>
Strip(const Polygon &line, unsigned width, bool loop, bool caps)
{
  std::vector<BulkPixelPoint> strip(LineStripCapacity(unsigned(line.size())));
  strip.resize(LineToTriangles(line.data(), unsigned(line.size()),
                               strip.data(), width, loop, caps));
  return strip;
}

} // namespace

TEST(TriangulateTest, ThickLineEnds)
{
  /* pairs of strip vertices on both sides of each point */
  EXPECT_EQ(Strip({{0, 10}, {100, 10}}, 4, false, false),
            (Polygon{{0, 8}, {0, 12}, {100, 8}, {100, 12}}));

  /* square caps reach half the width beyond both ends */
  EXPECT_EQ(Strip({{0, 10}, {100, 10}}, 4, false, true),
            (Polygon{{-2, 10}, {0, 8}, {0, 12}, {100, 8}, {100, 12},
                     {102, 10}}));

  /* repeats and collinear points add nothing */
  EXPECT_EQ(Strip({{0, 10}, {0, 10}, {50, 10}, {100, 10}, {100, 10}}, 4,
                  false, false).size(), 4u);

  /* one distinct point draws nothing */
  EXPECT_TRUE(Strip({{5, 5}, {5, 5}}, 4, false, true).empty());
}

TEST(TriangulateTest, ThickLineJoins)
{
  /* a right angle gets a mitre: the outer corner lies on the corner of
     both edges' outlines */
  const auto mitre = Strip({{0, 0}, {100, 0}, {100, 100}}, 10, false, false);
  ASSERT_EQ(mitre.size(), 6u);
  EXPECT_EQ(mitre[2], BulkPixelPoint(105, -5));
  EXPECT_EQ(mitre[3], BulkPixelPoint(95, 5));

  /* a turn of about 170° is bevelled: nothing reaches far beyond the
     point, and the strip keeps its sides */
  const auto sharp = Strip({{0, 0}, {100, 0}, {0, 18}}, 10, false, false);
  ASSERT_EQ(sharp.size(), 6u);
  for (const auto &v : sharp) {
    EXPECT_LE(v.x, 100 + 10);
    EXPECT_GE(v.y, -10);
    EXPECT_LE(v.y, 18 + 10);
  }
  /* each quad of the strip must not be twisted: the two vertices of a
     pair stay on their side of the segment between the pairs */
  auto side = [](BulkPixelPoint a, BulkPixelPoint b, BulkPixelPoint p) {
    const int64_t c = int64_t(b.x - a.x) * (p.y - a.y) -
      int64_t(b.y - a.y) * (p.x - a.x);
    return c > 0 ? 1 : c < 0 ? -1 : 0;
  };
  EXPECT_EQ(side({0, 0}, {100, 0}, sharp[2]), side({0, 0}, {100, 0}, sharp[0]));
  EXPECT_EQ(side({100, 0}, {0, 18}, sharp[4]),
            side({100, 0}, {0, 18}, sharp[2]));
}

TEST(TriangulateTest, ClosedOutline)
{
  const Polygon square{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  const auto strip = Strip(square, 6, true, false);
  ASSERT_EQ(strip.size(), 2 * square.size() + 2);
  /* closes by repeating the first pair */
  EXPECT_EQ(strip[8], strip[0]);
  EXPECT_EQ(strip[9], strip[1]);
  /* mitred corners, 3 pixels off both edges */
  for (const auto &v : strip) {
    EXPECT_EQ(std::abs(v.x) == 3 || std::abs(v.x - 100) == 3, true);
    EXPECT_EQ(std::abs(v.y) == 3 || std::abs(v.y - 100) == 3, true);
  }

  /* an explicitly closed outline is the same */
  Polygon closed = square;
  closed.push_back(square.front());
  EXPECT_EQ(Strip(closed, 6, true, false), strip);
}
