#include "UserUnits.hpp"
#include "BufferPrintf.hpp"
#include "Foundation/Units/Units.hpp"

#include <cmath>
#include <limits>

namespace {

const char *
UnitName(Unit unit) noexcept
{
  /* printf must never get a null string */
  const char *name = Units::GetUnitName(unit);
  return name != nullptr ? name : "";
}

/* rounded to the nearest integer, halves away from zero; a value out of
   range is clamped instead of converted undefinedly */
long
RoundToLong(double v) noexcept
{
  if (std::isnan(v))
    return 0;
  if (v >= 9.2e18)
    return std::numeric_limits<long>::max();
  if (v <= -9.2e18)
    return std::numeric_limits<long>::min();
  return std::lround(v);
}

const char *
VerticalSpeedFormat(Unit unit, bool include_unit, bool sign) noexcept
{
  static constexpr const char *formats[2][2][2] = {
    /* not fpm */ {{"%.1f", "%+.1f"}, {"%.1f %s", "%+.1f %s"}},
    /* fpm */ {{"%.0f", "%+.0f"}, {"%.0f %s", "%+.0f %s"}},
  };

  return formats[unit == Unit::FEET_PER_MINUTE][include_unit][sign];
}

} // namespace

void
FormatUnitValue(std::span<char> buffer, double value, Unit unit,
                bool include_unit, int precision) noexcept
{
  const double v = Units::ToUserUnit(value, unit);
  if (include_unit)
    BufferPrintf(buffer.data(), buffer.size(), "%.*f %s",
                 precision, v, UnitName(unit));
  else
    BufferPrintf(buffer.data(), buffer.size(), "%.*f", precision, v);
}

void
FormatUserValueAuto(std::span<char> buffer, double value, Unit unit,
                    bool include_unit, bool allow_decimal) noexcept
{
  const double v = Units::ToUserUnit(value, unit);
  const int precision = allow_decimal && v < 100 ? 1 : 0;
  if (include_unit)
    BufferPrintf(buffer.data(), buffer.size(), "%.*f %s",
                 precision, v, UnitName(unit));
  else
    BufferPrintf(buffer.data(), buffer.size(), "%.*f", precision, v);
}

void
FormatUnitInteger(std::span<char> buffer, double value, Unit unit,
                  bool include_unit, bool sign) noexcept
{
  const long v = RoundToLong(Units::ToUserUnit(value, unit));
  if (include_unit)
    BufferPrintf(buffer.data(), buffer.size(), sign ? "%+ld %s" : "%ld %s",
                 v, UnitName(unit));
  else
    BufferPrintf(buffer.data(), buffer.size(), sign ? "%+ld" : "%ld", v);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"

void
FormatUnitVerticalSpeed(std::span<char> buffer, double value, Unit unit,
                        bool include_unit, bool sign) noexcept
{
  const double v = Units::ToUserUnit(value, unit);
  const char *format = VerticalSpeedFormat(unit, include_unit, sign);
  if (include_unit)
    BufferPrintf(buffer.data(), buffer.size(), format, v, UnitName(unit));
  else
    BufferPrintf(buffer.data(), buffer.size(), format, v);
}

#pragma GCC diagnostic pop

void
FormatUnitWingLoading(char *buffer, std::size_t size, double value, Unit unit,
                      bool include_unit) noexcept
{
  if (buffer == nullptr || size == 0)
    return;

  const double v = Units::ToUserUnit(value, unit);
  const int precision = v <= 20 ? 1 : 0;
  if (include_unit)
    BufferPrintf(buffer, size, "%.*f %s", precision, v, UnitName(unit));
  else
    BufferPrintf(buffer, size, "%.*f", precision, v);
}

Unit
FormatUnitDistanceSmart(std::span<char> buffer, double value, Unit unit,
                        bool include_unit, double small_unit_limit,
                        double precision_limit) noexcept
{
  Unit small_unit = Unit::UNDEFINED;
  if (unit == Unit::KILOMETER)
    small_unit = Unit::METER;
  else if (unit == Unit::NAUTICAL_MILES || unit == Unit::STATUTE_MILES)
    small_unit = Unit::FEET;

  if (small_unit != Unit::UNDEFINED &&
      Units::ToUserUnit(value, small_unit) <= small_unit_limit)
    unit = small_unit;

  const double v = Units::ToUserUnit(value, unit);
  const int precision = v >= precision_limit ? 0
    : v > precision_limit / 10 ? 1
    : 2;

  FormatUnitValue(buffer, value, unit, include_unit, precision);
  return unit;
}

void
FormatUserAltitude(double value, std::span<char> buffer,
                   bool include_unit) noexcept
{
  FormatUnitInteger(buffer, value, Units::GetUserAltitudeUnit(),
                    include_unit, false);
}

void
FormatRelativeUserAltitude(double value, std::span<char> buffer,
                           bool include_unit) noexcept
{
  FormatUnitInteger(buffer, value, Units::GetUserAltitudeUnit(),
                    include_unit, true);
}

void
FormatUserMass(double value, std::span<char> buffer,
               bool include_unit) noexcept
{
  FormatUnitInteger(buffer, value, Units::GetUserMassUnit(),
                    include_unit, false);
}

void
FormatUserDistance(double value, std::span<char> buffer,
                   bool include_unit, int precision) noexcept
{
  FormatUnitValue(buffer, value, Units::GetUserDistanceUnit(),
                  include_unit, precision);
}

Unit
FormatUserDistanceSmart(double value, std::span<char> buffer,
                        bool include_unit, double small_unit_limit,
                        double precision_limit) noexcept
{
  return FormatUnitDistanceSmart(buffer, value, Units::GetUserDistanceUnit(),
                                 include_unit, small_unit_limit,
                                 precision_limit);
}

void
FormatUserSpeed(double value, std::span<char> buffer,
                bool include_unit, bool allow_decimal) noexcept
{
  FormatUserValueAuto(buffer, value, Units::GetUserSpeedUnit(),
                      include_unit, allow_decimal);
}

void
FormatUserTaskSpeed(double value, std::span<char> buffer,
                    bool include_unit, bool allow_decimal) noexcept
{
  FormatUserValueAuto(buffer, value, Units::GetUserTaskSpeedUnit(),
                      include_unit, allow_decimal);
}

void
FormatUserVerticalSpeed(double value, std::span<char> buffer,
                        bool include_unit, bool sign) noexcept
{
  FormatUnitVerticalSpeed(buffer, value, Units::GetUserVerticalSpeedUnit(),
                          include_unit, sign);
}

void
FormatUserWingLoading(double value, char *buffer, std::size_t size,
                      bool include_unit) noexcept
{
  FormatUnitWingLoading(buffer, size, value, Units::GetUserWingLoadingUnit(),
                        include_unit);
}

const char *
GetUserVerticalSpeedFormat(bool include_unit, bool sign) noexcept
{
  return VerticalSpeedFormat(Units::GetUserVerticalSpeedUnit(),
                             include_unit, sign);
}

double
GetUserVerticalSpeedStep() noexcept
{
  switch (Units::GetUserVerticalSpeedUnit()) {
  case Unit::KNOTS:
    return 0.2;

  case Unit::FEET_PER_MINUTE:
    return 10;

  default:
    return 0.1;
  }
}
