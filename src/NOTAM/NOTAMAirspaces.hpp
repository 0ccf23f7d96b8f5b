#pragma once

#include "NOTAM.hpp"
#include "FlightData/Settings/NotamSettings.hpp"
#include "Geodata/Airspace/AbstractAirspace.hpp"

#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

class Airspaces;

/** Why a NOTAM is not shown; bits of GetNOTAMFilterReasons(). */
namespace NOTAMFilterReason {
constexpr unsigned IFR_ONLY = 1;
constexpr unsigned NOT_EFFECTIVE = 2;
constexpr unsigned HIDDEN_QCODE = 4;
constexpr unsigned RADIUS = 8;
}

struct NOTAMFilterStats {
  std::uint32_t total = 0;
  std::uint32_t ifr_only = 0;
  std::uint32_t not_effective = 0;
  std::uint32_t hidden_qcode = 0;
  std::uint32_t radius = 0;
  std::uint32_t shown = 0;
};

/**
 * The airspaces one rebuild made from NOTAMs.  The set holds them, so
 * none of them can be freed and its address be taken by an airspace
 * loaded later: the next rebuild never mistakes a file's airspace for a
 * NOTAM's.
 */
using NOTAMAirspaceSet = std::unordered_set<ConstAirspacePtr>;

struct NOTAMAirspaceUpdate {
  NOTAMAirspaceSet airspaces;
  /** NOTAMs that became airspaces */
  std::uint32_t added = 0;
  /** NOTAMs that the display filter rejected */
  std::uint32_t filtered = 0;
};

/** The bits of NOTAMFilterReason that hide @p notam at @p now. */
[[gnu::pure]]
unsigned
GetNOTAMFilterReasons(const NOTAM &notam, const NOTAMSettings &settings,
                      TimePoint now) noexcept;

[[gnu::pure]]
inline bool
IsNOTAMDisplayed(const NOTAM &notam, const NOTAMSettings &settings,
                 TimePoint now) noexcept
{
  return GetNOTAMFilterReasons(notam, settings, now) == 0;
}

/**
 * Does a token of @p hidden (separated by blanks, tabs and commas) begin
 * @p qcode, ignoring case?
 */
[[gnu::pure]]
bool
MatchesHiddenQCode(std::string_view qcode, std::string_view hidden) noexcept;

[[gnu::pure]]
NOTAMFilterStats
CountNOTAMFilterStats(const std::vector<NOTAM> &notams,
                      const NOTAMSettings &settings, TimePoint now) noexcept;

/** The largest circle drawn, metres. */
constexpr double MAX_NOTAM_CIRCLE_RADIUS = 1000000;

/**
 * The airspace of one NOTAM, or null (logged) when it cannot be drawn.
 * For the details view (@p for_details) a too large circle is capped
 * instead of skipped.
 */
AirspacePtr
ConvertNOTAMToAirspace(const NOTAM &notam, bool for_details) noexcept;

/**
 * Replaces the NOTAM airspaces of @p airspaces (those in @p previous)
 * with the displayed ones of @p notams, keeping every other airspace.
 * The new contents are built aside and swapped in, so the database
 * gets a new serial and applies QNH and weekday afresh.  The caller
 * has suspended the threads that read the database.
 *
 * @throws when building fails; the database is then unchanged
 */
NOTAMAirspaceUpdate
UpdateAirspaces(Airspaces &airspaces, const std::vector<NOTAM> &notams,
                const NOTAMSettings &settings, TimePoint now,
                const NOTAMAirspaceSet &previous);
