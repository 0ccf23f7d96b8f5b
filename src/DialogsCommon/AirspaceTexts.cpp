#include "AirspaceTexts.hpp"
#include "Geodata/Airspace/AbstractAirspace.hpp"
#include "Geodata/Airspace/AirspaceAltitude.hpp"
#include "Geodata/Airspace/AirspaceClassNames.hpp"
#include "FlightData/Settings/AirspaceClass.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>

const char *
AirspaceClassAsText(unsigned airspace_class) noexcept
{
  const char *name = GetAirspaceClassLongName(airspace_class);
  return name != nullptr ? TranslateText(name) : nullptr;
}

const char *
AirspaceClassAsShortText(unsigned airspace_class) noexcept
{
  return GetAirspaceClassShortName(airspace_class);
}

static const char *
OrEmpty(const char *text) noexcept
{
  return text != nullptr ? text : "";
}

const char *
GetAirspaceKindText(const AbstractAirspace &airspace) noexcept
{
  const unsigned c = airspace.GetClass() == AirspaceClass::UNCLASSIFIED
    ? unsigned(airspace.GetType())
    : unsigned(airspace.GetClass());
  return OrEmpty(AirspaceClassAsText(c));
}

const char *
GetAirspaceTypeText(const AbstractAirspace &airspace) noexcept
{
  if (airspace.GetType() == AirspaceClass::NOTAM &&
      !airspace.GetStation().empty())
    return airspace.GetStation().c_str();
  return OrEmpty(AirspaceClassAsText(unsigned(airspace.GetType())));
}

static int
RoundUser(double metres) noexcept
{
  return int(std::lround(Units::ToUserAltitude(metres)));
}

void
FormatAirspaceAltitude(char *buffer, std::size_t size,
                       const AirspaceAltitude &altitude,
                       bool with_units) noexcept
{
  if (size == 0)
    return;
  buffer[0] = 0;

  switch (altitude.reference) {
  case AltitudeDatum::MSL:
    if (with_units)
      snprintf(buffer, size, "%d %s", RoundUser(altitude.altitude),
               Units::GetUserAltitudeUnitName());
    else
      snprintf(buffer, size, "%d", RoundUser(altitude.altitude));
    break;

  case AltitudeDatum::STD:
    snprintf(buffer, size, "FL%d", int(std::lround(altitude.flight_level)));
    break;

  case AltitudeDatum::AGL:
    if (altitude.altitude_above_terrain <= 0)
      snprintf(buffer, size, "GND");
    else if (with_units)
      snprintf(buffer, size, "%d %s AGL",
               RoundUser(altitude.altitude_above_terrain),
               Units::GetUserAltitudeUnitName());
    else
      snprintf(buffer, size, "%d AGL",
               RoundUser(altitude.altitude_above_terrain));
    break;
  }
}

static void
Append(char *buffer, std::size_t size, const char *fmt, int value,
       const char *unit) noexcept
{
  const std::size_t length = strlen(buffer);
  if (length + 1 < size)
    snprintf(buffer + length, size - length, fmt, value, unit);
}

void
FormatAirspaceAltitudeDetailed(char *buffer, std::size_t size,
                               const AirspaceAltitude &altitude) noexcept
{
  FormatAirspaceAltitude(buffer, size, altitude, true);
  if (size == 0)
    return;

  if (altitude.reference != AltitudeDatum::STD &&
      Units::GetUserAltitudeUnit() == Unit::METER)
    Append(buffer, size, " (%d %s)",
           int(std::lround(Units::ToUserUnit(altitude.altitude, Unit::FEET))),
           Units::GetUnitName(Unit::FEET));

  if (altitude.reference == AltitudeDatum::MSL)
    return;

  if (altitude.altitude > 0)
    Append(buffer, size, " %d %s", RoundUser(altitude.altitude),
           Units::GetUserAltitudeUnitName());
}

void
FormatAirspaceAltitudeWithReference(char *buffer, std::size_t size,
                                    const AirspaceAltitude &altitude) noexcept
{
  FormatAirspaceAltitude(buffer, size, altitude, true);
  if (size == 0)
    return;

  const std::size_t length = strlen(buffer);
  if (altitude.reference == AltitudeDatum::MSL && length < 124 &&
      length + 5 <= size - 1)
    strcat(buffer, " MSL");
}

void
FormatRadioFrequency(RadioFrequency frequency, char *buffer,
                     std::size_t size) noexcept
{
  if (size == 0)
    return;
  buffer[0] = 0;
  if (!frequency.IsValid())
    return;

  const unsigned khz = frequency.GetKiloHertz();
  snprintf(buffer, size, "%u.%03u", khz / 1000, khz % 1000);
}

void
FormatTransponderCode(unsigned code, char *buffer, std::size_t size) noexcept
{
  if (size == 0)
    return;
  buffer[0] = 0;
  if (IsTransponderCodeDefined(code))
    snprintf(buffer, size, "%04o", code);
}
