#include "Dialogs/Task/TargetLogic.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "Foundation/Geo/GeoVector.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace TargetLogic;

TEST(TargetLogic, IndexChoiceAndStepping)
{
  EXPECT_EQ(ChooseIndex(-1, 2, 5), 2u);
  EXPECT_EQ(ChooseIndex(7, 2, 5), 4u);
  EXPECT_EQ(ChooseIndex(1, 2, 5), 1u);
  EXPECT_EQ(ChooseIndex(-1, 9, 5), 4u);

  EXPECT_EQ(StepIndex(4, 1, 5), 0u);
  EXPECT_EQ(StepIndex(0, -1, 5), 4u);
  EXPECT_EQ(StepIndex(2, 1, 5), 3u);
  EXPECT_EQ(StepIndex(2, -1, 5), 1u);
}

TEST(TargetLogic, VisibleRadius)
{
  EXPECT_EQ(VisibleRadius(1, 500), 2000);
  EXPECT_EQ(VisibleRadius(1, 10000), 13000);
  EXPECT_EQ(VisibleRadius(1, 1538), 2000);
  EXPECT_NEAR(VisibleRadius(3, 1540), 2002, 0.01);
  /* no radius */
  EXPECT_EQ(VisibleRadius(1, -1), 2000);
  EXPECT_EQ(VisibleRadius(12, 10000), 2000);
}

TEST(TargetLogic, RangeEdits)
{
  /* 50 → -50: the radial turns by half a turn */
  RangeRadial rr{0.5, Angle::Degrees(20)};
  auto r = EditRange(rr, -50);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->range, -0.5);
  EXPECT_NEAR(r->radial.Degrees(), -160, 1e-9);

  r = EditRange({-0.5, Angle::Degrees(-160)}, 50);
  ASSERT_TRUE(r);
  EXPECT_NEAR(r->radial.Degrees(), 20, 1e-9);

  /* the same sign keeps the radial; the same value changes nothing */
  r = EditRange(rr, 80);
  ASSERT_TRUE(r);
  EXPECT_NEAR(r->radial.Degrees(), 20, 1e-9);
  EXPECT_FALSE(EditRange(rr, 50));
}

TEST(TargetLogic, RadialEdits)
{
  bool renormalised;
  /* the target behind the reference (radial beyond a quarter turn): a
     radial in front of it changes the range's sign */
  auto r = EditRadial({-0.4, Angle::Degrees(170)}, 30, renormalised);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->range, 0.4);
  EXPECT_NEAR(r->radial.Degrees(), 30, 1e-9);
  EXPECT_FALSE(renormalised);

  r = EditRadial({0.4, Angle::Degrees(10)}, 30, renormalised);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->range, 0.4);

  r = EditRadial({0.4, Angle::Degrees(10)}, 190, renormalised);
  ASSERT_TRUE(r);
  EXPECT_TRUE(renormalised);
  EXPECT_NEAR(r->radial.Degrees(), -170, 1e-9);
  EXPECT_EQ(r->range, -0.4);

  EXPECT_FALSE(EditRadial({0.4, Angle::Degrees(30)}, 30, renormalised));
}

TEST(TargetLogic, RangeRadialOfATarget)
{
  const GeoPoint reference = GeoPoint::FromDegrees(14, 47);
  /* entered from the south: straight on is north */
  const GeoPoint previous = GeoVector(50000, Angle::Degrees(180)).EndPoint(reference);
  const GeoPoint max = GeoVector(10000, Angle::Degrees(0)).EndPoint(reference);
  const GeoPoint min = GeoVector(10000, Angle::Degrees(180)).EndPoint(reference);

  auto at = [&](double bearing, double distance) {
    return ComputeRangeRadial(reference, previous,
                              GeoVector(distance, Angle::Degrees(bearing)).EndPoint(reference),
                              min, max, 0.5);
  };
  auto r = at(0, 5000);
  EXPECT_NEAR(r.range, 0.5, 0.01);
  EXPECT_NEAR(r.radial.Degrees(), 0, 0.5);

  r = at(30, 10000);
  EXPECT_NEAR(r.range, 1, 0.01);
  EXPECT_NEAR(r.radial.Degrees(), 30, 0.5);

  /* behind the reference: negative range */
  r = at(180, 5000);
  EXPECT_NEAR(r.range, -0.5, 0.01);
  EXPECT_NEAR(std::fabs(r.radial.Degrees()), 180, 0.5);

  /* beyond the area: clamped */
  EXPECT_NEAR(at(0, 30000).range, 1, 1e-9);

  /* at the reference with a zero hint the radial is 0 */
  r = ComputeRangeRadial(reference, previous, reference, min, max, 0);
  EXPECT_EQ(r.range, 0);
  EXPECT_EQ(r.radial.Radians(), 0);
}

TEST(TargetLogic, CentredProjection)
{
  WindowProjection projection;
  const GeoPoint centre = GeoPoint::FromDegrees(14, 47);
  CentreProjection(projection, centre, 2000, {400, 300});
  EXPECT_EQ(projection.GeoToScreen(centre), (PixelPoint{200, 150}));
  /* 2000 m to the north: half the smaller side up, north up */
  const PixelPoint p =
    projection.GeoToScreen(GeoVector(2000, Angle::Zero()).EndPoint(centre));
  EXPECT_NEAR(p.x, 200, 1);
  EXPECT_NEAR(p.y, 0, 1);
  const GeoPoint back = projection.ScreenToGeo({300, 50});
  EXPECT_LT(back.Distance(GeoVector(std::hypot(100, 100) * 2000 / 150,
                                    Angle::Degrees(45)).EndPoint(centre)),
            20);
}

TEST(TargetLogic, DeltaTColours)
{
  using C = DeltaTColour;
  const struct { double delta; bool inside; C colour; } cases[] = {
    {-1, false, C::EARLY}, {-1, true, C::EARLY},
    {0, true, C::NORMAL}, {300, true, C::NORMAL},
    {301, true, C::CAN_TURN}, {3600, false, C::NORMAL},
  };
  for (const auto &c : cases)
    EXPECT_EQ(GetDeltaTColour(c.delta, c.inside), c.colour)
      << c.delta << " " << c.inside;
}

TEST(TargetLogic, DragStates)
{
  using S = Drag::State;
  Drag d;
  /* away from the target and outside the zone: not taken */
  EXPECT_FALSE(d.Press({0, 0}, false, false));

  /* dragged from the target, released inside: the target moves */
  EXPECT_TRUE(d.Press({10, 10}, true, true));
  EXPECT_EQ(d.GetState(), S::INSIDE);
  d.Move({40, 40}, false, 20);
  EXPECT_EQ(d.GetCurrent(), (PixelPoint{10, 10}));
  d.Move({30, 30}, true, 20);
  EXPECT_EQ(d.GetCurrent(), (PixelPoint{30, 30}));
  EXPECT_TRUE(d.Release());
  EXPECT_FALSE(d.IsActive());

  /* never inside: nothing */
  EXPECT_TRUE(d.Press({10, 10}, true, false));
  EXPECT_EQ(d.GetState(), S::OUTSIDE);
  d.Move({50, 50}, false, 20);
  EXPECT_FALSE(d.Release());

  /* a tap inside the zone sets the target there; moving too far cancels */
  EXPECT_TRUE(d.Press({100, 100}, false, true));
  EXPECT_EQ(d.GetState(), S::TAP);
  EXPECT_TRUE(d.Release());
  EXPECT_TRUE(d.Press({100, 100}, false, true));
  d.Move({115, 110}, true, 20);
  EXPECT_FALSE(d.IsActive());
  EXPECT_FALSE(d.Release());
}
