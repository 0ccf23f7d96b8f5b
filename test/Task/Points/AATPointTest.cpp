#include "Task/ObservationZones/CylinderZone.hpp"
#include "Task/Points/AATIsoline.hpp"
#include "Task/Points/AATPoint.hpp"
#include "Task/Points/FinishPoint.hpp"
#include "Task/Points/StartPoint.hpp"
#include "Task/TaskTestUtil.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace TaskTest;

namespace {

/* start 40 km west of the area, finish 40 km east, on the same parallel */
const GeoPoint kArea = GeoPoint::FromDegrees(9.0, 50.0);
const GeoPoint kStart(Offset(kArea, 270, 40000).longitude, kArea.latitude);
const GeoPoint kFinish(Offset(kArea, 90, 40000).longitude, kArea.latitude);

/** The difference of two directions in degrees, -180..180. */
double
DegreesOff(Angle a, double expected_deg)
{
  return std::remainder(a.Degrees() - expected_deg, 360.);
}

struct AreaTask {
  TaskBehaviour behaviour;
  OrderedTaskSettings ordered;
  PointChain chain;
  AATPoint *area;

  explicit AreaTask(double radius = 10000) {
    behaviour.SetDefaults();
    ordered.SetDefaults();
    chain.Add(std::make_unique<StartPoint>(std::make_unique<CylinderZone>(kStart, 1000),
                                           MakeWaypoint(kStart), behaviour, ordered));
    area = &chain.Add(std::make_unique<AATPoint>(std::make_unique<CylinderZone>(kArea, radius),
                                                 MakeWaypoint(kArea), behaviour));
    chain.Add(std::make_unique<FinishPoint>(std::make_unique<CylinderZone>(kFinish, 1000),
                                            MakeWaypoint(kFinish), behaviour, ordered));
    chain.Link(1);
  }
};

} // namespace

TEST(AATPoint, AutomaticMove)
{
  AreaTask t;
  AATPoint &area = *t.area;
  EXPECT_EQ(area.GetTargetLocation(), kArea);
  EXPECT_EQ(area.GetLocationRemaining(), kArea);

  /* the maximum search point on the far north edge bounds the move */
  area.SetSearchMax(SearchPoint(Offset(kArea, 0, 10000), t.chain.projection));

  /* deeper into the area (north, off the straight line): the target follows */
  const AircraftState deeper = MakeState(Offset(kArea, 0, 3000));
  EXPECT_TRUE(area.UpdateSampleNear(deeper, t.chain.projection));
  EXPECT_EQ(area.GetTargetLocation(), deeper.location);
  EXPECT_TRUE(area.IsCloseToTarget(deeper));

  /* back toward the centre: the target stays */
  const AircraftState shallower = MakeState(Offset(kArea, 0, 1000));
  area.UpdateSampleNear(shallower, t.chain.projection);
  EXPECT_EQ(area.GetTargetLocation(), deeper.location);
  EXPECT_FALSE(area.IsCloseToTarget(shallower));

  /* farther than the maximum point: no move */
  t.area->SetSearchMax(SearchPoint(Offset(kArea, 0, 5000), t.chain.projection));
  area.UpdateSampleNear(MakeState(Offset(kArea, 0, 8000)), t.chain.projection);
  EXPECT_EQ(area.GetTargetLocation(), deeper.location);

  /* a locked target of the active point does not follow */
  area.LockTarget(true);
  area.UpdateSampleNear(MakeState(Offset(kArea, 0, 4000)), t.chain.projection);
  EXPECT_EQ(area.GetTargetLocation(), deeper.location);

  /* nor does far sampling */
  area.LockTarget(false);
  EXPECT_FALSE(area.UpdateSampleFar(MakeState(Offset(kArea, 0, 4000)), t.chain.projection));
  EXPECT_EQ(area.GetTargetLocation(), deeper.location);

  /* outside the zone nothing happens */
  EXPECT_FALSE(area.UpdateSampleNear(MakeState(Offset(kArea, 0, 12000)), t.chain.projection));
}

TEST(AATPoint, LockAndSetTarget)
{
  AreaTask t;
  AATPoint &area = *t.area;
  const GeoPoint a = Offset(kArea, 45, 2000), b = Offset(kArea, 135, 2000);

  area.SetTarget(a);
  EXPECT_EQ(area.GetTargetLocation(), a);
  area.LockTarget(true);
  area.SetTarget(b);
  EXPECT_EQ(area.GetTargetLocation(), a);
  area.SetTarget(b, true);
  EXPECT_EQ(area.GetTargetLocation(), b);

  /* the lock and the target are part of the point's identity */
  auto copy = area.Clone(t.behaviour, t.ordered);
  EXPECT_FALSE(copy->Equals(area));
  auto &c = static_cast<AATPoint &>(*copy);
  EXPECT_FALSE(c.IsTargetLocked());
  EXPECT_EQ(c.GetTargetLocation(), kArea);
  c.LockTarget(true);
  c.SetTarget(b, true);
  EXPECT_TRUE(c.Equals(area));

  /* areas score from their boundary and deduct nothing */
  EXPECT_TRUE(area.IsBoundaryScored());
  EXPECT_DOUBLE_EQ(area.ScoreAdjustment(), 0);
  EXPECT_DOUBLE_EQ(area.GetObservationZone().ScoreAdjustment(), 10000);
}

TEST(AATPoint, RangeAndRadial)
{
  AreaTask t;
  AATPoint &area = *t.area;
  const GeoPoint north_max = Offset(kArea, 0, 8000);
  const GeoPoint south_min = Offset(kArea, 180, 4000);
  area.SetSearchMax(SearchPoint(north_max, t.chain.projection));
  area.SetSearchMin(SearchPoint(south_min, t.chain.projection));

  /* range 0: the reference, whatever the radial */
  for (double radial : {0., 77., 200.}) {
    area.SetTargetFromRangeRadial(0, Angle::Degrees(radial), t.chain.projection);
    EXPECT_NEAR(area.GetTargetLocation().EllipsoidDistance(kArea), 0, 0.5) << radial;
  }

  /* range +1 reaches as far as the maximum point; the radial turns from the
     inbound leg (which runs east): radial 0 ahead, 90 to the right (south) */
  area.SetTargetFromRangeRadial(1, Angle::Zero(), t.chain.projection);
  EXPECT_NEAR(area.GetTargetLocation().EllipsoidDistance(kArea), 8000, 80);
  EXPECT_NEAR(DegreesOff(kArea.EllipsoidBearing(area.GetTargetLocation()), 90), 0, 0.5);

  area.SetTargetFromRangeRadial(1, Angle::Degrees(90), t.chain.projection);
  EXPECT_NEAR(DegreesOff(kArea.EllipsoidBearing(area.GetTargetLocation()), 180), 0, 0.5);

  /* range -1 reaches as far as the minimum point */
  area.SetTargetFromRangeRadial(-0.5, Angle::Degrees(-90), t.chain.projection);
  EXPECT_NEAR(area.GetTargetLocation().EllipsoidDistance(kArea), 2000, 40);
  EXPECT_NEAR(DegreesOff(kArea.EllipsoidBearing(area.GetTargetLocation()), 0), 0, 0.5);
}

TEST(AATPoint, SetRangeByState)
{
  AreaTask t;
  AATPoint &area = *t.area;
  const GeoPoint max = Offset(kArea, 0, 8000), min = Offset(kArea, 180, 2000);
  area.SetSearchMax(SearchPoint(max, t.chain.projection));
  area.SetSearchMin(SearchPoint(min, t.chain.projection));

  /* active, not entered: between the minimum and the maximum point */
  EXPECT_TRUE(area.SetRange(0.5, false));
  EXPECT_EQ(area.GetTargetLocation(), min.Interpolate(max, 0.5));

  /* active and entered: only when forced */
  area.TransitionEnter(MakeState(kArea), MakeState(Offset(kArea, 0, 20000)));
  EXPECT_FALSE(area.SetRange(1, false));
  EXPECT_TRUE(area.SetRange(1, true));
  EXPECT_EQ(area.GetTargetLocation(), max);

  /* locked: never */
  area.LockTarget(true);
  EXPECT_FALSE(area.SetRange(0, true));
  area.LockTarget(false);

  /* already flown: never; still to come: always */
  t.chain.SetActive(2);
  EXPECT_FALSE(area.SetRange(0, true));
  t.chain.SetActive(0);
  EXPECT_TRUE(area.SetRange(0, false));
  EXPECT_EQ(area.GetTargetLocation(), min);

  /* once flown, the remaining location is the maximum point when sampled */
  t.chain.SetActive(2);
  EXPECT_EQ(area.GetLocationRemaining(), min);
  area.AddInsideSample(MakeState(kArea), t.chain.projection);
  EXPECT_EQ(area.GetLocationRemaining(), max);
}

TEST(AATPoint, IsolineCrossingsOnACylinder)
{
  AreaTask t(5000);
  AATPoint &area = *t.area;
  /* the target 2 km north of the centre: the isoline is an ellipse with the start
     and the finish as foci, semi-minor axis 2 km */
  area.SetTarget(Offset(kArea, 0, 2000), true);

  const AATIsolineSegment segment(area, t.chain.projection);
  const FlatEllipse &e = segment.GetEllipse();
  const double unit = t.chain.projection.GetApproximateScale();
  EXPECT_NEAR(e.GetMinor() * unit, 2000, 40);
  EXPECT_NEAR(e.GetMajor() * unit, std::hypot(40000., 2000.), 200);

  /* t = 0 is the target itself */
  EXPECT_NEAR(segment.AATIsoline::Parametric(0).EllipsoidDistance(area.GetTargetLocation()), 0,
              1);

  /* the crossings with the 5 km circle: where (40 cos t)² + (2 sin t)² = 25 (km),
     cos t = 0.1147, 0.0183 turns on either side of the target; the search's
     tolerance of 0.001 turns is some 250 m along the ellipse */
  ASSERT_TRUE(segment.IsValid());
  EXPECT_NEAR(segment.GetUp(), 0.0183, 0.0012);
  EXPECT_NEAR(segment.GetDown(), -0.0183, 0.0012);
  for (double x : {segment.GetUp(), segment.GetDown()})
    EXPECT_NEAR(kArea.EllipsoidDistance(segment.AATIsoline::Parametric(x)), 5000, 300);

  /* the segment runs from one crossing to the other, through the target */
  EXPECT_NEAR(segment.Parametric(0.5).EllipsoidDistance(area.GetTargetLocation()), 0, 300);
  EXPECT_TRUE(area.GetObservationZone().IsInSector(segment.Parametric(0.1)));
  EXPECT_TRUE(area.GetObservationZone().IsInSector(segment.Parametric(0.9)));
}
