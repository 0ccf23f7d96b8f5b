#include "GlideComputer/Convection/CuSonde.hpp"
#include "GlideComputer/Wave/WaveDetector.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/FlyingState.hpp"
#include "FlightData/MoreData.hpp"
#include "Foundation/Geo/GeoVector.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

/** One fix a second along a line, with a netto vario per phase. */
struct WaveRig {
  WaveDetector detector;
  MoreData basic;
  FlyingState flight;
  WaveResult output;
  GeoPoint location = GeoPoint::FromDegrees(7.5, 46.5);
  Angle course = Angle::Degrees(10);
  double time = 36000;

  WaveRig() {
    basic.Reset();
    flight.Reset();
    flight.flying = true;
    flight.release_time = 100;
    output.Clear();
  }

  void Fly(unsigned seconds, double netto) {
    for (unsigned i = 0; i < seconds; ++i) {
      time += 1;
      location = GeoVector(30, course).EndPoint(location);
      basic.clock = time;
      basic.SetTimeOfDay(time);
      basic.location = location;
      basic.location_available.Update(time);
      basic.netto_vario = netto;
      basic.netto_vario_available.Update(time);
      detector.Compute(basic, flight, output, true);
    }
  }
};

WaveInfo
Line(GeoPoint start, double bearing_deg, double length, double time)
{
  WaveInfo w;
  w.a = start;
  w.b = GeoVector(length, Angle::Degrees(bearing_deg)).EndPoint(start);
  w.location = GeoVector(length / 2, Angle::Degrees(bearing_deg)).EndPoint(start);
  w.normal = (w.a.Bearing(w.b) + Angle::QuarterCircle()).AsBearing();
  w.time = time;
  return w;
}

} // namespace

TEST(Wave, RunsNeedMoreThanThirtySamples)
{
  for (const unsigned samples : {30u, 31u}) {
    WaveRig rig;
    rig.Fly(1, 1.5);  /* primes the time step */
    rig.Fly(samples, 1.5);
    EXPECT_EQ(rig.output.count, 1u) << "the line being built";
    rig.Fly(5, -1);
    EXPECT_EQ(rig.detector.GetWaves().size(), samples > 30 ? 1u : 0u)
      << samples << " samples";
  }
}

TEST(Wave, LineFollowsTheTrack)
{
  WaveRig rig;
  rig.Fly(1, 1.5);
  rig.Fly(60, 1.5);
  rig.Fly(5, -1);
  ASSERT_EQ(rig.detector.GetWaves().size(), 1u);
  const WaveInfo &w = rig.detector.GetWaves().front();
  EXPECT_NEAR(w.GetLength(), 59 * 30, 100);
  EXPECT_NEAR(std::fabs((w.normal - Angle::Degrees(100)).AsDelta().Degrees()), 0, 3);
  ASSERT_EQ(rig.output.count, 1u);
}

TEST(Wave, EngineRunningGivesNoLines)
{
  WaveRig rig;
  rig.flight.powered = true;
  rig.Fly(60, 1.5);
  rig.Fly(5, -1);
  EXPECT_TRUE(rig.detector.GetWaves().empty());
  EXPECT_EQ(rig.output.count, 0u);
}

TEST(Wave, DisablingEmptiesTheList)
{
  WaveRig rig;
  rig.Fly(1, 1.5);
  rig.Fly(40, 1.5);
  rig.Fly(5, -1);
  ASSERT_EQ(rig.output.count, 1u);
  rig.detector.Compute(rig.basic, rig.flight, rig.output, false);
  EXPECT_EQ(rig.output.count, 0u);
  rig.detector.Compute(rig.basic, rig.flight, rig.output, true);
  EXPECT_TRUE(rig.detector.GetWaves().empty());
}

TEST(Wave, ParallelRunsAlongARidgeMerge)
{
  const GeoPoint start = GeoPoint::FromDegrees(7.5, 46.5);
  const GeoPoint halfway = GeoVector(2500, Angle::Degrees(0)).EndPoint(start);

  WaveDetector close;
  close.Merge(Line(start, 0, 5000, 100));
  close.Merge(Line(halfway, 5, 5000, 200));
  ASSERT_EQ(close.GetWaves().size(), 1u);
  EXPECT_GT(close.GetWaves().front().GetLength(), 7000);
  EXPECT_DOUBLE_EQ(close.GetWaves().front().time, 200);

  WaveDetector apart;
  apart.Merge(Line(start, 0, 5000, 100));
  apart.Merge(Line(halfway, 25, 5000, 200));
  EXPECT_EQ(apart.GetWaves().size(), 2u);

  /* the same direction far away along the ridge stays apart */
  WaveDetector far;
  far.Merge(Line(start, 0, 5000, 100));
  far.Merge(Line(GeoVector(20000, Angle::Degrees(0)).EndPoint(start), 0, 5000, 200));
  EXPECT_EQ(far.GetWaves().size(), 2u);
}

namespace {

/** A sounding: climbing at 1 m/s in air of a fixed lapse rate. */
struct SondeRig {
  CuSonde sonde;
  MoreData basic;
  DerivedInfo calculated;

  SondeRig() {
    basic.Reset();
    calculated.flight.flying = true;
    calculated.flight.takeoff_time = 0;
    calculated.flight.takeoff_altitude = 0;
  }

  void At(double altitude, double humidity = -1) {
    basic.clock += 1;
    basic.gps_altitude = altitude;
    basic.gps_altitude_available.Update(basic.clock);
    basic.temperature = 293.15 - 0.0065 * altitude;
    basic.temperature_available.Update(basic.clock);
    if (humidity >= 0) {
      basic.humidity = humidity;
      basic.humidity_available.Update(basic.clock);
    }
    sonde.UpdateMeasurements(basic, calculated);
  }
};

} // namespace

TEST(CuSonde, LevelsFromClimbs)
{
  SondeRig rig;
  rig.At(1450);
  rig.At(1510);
  EXPECT_TRUE(rig.sonde.levels[15].has_air_temperature);
  EXPECT_FALSE(rig.sonde.levels[14].has_air_temperature);
  EXPECT_EQ(rig.sonde.last_level, 15u);

  /* descending into 14 updates level 15 again */
  rig.At(1490);
  EXPECT_NEAR(rig.sonde.levels[15].air_temperature,
              ((293.15 - 0.0065 * 1510) + (293.15 - 0.0065 * 1490)) / 2, 1e-9);

  /* above 10000 m nothing is recorded */
  rig.At(10050);
  EXPECT_EQ(rig.sonde.last_level, 14u);
}

TEST(CuSonde, ThermalHeightAndCloudBase)
{
  /* dry: the thermal index -5 + 0.00324 z reaches -1.6 K at 1049 m */
  SondeRig dry;
  for (double h = 0; h <= 3000; h += 10)
    dry.At(h);
  EXPECT_NEAR(dry.sonde.thermal_height, 1049, 60);
  EXPECT_DOUBLE_EQ(dry.sonde.cloud_base, 0) << "no humidity, no cloud base";

  /* a warmer day, at once */
  dry.sonde.SetForecastTemperature(300.15);
  EXPECT_NEAR(dry.sonde.thermal_height, 1667, 60);

  SondeRig humid;
  for (double h = 0; h <= 3000; h += 10)
    humid.At(h, 80);
  EXPECT_GT(humid.sonde.cloud_base, 1000);
  EXPECT_LT(humid.sonde.cloud_base, 4500);
}

TEST(CuSonde, NothingOnTheGroundOrWithoutTemperature)
{
  SondeRig rig;
  rig.calculated.flight.flying = false;
  rig.At(1450);
  rig.At(1510);
  EXPECT_FALSE(rig.sonde.levels[15].has_air_temperature);
  EXPECT_EQ(rig.sonde.last_level, 0u);

  rig.calculated.flight.flying = true;
  rig.basic.temperature_available.Clear();
  rig.basic.gps_altitude = 1450;
  rig.basic.gps_altitude_available.Update(rig.basic.clock + 1);
  rig.sonde.UpdateMeasurements(rig.basic, rig.calculated);
  EXPECT_EQ(rig.sonde.last_level, 0u);
}
