#pragma once

#include "FlightData/FLARM/FlarmId.hpp"
#include "Foundation/Util/RadioFrequency.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct FlarmDatabases;

/** What is known about one FLARM id, from all databases. */
struct FlarmDetailsRecord {
  enum class Source : std::uint8_t {
    UNRESOLVED = 0,
    FLARM_MESSAGING = 1,
    FLARMNET = 2,
  };

  std::string pilot;
  std::string plane_type;
  std::string registration;

  /** The name to show (see FlarmDetails::LookupCallsign()). */
  std::string callsign;

  /** FLARMnet only. */
  std::string airfield;

  /** Null unless a valid frequency is known. */
  RadioFrequency frequency = RadioFrequency::Null();

  Source source = Source::UNRESOLVED;
};

/** The untranslated name of a source: "Unresolved", "Flarm Messaging",
    "FLARMnet", or "Unknown" for any other value. */
[[gnu::const]] const char *
GetFlarmDetailsSourceName(FlarmDetailsRecord::Source source) noexcept;

/**
 * Lookups in a fixed order of preference: the pilot's names, then what
 * the aircraft broadcast, then FLARMnet.  Each comes in two forms: on
 * given databases, and on the current ones (any thread; without
 * databases nothing is found).  Results are copies.
 */
namespace FlarmDetails {

/** The name to show for @p id, or nothing (also for id 0). */
std::optional<std::string>
LookupCallsign(const FlarmDatabases &db, FlarmId id);

std::optional<std::string>
LookupCallsign(FlarmId id);

FlarmDetailsRecord
LookupRecord(const FlarmDatabases &db, FlarmId id);

FlarmDetailsRecord
LookupRecord(FlarmId id);

/** The id of a user name, else of a FLARMnet call sign, else 0. */
FlarmId
LookupId(const FlarmDatabases &db, std::string_view name) noexcept;

FlarmId
LookupId(std::string_view name) noexcept;

/**
 * The ids of every user name equal to @p name (record order), then of
 * every FLARMnet call sign equal to it (id order), as many as fit.
 *
 * @return the number stored
 */
std::size_t
FindIdsByName(const FlarmDatabases &db, std::string_view name,
              std::span<FlarmId> dest) noexcept;

std::size_t
FindIdsByName(std::string_view name, std::span<FlarmId> dest) noexcept;

/**
 * Gives @p id a user name (an empty one removes it).  The caller saves
 * the names file afterwards (SaveFlarmNames()).
 */
bool
SetName(FlarmDatabases &db, FlarmId id, std::string_view name);

/** The same in the current databases, loading them first.  UI thread. */
bool
SetName(FlarmId id, std::string_view name);

} // namespace FlarmDetails
