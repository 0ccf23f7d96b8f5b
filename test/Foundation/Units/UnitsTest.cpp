#include "Foundation/Units/UnitPresets.hpp"
#include "Foundation/Units/Units.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

/** Restores the current unit setting at the end of a test. */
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

} // namespace

TEST(Units, Conversions)
{
  struct Case {
    double system;
    Unit unit;
    double user;
    double tolerance;
  } cases[] = {
    {1000, Unit::KILOMETER, 1, 1e-12},
    {1852, Unit::NAUTICAL_MILES, 0.999999999, 5e-10},
    {1609.344, Unit::STATUTE_MILES, 1, 1e-8},
    {100, Unit::KNOTS, 194.384449, 1e-9},
    {10, Unit::KILOMETER_PER_HOUR, 36, 1e-12},
    {1, Unit::FEET_PER_MINUTE, 196.850394, 1e-9},
    {304.8, Unit::FLIGHT_LEVEL, 10, 1e-6},
    {300, Unit::DEGREES_CELCIUS, 26.85, 5e-3},
    {300, Unit::DEGREES_FAHRENHEIT, 80.33, 5e-3},
    {1013.25, Unit::INCH_MERCURY, 29.92, 5e-3},
    {1, Unit::HZ, 1, 0},
    {1, Unit::RPM, 60, 0},
    {5, Unit::UNDEFINED, 5, 0},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(int(c.unit));
    EXPECT_NEAR(Units::ToUserUnit(c.system, c.unit), c.user, c.tolerance);
    EXPECT_NEAR(Units::ToSysUnit(Units::ToUserUnit(c.system, c.unit), c.unit),
                c.system, 1e-9 * std::abs(c.system));
  }

  EXPECT_DOUBLE_EQ(Units::ToSysUnit(0, Unit::DEGREES_CELCIUS), 273.15);
  EXPECT_NEAR(Units::ToSysUnit(32, Unit::DEGREES_FAHRENHEIT), 273.15, 1e-9);

  EXPECT_EQ(Units::GetUnitName(Unit::UNDEFINED), nullptr);
  EXPECT_STREQ(Units::GetUnitName(Unit::DEGREES_CELCIUS), "°C");
  EXPECT_STREQ(Units::GetUnitName(Unit::KG_PER_M2), "kg/m²");
  EXPECT_STREQ(Units::GetUnitName(Unit::GRADIENT), ":1");
  EXPECT_STREQ(Units::GetUnitName(Unit::LITER), "l");
  // a value read from a damaged profile must not read past the table
  EXPECT_EQ(Units::GetUnitName(Unit(200)), nullptr);
}

TEST(Units, CurrentSettingByGroup)
{
  const UnitSetting setting{
    Unit::NAUTICAL_MILES, Unit::FEET, Unit::DEGREES_FAHRENHEIT,
    Unit::KNOTS, Unit::FEET_PER_MINUTE, Unit::METER_PER_SECOND,
    Unit::STATUTE_MILES_PER_HOUR, Unit::TORR, Unit::LB_PER_FT2,
    Unit::LB, Unit::HZ,
  };
  ScopedUserUnits scope{setting};

  const Unit expected[] = {
    Unit::UNDEFINED,
    Unit::NAUTICAL_MILES, Unit::FEET, Unit::DEGREES_FAHRENHEIT,
    Unit::KNOTS, Unit::FEET_PER_MINUTE, Unit::METER_PER_SECOND,
    Unit::STATUTE_MILES_PER_HOUR, Unit::TORR, Unit::LB_PER_FT2,
    Unit::LB, Unit::HZ,
    Unit::UNDEFINED,
  };
  for (unsigned g = 0; g < std::size(expected); ++g)
    EXPECT_EQ(Units::GetUserUnitByGroup(UnitGroup(g)), expected[g]) << g;

  EXPECT_EQ(Units::GetUserUnitByGroup(UnitGroup(255)), Unit::UNDEFINED);
  EXPECT_EQ(Units::GetUserVerticalSpeedUnit(), Unit::FEET_PER_MINUTE);
  EXPECT_STREQ(Units::GetUserDistanceUnitName(), "NM");
  EXPECT_STREQ(Units::GetUserTaskSpeedUnitName(), "mph");
  EXPECT_STREQ(Units::GetUserTemperatureUnitName(), "°F");
  EXPECT_NEAR(Units::ToUserAltitude(1000), 3280.8399, 1e-9);
  EXPECT_NEAR(Units::ToUserSpeed(100), 194.384449, 1e-9);
}

TEST(Units, InitialSetting)
{
  // before any profile: European units without a rotation unit
  const UnitSetting &initial = Units::GetUserUnits();
  UnitSetting expected = GetUnitPreset(UnitSystem::EUROPEAN);
  expected.rotation_unit = Unit::UNDEFINED;
  EXPECT_EQ(initial, expected);
}

TEST(UnitPresets, FindAndNames)
{
  const char *names[] = {"European", "British", "American", "Australian"};
  for (unsigned i = 0; i < UNIT_PRESET_COUNT; ++i) {
    EXPECT_STREQ(GetUnitPresetName(i), names[i]);
    EXPECT_EQ(FindUnitPreset(GetUnitPreset(i)), i + 1);
  }

  const UnitSetting australian{
    Unit::KILOMETER, Unit::FEET, Unit::DEGREES_CELCIUS,
    Unit::KNOTS, Unit::KNOTS, Unit::KNOTS, Unit::KILOMETER_PER_HOUR,
    Unit::HECTOPASCAL, Unit::KG_PER_M2, Unit::KG, Unit::RPM,
  };
  EXPECT_EQ(FindUnitPreset(australian), 4u);

  // a single changed unit makes it custom; so does any other group
  for (unsigned g = 1; g <= 11; ++g) {
    UnitSetting custom = australian;
    Unit *units = &custom.distance_unit;
    units[g - 1] = units[g - 1] == Unit::LB ? Unit::KG : Unit::LB;
    EXPECT_EQ(FindUnitPreset(custom), 0u) << g;
  }

  // British differs from Australian only in the pressure unit
  UnitSetting british = australian;
  british.pressure_unit = Unit::MILLIBAR;
  EXPECT_EQ(FindUnitPreset(british), 2u);
}

/* A reader that formats in a loop while another thread replaces the
   setting must always see one of the two settings, never a mix; run
   under ThreadSanitizer this also proves there is no data race. */
TEST(Units, ReplacedSettingIsNeverSeenHalfWritten)
{
  const UnitSetting &a = GetUnitPreset(UnitSystem::EUROPEAN);
  const UnitSetting &b = GetUnitPreset(UnitSystem::AMERICAN);
  ScopedUserUnits scope{a};

  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (unsigned i = 0; !done.load(std::memory_order_relaxed); ++i)
      Units::SetUserUnits(i % 2 ? a : b);
  });

  unsigned mixed = 0;
  for (unsigned i = 0; i < 20000; ++i) {
    const UnitSetting seen = Units::GetUserUnits();
    if (!(seen == a) && !(seen == b))
      ++mixed;
  }

  done = true;
  writer.join();
  EXPECT_EQ(mixed, 0u);
}
