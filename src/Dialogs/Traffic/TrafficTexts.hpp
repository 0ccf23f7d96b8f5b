#pragma once

#include "Device/FLARM/FlarmDetails.hpp"
#include "FlightData/FLARM/FlarmId.hpp"
#include "Foundation/Util/RadioFrequency.hpp"

#include <cstdint>
#include <functional>
#include <string>

struct FlarmTraffic;

/** The untranslated name of a traffic source kind ("FLARM", "ADS-B",
    ...); "Unknown" for a kind without a name. */
[[gnu::const]] const char *
GetTrafficSourceName(std::uint8_t source) noexcept;

/** The untranslated name of a FLARM aircraft type (0..15); "Unknown"
    outside the table. */
[[gnu::const]] const char *
GetFlarmAircraftTypeName(std::uint8_t type) noexcept;

/** Whether @p f lies in the air band, 118.000 to 136.999 MHz. */
[[gnu::const]] bool
IsAirBandFrequency(RadioFrequency f) noexcept;

/** "123.450 MHz", or "--" for no frequency or one outside the air band. */
std::string
FormatTrafficFrequency(RadioFrequency f);

/**
 * The vertical angle to a target @p relative_altitude metres above at
 * @p distance metres: "%+d°", or "--" when it rounds to -1, 0 or 1 (or
 * cannot be computed).
 */
std::string
FormatVerticalAngle(double relative_altitude, double distance);

/**
 * The callsign row: the callsign, else @p traffic_name, followed by
 * " (registration)" when one is known; "--" without a name.
 */
std::string
FormatTrafficCallsign(const FlarmDetailsRecord &d, const char *traffic_name);

/** The untranslated "Data source" text. */
const char *
GetTrafficDataSource(const FlarmDetailsRecord &d,
                     const FlarmTraffic *r) noexcept;

/** "FLARM (-70 dBm)", "ADS-B" or "--" without a record (translated). */
std::string
FormatTrafficSource(const FlarmTraffic *r);

/**
 * Where the online lookups come from.  The default knows nobody; the
 * online tracking installs its own.
 */
struct OnlineTrafficLookups {
  /** The user id of the online user flying @p id, or -1. */
  std::function<int(FlarmId id)> get_pilot_id = [](FlarmId) { return -1; };
  /** The name of online user @p user_id; empty when unknown. */
  std::function<std::string(int user_id)> get_user_name =
    [](int) { return std::string{}; };
};

OnlineTrafficLookups &
GetOnlineTrafficLookups() noexcept;

/**
 * The name of an online contact: with an id the first valid UTF-8 text
 * among the details' callsign, registration and pilot; else the
 * record's name, else the online user's name; else "Online traffic %u"
 * for a known user id; else empty.
 */
std::string
FormatOnlineTrafficName(int user_id, FlarmId id, const FlarmDetailsRecord &d,
                        const char *traffic_name);

/** The first line of a list row. */
std::string
FormatTrafficTitle(FlarmId id, const FlarmDetailsRecord &d,
                   const FlarmTraffic *r);

/** The second line of a list row. */
std::string
FormatTrafficSubtitle(const FlarmDetailsRecord &d, const FlarmTraffic *r);
