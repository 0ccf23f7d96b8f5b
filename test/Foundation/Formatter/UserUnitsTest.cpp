#include "Foundation/Formatter/AngleFormatter.hpp"
#include "Foundation/Formatter/NumberFormatter.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/Geo/Angle.hpp"
#include "Foundation/Units/UnitPresets.hpp"
#include "Foundation/Units/Units.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

class ScopedUserUnits {
  UnitSetting previous = Units::GetUserUnits();

public:
  explicit ScopedUserUnits(const UnitSetting &setting) noexcept {
    Units::SetUserUnits(setting);
  }

  ~ScopedUserUnits() noexcept {
    Units::SetUserUnits(previous);
  }
};

UnitSetting
With(Unit distance, Unit altitude, Unit speed, Unit vertical_speed)
{
  UnitSetting s = GetUnitPreset(UnitSystem::EUROPEAN);
  s.distance_unit = distance;
  s.altitude_unit = altitude;
  s.speed_unit = s.task_speed_unit = speed;
  s.vertical_speed_unit = vertical_speed;
  return s;
}

} // namespace

TEST(UserUnits, IntegersAndAutoDecimals)
{
  char buffer[32];
  {
    ScopedUserUnits units{With(Unit::KILOMETER, Unit::FEET,
                               Unit::KILOMETER_PER_HOUR, Unit::METER_PER_SECOND)};
    FormatUserAltitude(1000, buffer);
    EXPECT_STREQ(buffer, "3281 ft");
    FormatUserAltitude(1000, buffer, false);
    EXPECT_STREQ(buffer, "3281");
    FormatRelativeUserAltitude(-30.48, buffer);
    EXPECT_STREQ(buffer, "-100 ft");
    FormatRelativeUserAltitude(30.48, buffer);
    EXPECT_STREQ(buffer, "+100 ft");
    FormatRelativeUserAltitude(0, buffer, false);
    EXPECT_STREQ(buffer, "+0");

    FormatUserSpeed(27.7, buffer);
    EXPECT_STREQ(buffer, "99.7 km/h");
    FormatUserSpeed(27.8, buffer);
    EXPECT_STREQ(buffer, "100 km/h");
    FormatUserSpeed(27.7, buffer, true, false);
    EXPECT_STREQ(buffer, "100 km/h");
    FormatUserTaskSpeed(-10, buffer, false);
    EXPECT_STREQ(buffer, "-36.0");

    FormatUserMass(450.4, buffer);
    EXPECT_STREQ(buffer, "450 kg");
  }

  {
    ScopedUserUnits units{With(Unit::KILOMETER, Unit::METER,
                               Unit::KILOMETER_PER_HOUR, Unit::METER_PER_SECOND)};
    // halves are rounded away from zero
    FormatUserAltitude(0.5, buffer);
    EXPECT_STREQ(buffer, "1 m");
    FormatUserAltitude(-0.5, buffer);
    EXPECT_STREQ(buffer, "-1 m");

    // a value that is not a number must not reach an integer conversion
    FormatUserAltitude(std::nan(""), buffer);
    EXPECT_STREQ(buffer, "0 m");
    FormatUserAltitude(1e300, buffer, false);
    EXPECT_EQ(std::string(buffer), std::to_string(std::numeric_limits<long>::max()));
  }
}

TEST(UserUnits, VerticalSpeed)
{
  char buffer[32];
  {
    ScopedUserUnits units{With(Unit::KILOMETER, Unit::METER,
                               Unit::KILOMETER_PER_HOUR, Unit::METER_PER_SECOND)};
    FormatUserVerticalSpeed(1.26, buffer);
    EXPECT_STREQ(buffer, "+1.3 m/s");
    FormatUserVerticalSpeed(-0.04, buffer);
    EXPECT_STREQ(buffer, "-0.0 m/s");
    FormatUserVerticalSpeed(1.26, buffer, false, false);
    EXPECT_STREQ(buffer, "1.3");
    EXPECT_STREQ(GetUserVerticalSpeedFormat(true, true), "%+.1f %s");
    EXPECT_DOUBLE_EQ(GetUserVerticalSpeedStep(), 0.1);
  }

  {
    ScopedUserUnits units{With(Unit::KILOMETER, Unit::FEET,
                               Unit::KNOTS, Unit::FEET_PER_MINUTE)};
    FormatUserVerticalSpeed(1, buffer);
    EXPECT_STREQ(buffer, "+197 fpm");
    FormatUserVerticalSpeed(1, buffer, true, false);
    EXPECT_STREQ(buffer, "197 fpm");
    EXPECT_STREQ(GetUserVerticalSpeedFormat(false, true), "%+.0f");
    EXPECT_DOUBLE_EQ(GetUserVerticalSpeedStep(), 10);
  }

  {
    ScopedUserUnits units{With(Unit::KILOMETER, Unit::FEET,
                               Unit::KNOTS, Unit::KNOTS)};
    FormatUserVerticalSpeed(1, buffer, false);
    EXPECT_STREQ(buffer, "+1.9");
    EXPECT_STREQ(GetUserVerticalSpeedFormat(false, false), "%.1f");
    EXPECT_DOUBLE_EQ(GetUserVerticalSpeedStep(), 0.2);
  }
}

TEST(UserUnits, DistanceAndWingLoading)
{
  struct Case {
    double metres;
    Unit unit;
    double small_limit;
    const char *expected;
    Unit used;
  } cases[] = {
    {800, Unit::KILOMETER, 1000, "800 m", Unit::METER},
    {1500, Unit::KILOMETER, 1000, "1.50 km", Unit::KILOMETER},
    {15000, Unit::KILOMETER, 1000, "15.0 km", Unit::KILOMETER},
    {150000, Unit::KILOMETER, 1000, "150 km", Unit::KILOMETER},
    {800, Unit::KILOMETER, 0, "0.80 km", Unit::KILOMETER},
    {0, Unit::KILOMETER, 0, "0.00 m", Unit::METER},
    {150, Unit::NAUTICAL_MILES, 1000, "492 ft", Unit::FEET},
    {1852, Unit::NAUTICAL_MILES, 1000, "1.00 NM", Unit::NAUTICAL_MILES},
    {5000, Unit::STATUTE_MILES, 1000, "3.11 mi", Unit::STATUTE_MILES},
    {250, Unit::METER, 1000, "250 m", Unit::METER},
  };

  for (const auto &c : cases) {
    char buffer[32];
    EXPECT_EQ(FormatUnitDistanceSmart(buffer, c.metres, c.unit, true,
                                      c.small_limit, 100), c.used) << c.expected;
    EXPECT_STREQ(buffer, c.expected);
  }

  char buffer[32];
  {
    ScopedUserUnits units{With(Unit::NAUTICAL_MILES, Unit::FEET,
                               Unit::KNOTS, Unit::KNOTS)};
    FormatUserDistance(18520, buffer, true, 1);
    EXPECT_STREQ(buffer, "10.0 NM");
    EXPECT_EQ(FormatUserDistanceSmart(100, buffer, false, 1000, 100), Unit::FEET);
    EXPECT_STREQ(buffer, "328");
  }

  FormatUnitWingLoading(buffer, sizeof(buffer), 20, Unit::KG_PER_M2, true);
  EXPECT_STREQ(buffer, "20.0 kg/m²");
  FormatUnitWingLoading(buffer, sizeof(buffer), 20.1, Unit::KG_PER_M2, false);
  EXPECT_STREQ(buffer, "20");

  // a cut never leaves half of a two-byte character behind
  char small[10];
  FormatUnitWingLoading(small, sizeof(small), 20, Unit::KG_PER_M2, true);
  EXPECT_STREQ(small, "20.0 kg/m");
  FormatUnitWingLoading(nullptr, 0, 20, Unit::KG_PER_M2, true);
}

TEST(ValueFormatter, BearingsAndDecimals)
{
  struct Case {
    double degrees;
    const char *bearing, *delta;
  } cases[] = {
    {0, "0°", "«»"},
    {1, "1°", "«»"},
    {1.6, "2°", "2°»"},
    {30, "30°", "30°»"},
    {-30, "330°", "«30°"},
    {359.6, "360°", "«»"},
    {180, "180°", "180°»"},
    {725, "5°", "5°»"},
  };

  for (const auto &c : cases) {
    char buffer[32];
    FormatBearing(buffer, sizeof(buffer), Angle::Degrees(c.degrees));
    EXPECT_STREQ(buffer, c.bearing) << c.degrees;
    FormatAngleDelta(buffer, sizeof(buffer), Angle::Degrees(c.degrees));
    EXPECT_STREQ(buffer, c.delta) << c.degrees;
  }

  char buffer[32];
  FormatBearing(buffer, sizeof(buffer), Angle::Degrees(90), "T");
  EXPECT_STREQ(buffer, "90° T");
  FormatBearing(buffer, sizeof(buffer), Angle::Radians(std::nan("")));
  EXPECT_STREQ(buffer, "");

  // the degree sign is two bytes: a cut drops it whole
  char small[4];
  FormatBearing(small, sizeof(small), Angle::Degrees(90));
  EXPECT_STREQ(small, "90");

  FormatDecimal(buffer, sizeof(buffer), 99.94);
  EXPECT_STREQ(buffer, "99.9");
  FormatDecimal(buffer, sizeof(buffer), -99.94);
  EXPECT_STREQ(buffer, "-99.9");
  FormatDecimal(buffer, sizeof(buffer), 100.4);
  EXPECT_STREQ(buffer, "100");
}

TEST(ValueFormatter, ByteSize)
{
  struct Case {
    std::uint64_t bytes;
    const char *normal, *simplified;
  } cases[] = {
    {0, "0 B", "0B"},
    {1023, "1023 B", "1023B"},
    {1024, "1.00 KB", "1.0K"},
    {1536, "1.50 KB", "1.5K"},
    {15 * 1024 + 512, "15.5 KB", "15.5K"},
    {150ull << 20, "150 MB", "150M"},
    {5ull << 30, "5.00 GB", "5.0G"},
    {3ull << 40, "3.00 TB", "3.0T"},
    {2048ull << 40, "2048 TB", "2048T"},
    {~0ull, "16777216 TB", "16777216T"},
  };

  for (const auto &c : cases) {
    char buffer[32];
    FormatByteSize(buffer, sizeof(buffer), c.bytes, false);
    EXPECT_STREQ(buffer, c.normal) << c.bytes;
    FormatByteSize(buffer, sizeof(buffer), c.bytes, true);
    EXPECT_STREQ(buffer, c.simplified) << c.bytes;
  }
}
