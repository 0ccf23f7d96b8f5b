#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "MovingMap/ReachCompound.hpp"
#include "MovingMap/ReachShading.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "Foundation/Geo/Geodesy.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

const GeoPoint kCenter(Angle::Degrees(8), Angle::Degrees(47));
constexpr Color kGround{0, 120, 0};
constexpr RGB kGroundRGB{0, 120, 0};

WindowProjection
View()
{
  WindowProjection p;
  p.SetScreenSize({800, 480});
  p.SetScreenOrigin({400, 240});
  p.SetGeoLocation(kCenter);
  /* 80 pixels per km */
  p.SetScale(0.08);
  p.UpdateScreenBounds();
  return p;
}

/** A diamond of 1 km half-diagonal, @p east metres east of the centre. */
std::vector<FlatGeoPoint>
Diamond(const FlatProjection &flat, double east)
{
  const GeoPoint c = FindLatitudeLongitude(kCenter, Angle::Degrees(90), east);
  std::vector<FlatGeoPoint> v;
  for (const double bearing : {0., 90., 180., 270.})
    v.push_back(flat.ProjectInteger(
      FindLatitudeLongitude(c, Angle::Degrees(bearing), 1000)));
  return v;
}

/** Whether @p colour appears within 4 pixels of @p p. */
bool
Near(const Surface &s, PixelPoint p, RGB colour)
{
  for (int dy = -4; dy <= 4; ++dy)
    for (int dx = -4; dx <= 4; ++dx)
      if (s(p.x + dx, p.y + dy).Near(colour, 8))
        return true;
  return false;
}

class ReachShading : public GLFixture800 {};

} // namespace

/* Two overlapping fans: inside either the ground stays, outside both it
   is veiled. */
TEST_F(ReachShading, VeilOutsideTheUnion)
{
  const auto view = View();
  const FlatProjection flat(kCenter);
  ReachCompound compound(flat, view);
  compound.AddFan(Diamond(flat, 0));
  compound.AddFan(Diamond(flat, 500));

  Surface surface(window_size);
  surface.GetCanvas().Clear(kGround);
  DrawReachShade(surface.GetCanvas(), compound);

  EXPECT_EQ(surface(400, 240), kGroundRGB);
  /* only in the second fan */
  EXPECT_EQ(surface(500, 240), kGroundRGB);
  const RGB veiled = surface(100, 50);
  EXPECT_GT(veiled.r, 60);
  EXPECT_GT(veiled.g, 140);
  EXPECT_LT(veiled.r, 100);
  EXPECT_NO_GL_ERROR();
}

/* Several fans: their outer boundary shows, the seam inside the union
   does not. */
TEST_F(ReachShading, OutlineOnlyOnTheOuterBoundary)
{
  const auto view = View();
  const FlatProjection flat(kCenter);
  const Pen single(5, Color(0, 0, 255)), several(5, Color(255, 0, 0));

  ReachCompound two(flat, view);
  two.AddFan(Diamond(flat, 0));
  two.AddFan(Diamond(flat, 500));
  {
    Surface surface(window_size);
    surface.GetCanvas().Clear(kGround);
    DrawReachOutline(surface.GetCanvas(), two, single, several);
    /* the first fan's west edge is outside the second */
    EXPECT_TRUE(Near(surface, {360, 200}, kRed));
    /* its north-east edge lies inside the second: hidden */
    EXPECT_FALSE(Near(surface, {440, 200}, kRed));
    EXPECT_FALSE(Near(surface, {360, 200}, kBlue));
  }

  ReachCompound one(flat, view);
  one.AddFan(Diamond(flat, 0));
  Surface surface(window_size);
  surface.GetCanvas().Clear(kGround);
  DrawReachOutline(surface.GetCanvas(), one, single, several);
  EXPECT_TRUE(Near(surface, {440, 200}, kBlue));
  EXPECT_EQ(surface(400, 240), kGroundRGB);
  EXPECT_NO_GL_ERROR();
}

/* Veil and outline together: the union marked once; the seam inside
   stays hidden, the outer boundary shows, outside is veiled. */
TEST_F(ReachShading, VeilAndOutlineTogether)
{
  const auto view = View();
  const FlatProjection flat(kCenter);
  const Pen single(5, Color(0, 0, 255)), several(5, Color(255, 0, 0));

  ReachCompound two(flat, view);
  two.AddFan(Diamond(flat, 0));
  two.AddFan(Diamond(flat, 500));
  Surface surface(window_size);
  surface.GetCanvas().Clear(kGround);
  DrawReach(surface.GetCanvas(), two, true, single, several);
  EXPECT_TRUE(Near(surface, {360, 200}, kRed));
  EXPECT_FALSE(Near(surface, {440, 200}, kRed));
  EXPECT_EQ(surface(400, 240), kGroundRGB);
  EXPECT_GT(surface(100, 50).g, 140);

  /* one polygon: its whole outline in the single pen */
  ReachCompound one(flat, view);
  one.AddFan(Diamond(flat, 0));
  Surface s1(window_size);
  s1.GetCanvas().Clear(kGround);
  DrawReach(s1.GetCanvas(), one, true, single, several);
  EXPECT_TRUE(Near(s1, {440, 200}, kBlue));
  EXPECT_EQ(s1(400, 240), kGroundRGB);
  EXPECT_NO_GL_ERROR();
}
