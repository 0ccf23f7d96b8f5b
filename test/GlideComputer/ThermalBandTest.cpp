#include "FlightData/ThermalBand.hpp"
#include "FlightData/ThermalLocatorInfo.hpp"
#include "FlightData/ClimbInfo.hpp"
#include "FlightData/CirclingInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "GlideComputer/Thermal/LiftSectorTracker.hpp"
#include "GlideComputer/Thermal/ThermalLocator.hpp"
#include "GlideComputer/Thermal/ThermalSource.hpp"
#include "Foundation/Geo/GeoVector.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

bool
AllFinite(const ThermalBand &band)
{
  if (!std::isfinite(band.h0) || !std::isfinite(band.dh))
    return false;
  for (unsigned i = 0; i < band.size; ++i) {
    const ThermalSlice &s = band.slices[i];
    if (!std::isfinite(s.time) || !std::isfinite(s.w_t) ||
        !std::isfinite(s.w_n) || !std::isfinite(s.n) || !std::isfinite(s.dt))
      return false;
  }
  return true;
}

ThermalBand
Climb(double from, double to, double rate, double t0 = 1000)
{
  ThermalBand band;
  band.Reset();
  double t = t0;
  for (double h = from; h <= to + 1e-9; h += rate, t += 1)
    band.Add(t, h);
  return band;
}

} // namespace

TEST(ThermalBand, ResolutionHalvesAsTheClimbGrows)
{
  const ThermalBand band = Climb(500, 1200, 1);
  EXPECT_DOUBLE_EQ(band.dh, 20);
  EXPECT_EQ(band.size, 37u);
  EXPECT_DOUBLE_EQ(band.h0, 500);
  ASSERT_TRUE(AllFinite(band));

  /* one metre a second: every crossed slice climbs at 1 m/s */
  for (unsigned i = 1; i + 2 < band.size; ++i)
    EXPECT_NEAR(band.slices[i].w_t, 1, 0.05) << "slice " << i;
}

TEST(ThermalBand, WholeMetresOnSliceBordersStayFinite)
{
  /* a dip to exactly a slice border under crossed slices */
  ThermalBand band;
  band.Reset();
  const double heights[] = {500, 505, 510, 515, 522, 528, 531, 537,
                            520, 525, 530, 540, 550};
  double t = 100;
  for (double h : heights) {
    band.Add(t, h);
    t += 2;
    ASSERT_TRUE(AllFinite(band)) << "after " << h << " m";
  }
  EXPECT_EQ(band.size, 7u);
}

TEST(ThermalBand, ShortClimbsAreNotMerged)
{
  ThermalBand accumulated;
  accumulated.Reset();

  accumulated.Merge(Climb(500, 525, 1));  /* 25 s */
  EXPECT_TRUE(accumulated.Empty());

  accumulated.Merge(Climb(500, 700, 2));  /* 100 s */
  EXPECT_EQ(accumulated.size, 22u);

  /* a second climb from lower down extends the band downwards */
  accumulated.Merge(Climb(300, 800, 2));
  EXPECT_LE(accumulated.h0, 300);
  EXPECT_GE(accumulated.GetCeiling(), 800);
  EXPECT_TRUE(AllFinite(accumulated));
  /* where both climbs crossed, the fill counts both */
  const unsigned middle = unsigned((600 - accumulated.h0) / accumulated.dh);
  EXPECT_NEAR(accumulated.slices[middle].n, 2, 0.01);
}

TEST(ThermalLocator, NeedsFivePointsAndFindsTheLift)
{
  const GeoPoint centre = GeoPoint::FromDegrees(7.5, 46.5);
  ThermalLocator locator;
  ThermalLocatorInfo info;
  info.Clear();

  /* circling 100 m around the centre, lift on the east side only */
  for (unsigned i = 0; i < 20; ++i) {
    const Angle bearing = Angle::Degrees(i * 18.);
    const GeoPoint p = GeoVector(100, bearing).EndPoint(centre);
    const double lift = bearing.sin() > 0 ? 3 : 0;
    locator.Process(true, 1000 + i, p, lift, SpeedVector::Zero(), info);
    if (i < 4) {
      EXPECT_FALSE(info.estimate_valid) << i + 1 << " points";
    } else if (i == 4) {
      EXPECT_TRUE(info.estimate_valid) << "5 points";
    }
  }

  ASSERT_TRUE(info.estimate_valid);
  const double lon_offset = (info.estimate_location.longitude -
                             centre.longitude).Degrees();
  EXPECT_GT(lon_offset, 0) << "the estimate moves towards the lift";
  EXPECT_LT(info.estimate_location.Distance(centre), 150.);

  /* leaving the circle drops the points */
  locator.Process(false, 1020, centre, 0, SpeedVector::Zero(), info);
  EXPECT_EQ(locator.GetCount(), 0u);
}

TEST(ThermalSource, FollowsTheLiftUpwindToTheGround)
{
  const GeoPoint thermal = GeoPoint::FromDegrees(7.5, 46.5);
  const SpeedVector wind(Angle::Degrees(270), 5);

  /* without terrain: down to sea level, upwind */
  auto s = EstimateThermalSource(nullptr, thermal, 1500, 1.5, wind);
  EXPECT_NEAR(thermal.Distance(s.location), 1500 / 1.5 * 5, 25);
  EXPECT_NEAR(thermal.Bearing(s.location).Degrees(), 270, 1);
  EXPECT_DOUBLE_EQ(s.ground_height, 0);

  /* no lift: the thermal itself */
  s = EstimateThermalSource(nullptr, thermal, 1500, 0, wind);
  EXPECT_EQ(s.location, thermal);
}

TEST(LiftSectors, TurningLeftFillsDescendingAndNorthPushesAnAverage)
{
  LiftDatabase db;
  LiftSectorTracker tracker;
  tracker.Reset(db);

  MoreData basic;
  basic.Reset();
  CirclingInfo circling;
  circling.Reset();
  circling.circling = true;
  circling.turn_rate_smoothed = -0.3;

  auto step = [&](double heading, double lift) {
    basic.attitude.heading = Angle::Degrees(heading);
    basic.attitude.heading_available.Update(1);
    basic.brutto_vario = lift;
    basic.brutto_vario_available.Update(1);
    tracker.Update(db, basic, circling);
  };

  step(100, 0);
  db.Clear();
  step(70, 2);
  /* sectors 10, 9, 8 and 7 (100°, 90°, 80°, 70°) got the lift */
  for (unsigned i : {7u, 8u, 9u, 10u})
    EXPECT_DOUBLE_EQ(db.values[i], 2) << "sector " << i;
  EXPECT_DOUBLE_EQ(db.values[11], 0);
  EXPECT_DOUBLE_EQ(db.values[6], 0);
  EXPECT_EQ(db.HistorySize(), 0u);

  step(20, 1);
  step(350, 1);  /* across north */
  EXPECT_EQ(db.HistorySize(), 1u);
  step(300, 1);
  EXPECT_EQ(db.HistorySize(), 1u);

  /* the end of circling clears the sectors */
  circling.circling = false;
  step(300, 1);
  EXPECT_EQ(db.HistorySize(), 0u);
  EXPECT_DOUBLE_EQ(db.values[8], 0);
}
