#include "Data.hpp"
#include "Foundation/Formatter/AngleFormatter.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/Geo/Angle.hpp"
#include "Foundation/Units/Units.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

/* a value that ran off to infinity or NaN is no reading: the box shows
   "---" instead of the saturated integer the formatters would make of it */
static bool
IsReading(double value) noexcept
{
  return std::isfinite(value);
}

void
InfoBoxData::Clear() noexcept
{
  custom = 0;
  SetAllColors(DEFAULT);
  SetValueInvalid();
  comment.clear();
}

void
InfoBoxData::ClearAll() noexcept
{
  title.clear();
  Clear();
}

void
InfoBoxData::SetValueInvalid() noexcept
{
  value_color = DEFAULT;
  value = "---";
  value_unit = Unit::UNDEFINED;
}

void
InfoBoxData::SetValueFromAltitude(double metres) noexcept
{
  if (!IsReading(metres)) {
    SetValueInvalid();
    return;
  }

  char buffer[TEXT_SIZE];
  FormatUserAltitude(metres, buffer, false);
  SetValue(buffer, Units::GetUserAltitudeUnit());
}

void
InfoBoxData::SetValueFromArrival(double metres) noexcept
{
  if (!IsReading(metres)) {
    SetValueInvalid();
    return;
  }

  char buffer[TEXT_SIZE];
  FormatRelativeUserAltitude(metres, buffer, false);
  SetValue(buffer, Units::GetUserAltitudeUnit());
}

void
InfoBoxData::SetCommentFromAlternateAltitude(double metres) noexcept
{
  if (!IsReading(metres)) {
    comment.clear();
    return;
  }

  /* the other one of metres and feet, so that both can be read */
  Unit unit = Units::GetUserAltitudeUnit();
  if (unit == Unit::METER)
    unit = Unit::FEET;
  else if (unit == Unit::FEET)
    unit = Unit::METER;

  char buffer[TEXT_SIZE];
  FormatUnitInteger(buffer, metres, unit, true, false);
  SetComment(buffer);
}

void
InfoBoxData::SetValueFromDistance(double metres) noexcept
{
  if (!IsReading(metres)) {
    SetValueInvalid();
    return;
  }

  char buffer[TEXT_SIZE];
  const Unit unit = FormatUserDistanceSmart(metres, buffer, false);
  SetValue(buffer, unit);
}

void
InfoBoxData::SetCommentFromDistance(double metres) noexcept
{
  if (!IsReading(metres)) {
    comment.clear();
    return;
  }

  char buffer[TEXT_SIZE];
  FormatUserDistanceSmart(metres, buffer, true);
  SetComment(buffer);
}

void
InfoBoxData::SetValueFromSpeed(double speed, bool precision) noexcept
{
  if (!IsReading(speed)) {
    SetValueInvalid();
    return;
  }

  char buffer[TEXT_SIZE];
  FormatUserSpeed(speed, buffer, false, precision);
  SetValue(buffer, Units::GetUserSpeedUnit());
}

void
InfoBoxData::SetCommentFromSpeed(double speed, bool precision) noexcept
{
  if (!IsReading(speed)) {
    comment.clear();
    return;
  }

  char buffer[TEXT_SIZE];
  FormatUserSpeed(speed, buffer, true, precision);
  SetComment(buffer);
}

void
InfoBoxData::SetValueFromTaskSpeed(double speed, bool precision) noexcept
{
  if (!IsReading(speed)) {
    SetValueInvalid();
    return;
  }

  char buffer[TEXT_SIZE];
  FormatUserTaskSpeed(speed, buffer, false, precision);
  SetValue(buffer, Units::GetUserTaskSpeedUnit());
}

void
InfoBoxData::SetCommentFromTaskSpeed(double speed, bool precision) noexcept
{
  if (!IsReading(speed)) {
    comment.clear();
    return;
  }

  char buffer[TEXT_SIZE];
  FormatUserTaskSpeed(speed, buffer, true, precision);
  SetComment(buffer);
}

void
InfoBoxData::SetValueFromVerticalSpeed(double speed) noexcept
{
  if (!IsReading(speed)) {
    SetValueInvalid();
    return;
  }

  char buffer[TEXT_SIZE];
  FormatUserVerticalSpeed(speed, buffer, false, true);
  /* a climb is shown without its "+", a sink keeps its "-" */
  SetValue(buffer[0] == '+' ? buffer + 1 : buffer,
           Units::GetUserVerticalSpeedUnit());
}

void
InfoBoxData::SetCommentFromVerticalSpeed(double speed, bool sign) noexcept
{
  if (!IsReading(speed)) {
    comment.clear();
    return;
  }

  char buffer[TEXT_SIZE];
  FormatUserVerticalSpeed(speed, buffer, true, sign);
  SetComment(buffer);
}

/* the integer part, saturated so that no conversion is undefined */
static long long
TruncateToInteger(double value) noexcept
{
  if (std::isnan(value))
    return 0;
  if (value >= 9.2e18)
    return 9200000000000000000LL;
  if (value <= -9.2e18)
    return -9200000000000000000LL;
  return (long long)value;
}

void
InfoBoxData::SetValueFromPercent(double percent) noexcept
{
  if (!IsReading(percent)) {
    SetValueInvalid();
    return;
  }

  FmtValue("{}", TruncateToInteger(percent));
  value_unit = Unit::PERCENT;
}

void
InfoBoxData::SetCommentFromPercent(double percent) noexcept
{
  if (!IsReading(percent)) {
    comment.clear();
    return;
  }

  FmtComment("{} %", TruncateToInteger(percent));
}

void
InfoBoxData::SetValueFromVoltage(double volts) noexcept
{
  if (!IsReading(volts)) {
    SetValueInvalid();
    return;
  }

  FmtValue("{:2.1f}", volts);
  value_unit = Unit::VOLT;
}

void
InfoBoxData::SetValueFromGlideRatio(double ratio) noexcept
{
  if (!IsReading(ratio)) {
    SetValueInvalid();
    return;
  }

  char buffer[TEXT_SIZE];
  snprintf(buffer, sizeof(buffer), std::fabs(ratio) < 100 ? "%.1f" : "%.0f",
           ratio);
  SetValue(buffer, Unit::GRADIENT);
}

void
InfoBoxData::SetValueFromBearing(Angle bearing) noexcept
{
  char buffer[TEXT_SIZE];
  FormatBearing(buffer, sizeof(buffer), bearing);
  SetValue(buffer);
}

void
InfoBoxData::SetCommentFromBearing(Angle bearing) noexcept
{
  char buffer[TEXT_SIZE];
  FormatBearing(buffer, sizeof(buffer), bearing);
  SetComment(buffer);
}

void
InfoBoxData::SetValueFromBearingDifference(Angle delta) noexcept
{
  char buffer[TEXT_SIZE];
  FormatAngleDelta(buffer, sizeof(buffer), delta);
  SetValue(buffer);
}

void
InfoBoxData::SetCommentFromBearingDifference(Angle delta) noexcept
{
  char buffer[TEXT_SIZE];
  FormatAngleDelta(buffer, sizeof(buffer), delta);
  SetComment(buffer);
}

void
InfoBoxData::SetValueFromTimeTwoLines(int seconds) noexcept
{
  if (seconds > 86399) {
    SetValue(">24h");
    comment.clear();
    return;
  }

  if (seconds < -86399) {
    SetValue("<-24h");
    comment.clear();
    return;
  }

  const char *sign = seconds < 0 ? "-" : "";
  const unsigned t = unsigned(std::abs(seconds));
  const unsigned hours = t / 3600, minutes = t / 60 % 60, rest = t % 60;

  if (hours > 0) {
    FmtValue("{}{:02}:{:02}", sign, hours, minutes);
    FmtComment("{:02}", rest);
  } else {
    FmtValue("{}{:02}'{:02}", sign, minutes, rest);
    comment.clear();
  }
}

void
InfoBoxData::SetValueFromTimeTwoLines(double seconds) noexcept
{
  if (std::isnan(seconds)) {
    SetValueInvalid();
    comment.clear();
    return;
  }

  /* values beyond the int range fall into the ">24h" branches */
  const double t = std::trunc(seconds);
  SetValueFromTimeTwoLines(t > 1e9 ? 1000000000 : t < -1e9 ? -1000000000 : int(t));
}
