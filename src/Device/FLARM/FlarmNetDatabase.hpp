#pragma once

#include "FlightData/FLARM/FlarmId.hpp"
#include "Foundation/Util/RadioFrequency.hpp"
#include "Foundation/Util/StaticString.hpp"

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string_view>

class BufferedReader;
class Path;

/** One aircraft of a FLARMnet file; texts are UTF-8. */
struct FlarmNetRecord {
  FlarmId id;
  StaticString<34> pilot;
  StaticString<34> airfield;
  StaticString<34> plane_type;
  StaticString<13> registration;
  StaticString<7> callsign;

  /** Null when the file gave none or an invalid one. */
  RadioFrequency frequency;
};

/**
 * The loaded FLARMnet file, ordered by id.  Not locked; FlarmDatabases
 * guards it.
 */
class FlarmNetDatabase {
  std::map<FlarmId, FlarmNetRecord> map;

public:
  std::size_t size() const noexcept {
    return map.size();
  }

  bool empty() const noexcept {
    return map.empty();
  }

  /** @return the record of @p id, or nullptr */
  [[gnu::pure]] const FlarmNetRecord *Find(FlarmId id) const noexcept;

  /** The id of the first record (in id order) with exactly this call
      sign. */
  [[gnu::pure]] std::optional<FlarmId>
  FindByCallSign(std::string_view callsign) const noexcept;

  /** Stores the ids of all records with this call sign, in id order, as
      many as fit; returns their number. */
  std::size_t FindIdsByCallSign(std::string_view callsign,
                                std::span<FlarmId> dest) const noexcept;

  /** Adds the record; id 0 is dropped, and an id that is present keeps its
      first record. */
  void Insert(const FlarmNetRecord &record);
};

/**
 * Reads a FLARMnet file: a header line, then one aircraft per line as 86
 * characters written in hexadecimal pairs.  Shorter lines are skipped
 * (and logged under @p name).
 *
 * @return the number of lines decoded, dropped duplicates included
 */
unsigned
ReadFlarmNetFile(BufferedReader &reader, FlarmNetDatabase &database,
                 std::string_view name);

/** Decodes one line of at least 172 characters; exposed for tests. */
FlarmNetRecord
DecodeFlarmNetLine(std::string_view line) noexcept;

/**
 * Reads the file at @p path; a file that cannot be read gives 0 records
 * (logged).
 */
unsigned
LoadFlarmNetFile(Path path, FlarmNetDatabase &database) noexcept;
