#include "Foundation/Time/BrokenDateTime.hpp"
#include "Foundation/Time/SunEphemeris.hpp"
#include "Foundation/Geo/GeoPoint.hpp"

#include <gtest/gtest.h>

#include <cmath>

using SunEphemeris::CalcAzimuth;
using SunEphemeris::CalcSunTimes;

TEST(SunEphemeris, DayLength)
{
  // at the equator the half-day term vanishes: 12 h whatever the season
  for (unsigned month : {1, 3, 6, 9, 12}) {
    const auto r = CalcSunTimes(GeoPoint::FromDegrees(30, 0),
                                BrokenDateTime(2024, month, 21, 12, 0, 0),
                                RoughTimeDelta(0));
    EXPECT_NEAR(r.day_length, 12, 1e-9) << month;
    EXPECT_NEAR(r.time_of_sunset - r.time_of_sunrise, 12, 1e-9);
    EXPECT_NEAR(r.time_of_noon - r.time_of_sunrise, 6, 1e-9);
  }

  // near the equinox at 50° N: about 12 h 8 min
  const auto equinox = CalcSunTimes(GeoPoint::FromDegrees(0, 50),
                                    BrokenDateTime(2024, 3, 20, 3, 0, 0),
                                    RoughTimeDelta(0));
  EXPECT_NEAR(equinox.day_length, 12 + 8 / 60., 3 / 60.);

  // the southern hemisphere mirrors the northern one half a year later
  const auto north = CalcSunTimes(GeoPoint::FromDegrees(0, 45),
                                  BrokenDateTime(2024, 6, 21, 12, 0, 0),
                                  RoughTimeDelta(0));
  const auto south = CalcSunTimes(GeoPoint::FromDegrees(0, -45),
                                  BrokenDateTime(2024, 12, 21, 12, 0, 0),
                                  RoughTimeDelta(0));
  EXPECT_NEAR(north.day_length, south.day_length, 5 / 60.);
  EXPECT_GT(north.day_length, 15);
}

TEST(SunEphemeris, PolarNightIsNotANumber)
{
  const auto r = CalcSunTimes(GeoPoint::FromDegrees(20, 70),
                              BrokenDateTime(2024, 12, 21, 12, 0, 0),
                              RoughTimeDelta(60));
  EXPECT_TRUE(std::isnan(r.day_length));
  EXPECT_TRUE(std::isnan(r.time_of_sunrise));
  EXPECT_TRUE(std::isnan(r.time_of_sunset));

  // midnight sun as well
  const auto summer = CalcSunTimes(GeoPoint::FromDegrees(20, 70),
                                   BrokenDateTime(2024, 6, 21, 12, 0, 0),
                                   RoughTimeDelta(60));
  EXPECT_TRUE(std::isnan(summer.time_of_sunset));

  // the azimuth is still defined
  EXPECT_FALSE(std::isnan(r.azimuth.Radians()));
}

TEST(SunEphemeris, TimesMatchAlmanac)
{
  /* Munich on midsummer day, in local summer time (UTC+2): sunrise 05:12,
     sunset 21:17, noon 13:14 */
  const GeoPoint munich = GeoPoint::FromDegrees(11.576, 48.137);
  const auto r = CalcSunTimes(munich, BrokenDateTime(2024, 6, 21, 10, 0, 0),
                              RoughTimeDelta(120));
  const double minute = 1 / 60.;
  EXPECT_NEAR(r.time_of_sunrise, 5 + 12 * minute, 3 * minute);
  EXPECT_NEAR(r.time_of_sunset, 21 + 17 * minute, 3 * minute);
  // twilight comes from the declination moved by 6°, a rough model: it
  // lies before sunrise and after sunset, symmetric about noon
  EXPECT_LT(r.morning_twilight, r.time_of_sunrise - 20 * minute);
  EXPECT_GT(r.evening_twilight, r.time_of_sunset + 20 * minute);
  EXPECT_NEAR(r.time_of_noon - r.morning_twilight,
              r.evening_twilight - r.time_of_noon, 1e-9);
  EXPECT_NEAR(r.time_of_noon, 13 + 14 * minute, 3 * minute);

  // only the whole hour of the time takes part in the times
  const auto later = CalcSunTimes(munich, BrokenDateTime(2024, 6, 21, 10, 59, 59),
                                  RoughTimeDelta(120));
  EXPECT_EQ(later.time_of_sunrise, r.time_of_sunrise);
  EXPECT_EQ(later.time_of_sunset, r.time_of_sunset);
  EXPECT_EQ(later.morning_twilight, r.morning_twilight);
  EXPECT_NE(later.azimuth.Radians(), r.azimuth.Radians());

  // the offset moves the clock times by itself
  const auto utc = CalcSunTimes(munich, BrokenDateTime(2024, 6, 21, 10, 0, 0),
                                RoughTimeDelta(0));
  EXPECT_NEAR(r.time_of_sunrise - utc.time_of_sunrise, 2, 1e-9);
}

TEST(SunEphemeris, Azimuth)
{
  const GeoPoint p = GeoPoint::FromDegrees(0, 48);
  const BrokenDateTime noon(2024, 6, 21, 12, 0, 0);

  // at noon of the given clock the sun stands due south
  EXPECT_NEAR(CalcAzimuth(p, noon, RoughTimeDelta(0)).AsBearing().Degrees(),
              180, 1e-6);
  // an hour later it has moved west of south, an hour before east
  const double pm = CalcAzimuth(p, BrokenDateTime(2024, 6, 21, 13, 0, 0),
                                RoughTimeDelta(0)).AsBearing().Degrees();
  const double am = CalcAzimuth(p, BrokenDateTime(2024, 6, 21, 11, 0, 0),
                                RoughTimeDelta(0)).AsBearing().Degrees();
  EXPECT_GT(pm, 190);
  EXPECT_LT(pm, 270);
  // symmetric but for the declination moving within the two hours
  EXPECT_NEAR(am, 360 - pm, 1e-2);

  // the same as the full calculation, which also takes the minutes
  const BrokenDateTime t(2024, 6, 21, 15, 30, 0);
  EXPECT_EQ(CalcAzimuth(p, t, RoughTimeDelta(60)).Radians(),
            CalcSunTimes(p, t, RoughTimeDelta(60)).azimuth.Radians());
  EXPECT_NE(CalcAzimuth(p, t, RoughTimeDelta(0)).Radians(),
            CalcAzimuth(p, BrokenDateTime(2024, 6, 21, 15, 0, 0),
                        RoughTimeDelta(0)).Radians());
}
