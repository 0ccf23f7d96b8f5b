#include "MovingMap/ReachCompound.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "Task/Route/FlatTriangleFan.hpp"

#include <gtest/gtest.h>

#include "Foundation/Geo/Geodesy.hpp"

#include <cmath>
#include <vector>

namespace {

const GeoPoint kCenter(Angle::Degrees(8), Angle::Degrees(47));

WindowProjection
View()
{
  WindowProjection p;
  p.SetScreenSize({800, 480});
  p.SetScreenOrigin({400, 240});
  p.SetGeoLocation(kCenter);
  /* 10 km across the screen */
  p.SetScale(0.08);
  p.UpdateScreenBounds();
  return p;
}

/** @p n points on a circle of @p radius metres around @p c. */
std::vector<FlatGeoPoint>
Circle(const FlatProjection &flat, GeoPoint c, double radius, unsigned n)
{
  std::vector<FlatGeoPoint> v;
  for (unsigned i = 0; i < n; ++i)
    v.push_back(flat.ProjectInteger(
      FindLatitudeLongitude(c, Angle::Degrees(360. * i / n), radius)));
  return v;
}

} // namespace

TEST(ReachCompound, KeepsWholeFansUpToThreeHundredPolygons)
{
  const auto view = View();
  const FlatProjection flat(kCenter);
  const FlatGeoPoint centre = flat.ProjectInteger(kCenter);

  ReachCompound compound(flat, view);
  /* far more points than one fan used to be allowed */
  /* 1 km around the centre: 80 pixels */
  compound.AddFan(Circle(flat, kCenter, 1000, 80));
  ASSERT_EQ(compound.GetPolygonCount(), 1u);
  EXPECT_EQ(compound.GetSizes()[0], 80u);
  EXPECT_EQ(compound.GetPoints().size(), 80u);
  for (const auto p : compound.GetPoints()) {
    /* flat integer units are coarse: tens of metres */
    EXPECT_NEAR(std::hypot(p.x - 400, p.y - 240), 80, 6);
  }

  /* too few points, and a fan far off screen: nothing */
  compound.AddFan(std::vector<FlatGeoPoint>{centre, centre});
  compound.AddFan(Circle(flat, FindLatitudeLongitude(kCenter, Angle::Zero(),
                                                     100000), 1000, 12));
  EXPECT_EQ(compound.GetPolygonCount(), 1u);

  for (unsigned i = 0; i < 400; ++i)
    compound.AddFan(Circle(flat, kCenter, 500, 6));
  EXPECT_EQ(compound.GetPolygonCount(), ReachCompound::MAX_POLYGONS);
  EXPECT_EQ(compound.GetPoints().size(), 80u + 299u * 6u);
}

TEST(ReachCompound, WalkOffersOverlappingFans)
{
  /* a root with two children, one touching the box at its edge, one
     outside it with an overlapping grandchild */
  FlatTriangleFanTree root(0);
  root.SetOrigin({0, 0}, 1000);
  for (const FlatGeoPoint p : {FlatGeoPoint{10, 0}, FlatGeoPoint{0, 10},
                               FlatGeoPoint{-10, 0}})
    root.AddPoint(p);

  auto &touching = root.children.emplace_back(1);
  touching.SetOrigin({100, 0}, 500);
  touching.AddPoint({110, 0});
  touching.AddPoint({110, 10});

  auto &outside = root.children.emplace_back(1);
  outside.SetOrigin({300, 300}, 500);
  outside.AddPoint({310, 300});
  outside.AddPoint({310, 310});
  auto &inner = outside.children.emplace_back(2);
  inner.SetOrigin({20, 20}, 200);
  inner.AddPoint({30, 20});
  inner.AddPoint({30, 30});
  root.CalcBoundingBoxes();

  const FlatBoundingBox box({-50, -50}, {100, 50});
  std::vector<std::vector<FlatGeoPoint>> offered;
  AcceptReachInRange(root, box, [&](std::span<const FlatGeoPoint> run) {
    offered.emplace_back(run.begin(), run.end());
  });
  ASSERT_EQ(offered.size(), 3u);
  /* the root without its origin */
  EXPECT_EQ(offered[0].size(), 3u);
  EXPECT_EQ(offered[0][0], (FlatGeoPoint{10, 0}));
  /* the fan that only touches the box, with its origin */
  EXPECT_EQ(offered[1].size(), 3u);
  EXPECT_EQ(offered[1][0], (FlatGeoPoint{100, 0}));
  /* the grandchild under a fan that misses */
  EXPECT_EQ(offered[2][0], (FlatGeoPoint{20, 20}));

  /* an empty root offers nothing */
  FlatTriangleFanTree empty(0);
  unsigned count = 0;
  AcceptReachInRange(empty, box, [&](auto) { ++count; });
  EXPECT_EQ(count, 0u);
}
