#include "Toolkit/Canvas/ArcGeometry.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace ArcGeometry;

TEST(ArcGeometryTest, SineTableAndIndex)
{
  EXPECT_EQ(kSine[0], 0);
  EXPECT_EQ(kSine[512], 724);
  EXPECT_EQ(kSine[1024], 1024);
  EXPECT_EQ(kSine[2048], 0);
  EXPECT_EQ(kSine[3072], -1024);
  EXPECT_EQ(Cos(0), 1024);

  EXPECT_EQ(ToIndex(Angle::Zero()), 0u);
  EXPECT_EQ(ToIndex(Angle::Degrees(90)), 1024u);
  /* rounded to the nearest step, also just below zero */
  EXPECT_EQ(ToIndex(Angle::Radians(-0.0001)), 0u);
  EXPECT_EQ(ToIndex(Angle::Radians(-0.002)), 4095u);
  EXPECT_EQ(ToIndex(Angle::Degrees(-90)), 3072u);

  /* 0 points up, angles grow clockwise */
  EXPECT_EQ(ArcPoint({100, 100}, 50, 0), PixelPoint(100, 50));
  EXPECT_EQ(ArcPoint({100, 100}, 50, 1024), PixelPoint(150, 100));
  EXPECT_EQ(ArcPoint({100, 100}, 50, 2048), PixelPoint(100, 150));
}

namespace {

std::vector<PixelPoint>
Arc(int radius, unsigned start, unsigned end, bool clockwise)
{
  std::vector<PixelPoint> v(kMaxArcPoints);
  std::size_t n = 0;
  AppendArc(v.data(), n, {0, 0}, radius, start, end, clockwise);
  v.resize(n);
  return v;
}

std::vector<PixelPoint>
Points(int radius, std::initializer_list<unsigned> indices)
{
  std::vector<PixelPoint> v;
  for (unsigned i : indices)
    v.push_back(ArcPoint({0, 0}, radius, i));
  return v;
}

} // namespace

TEST(ArcGeometryTest, ArcSteps)
{
  EXPECT_EQ(Arc(10000, 1000, 1100, true), Points(10000, {1000, 1064, 1100}));
  EXPECT_EQ(Arc(10000, 1100, 1000, false), Points(10000, {1100, 1036, 1000}));

  /* across zero */
  EXPECT_EQ(Arc(10000, 4000, 100, true), Points(10000, {4000, 4064, 32, 96, 100}));
  EXPECT_EQ(Arc(10000, 100, 4000, false), Points(10000, {100, 36, 4068, 4004, 4000}));

  /* start = end is a full turn: start, 63 steps, end */
  for (const bool clockwise : {true, false}) {
    const auto full = Arc(10000, 200, 200, clockwise);
    EXPECT_EQ(full.size(), kMaxArcPoints - 1);
    EXPECT_EQ(full.front(), full.back());
  }

  /* a tiny radius repeats points; repeats between the ends are dropped */
  const auto tiny = Arc(1, 0, 1024, true);
  ASSERT_GE(tiny.size(), 2u);
  for (std::size_t i = 1; i + 1 < tiny.size(); ++i)
    EXPECT_NE(tiny[i], tiny[i - 1]);
  EXPECT_EQ(tiny.front(), PixelPoint(0, -1));
  EXPECT_EQ(tiny.back(), PixelPoint(1, 0));
}

TEST(ArcGeometryTest, RotateScaleShift)
{
  std::vector<PixelPoint> points{{100, -40}, {-8, 12}, {0, 0}};

  /* 149 % is 125 % in steps of 25 %, exact on both sides of zero */
  auto p = points;
  RotateScaleShiftPoints(p.data(), p.size(), {1000, 2000}, Angle::Zero(), 149);
  EXPECT_EQ(p, (std::vector<PixelPoint>{{1125, 1950}, {990, 2015},
                                        {1000, 2000}}));

  /* below 25 % everything collapses to the shift point */
  p = points;
  RotateScaleShiftPoints(p.data(), p.size(), {7, 9}, Angle::Degrees(33), 24);
  for (const auto &q : p)
    EXPECT_EQ(q, PixelPoint(7, 9));

  /* a quarter turn clockwise on screen, 16-bit points */
  std::vector<BulkPixelPoint> b{{100, 0}, {0, 100}};
  RotateScaleShiftPoints(b.data(), b.size(), {0, 0}, Angle::Degrees(90), 100);
  EXPECT_EQ(b, (std::vector<BulkPixelPoint>{{0, 100}, {-100, 0}}));
}
