#pragma once

#include "Foundation/Util/RadioFrequency.hpp"

#include <cstddef>
#include <cstdint>

class AbstractAirspace;
struct AirspaceAltitude;

/* Texts of airspaces shared by the airspace lists, warnings, details and
   the map item list. */

/** The long name of a class ("Danger Area"); null beyond the table. */
[[gnu::pure]] const char *
AirspaceClassAsText(unsigned airspace_class) noexcept;

/** The short name of a class ("Q"); null beyond the table. */
[[gnu::const]] const char *
AirspaceClassAsShortText(unsigned airspace_class) noexcept;

/** The class's long name, or the type's for an "Unclassified" class. */
[[gnu::pure]] const char *
GetAirspaceKindText(const AbstractAirspace &airspace) noexcept;

/** A NOTAM's own text when it has one, else the type's long name. */
[[gnu::pure]] const char *
GetAirspaceTypeText(const AbstractAirspace &airspace) noexcept;

/**
 * The short text of a limit: "1500 m", "FL95", "GND", "300 m AGL"
 * (without units "1500", "300 AGL"); nothing for an unknown reference.
 */
void
FormatAirspaceAltitude(char *buffer, std::size_t size,
                       const AirspaceAltitude &altitude,
                       bool with_units = true) noexcept;

/**
 * The details dialog's text: the short text, with the altitude in feet
 * when the user's unit is metres (sea level and ground), and the
 * altitude above sea level after ground and flight-level limits.
 */
void
FormatAirspaceAltitudeDetailed(char *buffer, std::size_t size,
                               const AirspaceAltitude &altitude) noexcept;

/** The NOTAM text: the short text, " MSL" after a sea-level limit. */
void
FormatAirspaceAltitudeWithReference(char *buffer, std::size_t size,
                                    const AirspaceAltitude &altitude) noexcept;

/** "%u.%03u" for a valid channel; an empty text otherwise. */
void
FormatRadioFrequency(RadioFrequency frequency, char *buffer,
                     std::size_t size) noexcept;

/** The octal squawk "%04o" for codes up to 4095; empty otherwise. */
void
FormatTransponderCode(unsigned code, char *buffer, std::size_t size) noexcept;

/** Does @p code stand for a squawk (at most 7777 octal)? */
constexpr bool
IsTransponderCodeDefined(unsigned code) noexcept
{
  return code <= 4095;
}
