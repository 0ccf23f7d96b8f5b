#include "Task/ObservationZones/AnnularSectorZone.hpp"
#include "Task/ObservationZones/KeyholeZone.hpp"
#include "Task/ObservationZones/LineSectorZone.hpp"
#include "Task/ObservationZones/RandomGenerator.hpp"
#include "Task/ObservationZones/TaskPointKind.hpp"
#include "Task/TaskTestUtil.hpp"

#include <gtest/gtest.h>

#include <cmath>

using TaskTest::Offset;
using Shape = ObservationZone::Shape;

namespace {

const GeoPoint kCenter = GeoPoint::FromDegrees(7.0, 51.0);

double
DegreesOf(Angle a)
{
  return a.AsBearing().Degrees();
}

/** The difference of two directions in degrees, -180..180. */
double
DegreesOff(Angle a, double expected_deg)
{
  return std::remainder(a.Degrees() - expected_deg, 360.);
}

} // namespace

TEST(ObservationZones, InsideTestsPerShape)
{
  const CylinderZone cylinder(kCenter, 1000);
  const SectorZone sector(kCenter, 5000, Angle::Degrees(350), Angle::Degrees(10));
  const AnnularSectorZone annulus(kCenter, 5000, Angle::Degrees(90), Angle::Degrees(180), 2000);

  /* a keyhole at the first turn point of a task heading south: the sector faces north */
  KeyholeZone oriented(kCenter, 10000, Angle::QuarterCircle());
  const GeoPoint next = Offset(kCenter, 180, 50000);
  oriented.SetLegs(nullptr, &next);

  struct Case {
    const ObservationZonePoint &zone;
    double bearing, distance;
    bool inside;
  };
  const Case cases[] = {
    {cylinder, 123, 995, true},
    {cylinder, 123, 1005, false},
    {cylinder, 0, 0, true},
    /* the sector wraps through north */
    {sector, 355, 4990, true},
    {sector, 5, 4990, true},
    {sector, 20, 1000, false},
    {sector, 180, 1000, false},
    {sector, 0, 5010, false},
    /* keyhole: the inner cylinder at any bearing, the sector only within its angle */
    {oriented, 180, 490, true},
    {oriented, 180, 510, false},
    {oriented, 30, 9990, true},
    {oriented, 50, 9990, false},
    {oriented, 0, 10010, false},
    /* annular sector: between the radii and the radials */
    {annulus, 135, 3000, true},
    {annulus, 135, 1990, false},
    {annulus, 135, 5010, false},
    {annulus, 200, 3000, false},
  };

  for (const auto &c : cases)
    EXPECT_EQ(c.zone.IsInSector(Offset(kCenter, c.bearing, c.distance)), c.inside)
      << "shape " << int(c.zone.GetShape()) << " bearing " << c.bearing << " distance "
      << c.distance;
}

TEST(ObservationZones, SectorWithoutSpanIsACylinder)
{
  /* equal radials, and a span up to 2π/512 (0.703°), count as the whole circle */
  const SectorZone equal(kCenter, 2000, Angle::Degrees(30), Angle::Degrees(30));
  const SectorZone tiny(kCenter, 2000, Angle::Degrees(30), Angle::Degrees(30.7));
  const SectorZone narrow(kCenter, 2000, Angle::Degrees(30), Angle::Degrees(31));
  const SectorZone full(kCenter, 2000, Angle::Zero(), Angle::FullCircle());

  for (double bearing : {0., 90., 200., 359.}) {
    const GeoPoint p = Offset(kCenter, bearing, 1500);
    EXPECT_TRUE(equal.IsInSector(p)) << bearing;
    EXPECT_TRUE(tiny.IsInSector(p)) << bearing;
    EXPECT_TRUE(full.IsInSector(p)) << bearing;
    EXPECT_FALSE(narrow.IsInSector(p)) << bearing;
  }
  EXPECT_TRUE(narrow.IsInSector(Offset(kCenter, 30.5, 1500)));

  /* the boundary of equal radials is the full circle as well */
  EXPECT_EQ(equal.GetBoundary().size(), 3u + 19u);
}

TEST(ObservationZones, LineTransitionAndBoundaryPoint)
{
  LineSectorZone line(kCenter, 2000);
  const GeoPoint next = Offset(kCenter, 90, 50000);
  line.SetLegs(nullptr, &next);

  /* the line runs north-south; the zone is the half disk west of it */
  EXPECT_NEAR(DegreesOff(line.GetStartRadial(), 180), 0, 1e-6);
  EXPECT_NEAR(DegreesOff(line.GetEndRadial(), 0), 0, 1e-6);
  EXPECT_FALSE(line.CanStartThroughTop());
  EXPECT_DOUBLE_EQ(line.GetLength(), 2000);

  const GeoPoint west_near = Offset(kCenter, 270, 500);
  const GeoPoint east_near = Offset(kCenter, 90, 500);
  const GeoPoint east_far = Offset(Offset(kCenter, 0, 900), 90, 500);
  EXPECT_TRUE(line.IsInSector(west_near));
  EXPECT_FALSE(line.IsInSector(east_near));

  EXPECT_TRUE(line.TransitionConstraint(east_near, west_near));
  /* beyond half the length from the centre */
  EXPECT_FALSE(line.TransitionConstraint(east_far, west_near));
  EXPECT_FALSE(line.TransitionConstraint(west_near, east_far));

  /* projection onto the line, clamped to its ends */
  const GeoPoint toward(Offset(kCenter, 90, 5000).longitude,
                        Offset(kCenter, 0, 300).latitude);
  const GeoPoint p = line.GetBoundaryPointToward(toward);
  ASSERT_TRUE(p.IsValid());
  EXPECT_NEAR(kCenter.EllipsoidDistance(p), 300, 1);
  EXPECT_NEAR(p.longitude.Degrees(), kCenter.longitude.Degrees(), 1e-6);
  const GeoPoint clamped = line.GetBoundaryPointToward(Offset(kCenter, 0, 8000));
  EXPECT_NEAR(clamped.EllipsoidDistance(line.GetSectorEnd()), 0, 1);

  const LineSectorZone empty(kCenter, 0);
  EXPECT_FALSE(empty.GetBoundaryPointToward(east_near).IsValid());

  /* a line's boundary is its centre and its two ends */
  EXPECT_EQ(line.GetBoundary().size(), 3u);
}

TEST(ObservationZones, FaiSectorFacesAwayFromItsLegs)
{
  /* a finish whose previous point lies due north opens to the south */
  auto finish = SymmetricSectorZone::CreateFaiSector(kCenter, false);
  EXPECT_EQ(finish->GetShape(), Shape::FaiSector);
  EXPECT_DOUBLE_EQ(finish->GetRadius(), 1000);
  const GeoPoint north = Offset(kCenter, 0, 30000);
  finish->SetLegs(&north, nullptr);
  ASSERT_TRUE(finish->GetBisector().has_value());
  EXPECT_NEAR(DegreesOf(*finish->GetBisector()), 180, 1e-6);
  EXPECT_NEAR(DegreesOf(finish->GetStartRadial()), 135, 1e-6);
  EXPECT_NEAR(DegreesOf(finish->GetEndRadial()), 225, 1e-6);
  EXPECT_TRUE(finish->IsInSector(Offset(kCenter, 180, 900)));
  EXPECT_FALSE(finish->IsInSector(Offset(kCenter, 0, 900)));

  /* a turn point with legs from the west and to the north faces south-east */
  auto tp = SymmetricSectorZone::CreateFaiSector(kCenter, true);
  EXPECT_DOUBLE_EQ(tp->GetRadius(), 10000);
  const GeoPoint west = Offset(kCenter, 270, 30000);
  tp->SetLegs(&west, &north);
  EXPECT_NEAR(DegreesOf(*tp->GetBisector()), 135, 0.1);
  EXPECT_NEAR(DegreesOf(tp->GetStartRadial()), 90, 0.1);
  EXPECT_NEAR(DegreesOf(tp->GetEndRadial()), 180, 0.1);

  /* before any legs: the whole circle, no bisector */
  auto fresh = SymmetricSectorZone::CreateFaiSector(kCenter, true);
  EXPECT_FALSE(fresh->GetBisector().has_value());
  EXPECT_TRUE(fresh->IsInSector(Offset(kCenter, 300, 5000)));

  /* no arc in an FAI sector's boundary: the corner and the two ends */
  EXPECT_EQ(tp->GetBoundary().size(), 3u);
}

TEST(ObservationZones, BoundaryPointToward)
{
  const CylinderZone cylinder(kCenter, 1000);
  EXPECT_FALSE(cylinder.GetBoundaryPointToward(Offset(kCenter, 45, 500)).IsValid());

  const GeoPoint p = cylinder.GetBoundaryPointToward(Offset(kCenter, 45, 5000));
  ASSERT_TRUE(p.IsValid());
  EXPECT_NEAR(kCenter.EllipsoidDistance(p), 1000, 1);
  EXPECT_NEAR(DegreesOf(kCenter.EllipsoidBearing(p)), 45, 1e-3);

  /* every other zone but the line has none */
  const SectorZone sector(kCenter, 1000);
  const KeyholeZone keyhole(kCenter, 10000);
  EXPECT_FALSE(sector.GetBoundaryPointToward(Offset(kCenter, 45, 5000)).IsValid());
  EXPECT_FALSE(keyhole.GetBoundaryPointToward(Offset(kCenter, 45, 50000)).IsValid());
}

TEST(ObservationZones, Boundaries)
{
  const CylinderZone cylinder(kCenter, 1000);
  const auto circle = cylinder.GetBoundary();
  ASSERT_EQ(circle.size(), 20u);
  for (unsigned i = 0; i < circle.size(); ++i) {
    /* the direct and inverse solutions agree to 1e-7 rad */
    EXPECT_NEAR(kCenter.EllipsoidDistance(circle[i]), 1000, 1);
    EXPECT_NEAR(DegreesOf(kCenter.EllipsoidBearing(circle[i])), 18. * i, 1e-3);
  }

  /* a quarter with its arc: centre, two ends, the arc at 18° steps strictly inside */
  const SectorZone sector(kCenter, 3000, Angle::Degrees(0), Angle::Degrees(90));
  const auto quarter = sector.GetBoundary();
  ASSERT_EQ(quarter.size(), 3u + 4u);
  EXPECT_EQ(quarter[0], kCenter);
  EXPECT_NEAR(DegreesOf(kCenter.EllipsoidBearing(quarter.back())), 72, 1e-3);

  /* keyhole: every point at the inner or the outer radius */
  KeyholeZone keyhole(kCenter, 10000, Angle::QuarterCircle());
  const GeoPoint next = Offset(kCenter, 180, 50000);
  keyhole.SetLegs(nullptr, &next);
  const auto outline = keyhole.GetBoundary();
  unsigned inner = 0, outer = 0;
  for (const GeoPoint &p : outline) {
    const double d = kCenter.EllipsoidDistance(p);
    if (std::fabs(d - 500) < 1)
      ++inner;
    else if (std::fabs(d - 10000) < 1)
      ++outer;
    else
      ADD_FAILURE() << "boundary point at " << d << " m";
  }
  EXPECT_EQ(outer, 2u + 4u);
  EXPECT_EQ(inner, 2u + 14u);

  const AnnularSectorZone annulus(kCenter, 5000, Angle::Degrees(0), Angle::Degrees(180), 2000);
  EXPECT_EQ(annulus.GetBoundary().size(), 4u + 9u + 9u);
}

TEST(ObservationZones, ScoreAdjustmentAndTaskRadius)
{
  const CylinderZone cylinder(kCenter, 1500);
  const auto mat = CylinderZone::CreateMatCylinder(kCenter);
  const SectorZone sector(kCenter, 1500);
  const LineSectorZone line(kCenter, 3000);
  KeyholeZone keyhole(kCenter, 10000);
  const AnnularSectorZone annulus(kCenter, 5000, Angle::Zero(), Angle::FullCircle(), 1000);

  EXPECT_DOUBLE_EQ(cylinder.ScoreAdjustment(), 1500);
  EXPECT_DOUBLE_EQ(mat->ScoreAdjustment(), 1609.344);
  EXPECT_DOUBLE_EQ(sector.ScoreAdjustment(), 0);
  EXPECT_DOUBLE_EQ(line.ScoreAdjustment(), 0);
  EXPECT_DOUBLE_EQ(annulus.ScoreAdjustment(), 0);

  /* every keyhole is scored from its centre: its inner circle takes nothing off */
  EXPECT_DOUBLE_EQ(keyhole.ScoreAdjustment(), 0);
  keyhole.SetInnerRadius(2000);
  EXPECT_DOUBLE_EQ(keyhole.ScoreAdjustment(), 0);
  for (const auto &k : {KeyholeZone::CreateDaecKeyhole(kCenter),
                        KeyholeZone::CreateBgaFixedCourse(kCenter),
                        KeyholeZone::CreateBgaEnhancedOption(kCenter)}) {
    EXPECT_DOUBLE_EQ(k->ScoreAdjustment(), 0) << int(k->GetShape());
    EXPECT_DOUBLE_EQ(k->GetCylinderRadiusOrMinusOne(), -1) << int(k->GetShape());
  }

  /* only the plain cylinder has a radius for the task distances */
  EXPECT_DOUBLE_EQ(cylinder.GetCylinderRadiusOrMinusOne(), 1500);
  EXPECT_DOUBLE_EQ(mat->GetCylinderRadiusOrMinusOne(), -1);
  EXPECT_DOUBLE_EQ(sector.GetCylinderRadiusOrMinusOne(), -1);
  EXPECT_DOUBLE_EQ(line.GetCylinderRadiusOrMinusOne(), -1);
}

TEST(ObservationZones, EqualsPerShape)
{
  const GeoPoint other_place = Offset(kCenter, 90, 10);

  const CylinderZone cylinder(kCenter, 1000);
  EXPECT_TRUE(cylinder.Equals(*cylinder.Clone()));
  EXPECT_FALSE(cylinder.Equals(*cylinder.Clone(other_place)));
  EXPECT_FALSE(cylinder.Equals(CylinderZone(kCenter, 1001)));
  /* same radius, other shape */
  auto mat = CylinderZone::CreateMatCylinder(kCenter);
  EXPECT_FALSE(CylinderZone(kCenter, CylinderZone::kMatRadius).Equals(*mat));

  const SectorZone sector(kCenter, 1000, Angle::Degrees(10), Angle::Degrees(50));
  EXPECT_TRUE(sector.Equals(*sector.Clone()));
  EXPECT_FALSE(sector.Equals(SectorZone(kCenter, 1000, Angle::Degrees(10), Angle::Degrees(60))));

  const SymmetricSectorZone symmetric(kCenter, 1000, Angle::QuarterCircle());
  EXPECT_TRUE(symmetric.Equals(*symmetric.Clone()));
  EXPECT_FALSE(symmetric.Equals(SymmetricSectorZone(kCenter, 1000, Angle::HalfCircle())));

  /* a keyhole's inner radius is not compared */
  KeyholeZone keyhole(kCenter, 10000);
  KeyholeZone wider(kCenter, 10000);
  wider.SetInnerRadius(800);
  EXPECT_TRUE(keyhole.Equals(wider));
  EXPECT_FALSE(keyhole.Equals(KeyholeZone(kCenter, 10000, Angle::HalfCircle())));

  const AnnularSectorZone annulus(kCenter, 5000, Angle::Zero(), Angle::FullCircle(), 1000);
  EXPECT_TRUE(annulus.Equals(*annulus.Clone()));
  EXPECT_FALSE(annulus.Equals(
    AnnularSectorZone(kCenter, 5000, Angle::Zero(), Angle::FullCircle(), 1200)));

  const LineSectorZone line(kCenter, 2000);
  EXPECT_TRUE(line.Equals(*line.Clone()));
  EXPECT_FALSE(line.Equals(LineSectorZone(kCenter, 3000)));

  /* a clone keeps the orientation and the parameters */
  KeyholeZone oriented(kCenter, 10000);
  const GeoPoint next = Offset(kCenter, 180, 50000);
  oriented.SetLegs(nullptr, &next);
  auto copy = oriented.Clone(other_place);
  auto &k = static_cast<KeyholeZone &>(*copy);
  EXPECT_EQ(k.GetReference(), other_place);
  EXPECT_EQ(k.GetStartRadial(), oriented.GetStartRadial());
  EXPECT_EQ(k.GetInnerRadius(), oriented.GetInnerRadius());
}

TEST(ObservationZones, AnnulusOuterRadiusTakesInnerAlong)
{
  AnnularSectorZone annulus(kCenter, 5000, Angle::Zero(), Angle::FullCircle(), 3000);
  annulus.SetRadius(4000);
  EXPECT_DOUBLE_EQ(annulus.GetInnerRadius(), 3000);
  annulus.SetRadius(2000);
  EXPECT_DOUBLE_EQ(annulus.GetInnerRadius(), 2000);
  EXPECT_DOUBLE_EQ(annulus.GetRadius(), 2000);

  /* the sector end points follow the radius */
  SectorZone sector(kCenter, 1000, Angle::Degrees(0), Angle::Degrees(90));
  sector.SetRadius(3000);
  EXPECT_NEAR(kCenter.EllipsoidDistance(sector.GetSectorEnd()), 3000, 1);
}

TEST(ObservationZones, RandomPointInside)
{
  RandomGenerator random(42);
  const CylinderZone cylinder(kCenter, 1000);
  const SectorZone sector(kCenter, 5000, Angle::Degrees(0), Angle::Degrees(90));
  const KeyholeZone keyhole(kCenter, 10000);
  for (const ObservationZonePoint *zone :
       {static_cast<const ObservationZonePoint *>(&cylinder),
        static_cast<const ObservationZonePoint *>(&sector),
        static_cast<const ObservationZonePoint *>(&keyhole)})
    for (unsigned i = 0; i < 50; ++i)
      EXPECT_TRUE(zone->IsInSector(zone->GetRandomPointInSector(random, 1.)));

  /* the sequence depends on the seed only */
  RandomGenerator a(7), b(7);
  EXPECT_EQ(cylinder.GetRandomPointInSector(a, 1.), cylinder.GetRandomPointInSector(b, 1.));
}

TEST(ObservationZones, RandomPointEndsForZonesThatCannotBeHit)
{
  RandomGenerator random(1);

  /* an annulus thinner than the random distance step, and zones without area:
     the draws stop and the reference location is the answer */
  const AnnularSectorZone thin(kCenter, 5000, Angle::Zero(), Angle::FullCircle(), 4999.999);
  const CylinderZone negative(kCenter, -100);
  const SectorZone empty(kCenter, -5, Angle::Degrees(0), Angle::Degrees(90));

  EXPECT_EQ(thin.GetRandomPointInSector(random, 1.), kCenter);
  EXPECT_EQ(negative.GetRandomPointInSector(random, 1.), kCenter);
  EXPECT_EQ(empty.GetRandomPointInSector(random, 1.), kCenter);

  /* a cylinder of radius 0 holds exactly its centre */
  const CylinderZone point(kCenter, 0);
  EXPECT_EQ(point.GetRandomPointInSector(random, 1.), kCenter);
}

TEST(ObservationZones, PointKinds)
{
  using T = TaskPointFactoryType;
  struct Case {
    T type;
    Shape shape;
    double radius;
  };
  const Case cases[] = {
    {T::FaiStartQuadrant, Shape::FaiSector, 1000},
    {T::StartLine, Shape::Line, 1500},
    {T::StartCylinder, Shape::Cylinder, 3000},
    {T::FaiQuadrant, Shape::FaiSector, 10000},
    {T::KeyholeSector, Shape::CustomKeyhole, 3000},
    {T::DaecKeyhole, Shape::DaecKeyhole, 10000},
    {T::BgaFixedCourse, Shape::BgaFixedCourse, 20000},
    {T::BgaEnhancedOption, Shape::BgaEnhancedOption, 10000},
    {T::TurnPointCylinder, Shape::Cylinder, 3000},
    {T::MatCylinder, Shape::MatCylinder, 1609.344},
    {T::AreaCylinder, Shape::Cylinder, 3000},
    {T::AreaSector, Shape::Sector, 3000},
    {T::FaiFinishQuadrant, Shape::FaiSector, 1000},
    {T::FinishLine, Shape::Line, 1500},
    {T::FinishCylinder, Shape::Cylinder, 3000},
    {T::BgaStartSector, Shape::BgaStart, 5000},
    {T::AreaAnnularSector, Shape::AnnularSector, 3000},
    {T::SymmetricSector, Shape::SymmetricQuadrant, 3000},
    {T::AreaKeyhole, Shape::CustomKeyhole, 3000},
  };

  static_assert(std::size(cases) == TASK_POINT_FACTORY_TYPE_COUNT);
  for (const auto &c : cases) {
    auto zone = CreateObservationZone(c.type, kCenter, 3000);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->GetShape(), c.shape) << int(c.type);
    EXPECT_DOUBLE_EQ(static_cast<const CylinderZone &>(*zone).GetRadius(), c.radius)
      << int(c.type);
    EXPECT_STRNE(GetTaskPointFactoryTypeName(c.type), "");
    EXPECT_STRNE(GetTaskPointFactoryTypeDescription(c.type), "");

    /* every kind answers its questions; the reference is inside all but the line's half disk */
    EXPECT_FALSE(zone->GetBoundary().empty());
    EXPECT_TRUE(zone->IsInSector(kCenter)) << int(c.type);
    EXPECT_TRUE(zone->Equals(*zone->Clone()));
  }

  EXPECT_STREQ(GetTaskPointFactoryTypeName(T::StartLine), "Start line");
  EXPECT_STREQ(GetTaskPointFactoryTypeDescription(T::FinishCylinder),
               "Enter cylinder to finish.");

  /* the default kinds of the keyholes: inner radius 500 m, sector 90° or 180° */
  auto bga = CreateObservationZone(T::BgaEnhancedOption, kCenter, 0);
  EXPECT_DOUBLE_EQ(static_cast<const KeyholeZone &>(*bga).GetInnerRadius(), 500);
  EXPECT_EQ(static_cast<const KeyholeZone &>(*bga).GetSectorAngle(), Angle::HalfCircle());
}
