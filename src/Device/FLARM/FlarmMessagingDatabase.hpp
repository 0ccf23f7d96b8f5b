#pragma once

#include "FlightData/FLARM/FlarmId.hpp"
#include "Foundation/Util/RadioFrequency.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

class BufferedReader;
class BufferedOutputStream;
class Path;

/**
 * What FLARM devices broadcast about their aircraft, merged per id.  An
 * incoming message carries the id and normally one field.
 */
struct FlarmMessagingRecord {
  FlarmId id;

  std::string pilot;
  std::string plane_type;
  std::string registration;
  std::string callsign;

  /** Null when unknown. */
  RadioFrequency frequency = RadioFrequency::Null();

  /** The current round of details, 1..255; 0 only in incoming messages. */
  std::uint8_t generation = 1;

  /** The generation in which each field was last received; 0 = never. */
  std::uint8_t registration_generation = 0;
  std::uint8_t pilot_generation = 0;
  std::uint8_t plane_type_generation = 0;
  std::uint8_t callsign_generation = 0;

  FlarmMessagingRecord() noexcept = default;

  explicit FlarmMessagingRecord(FlarmId _id) noexcept :id(_id) {}
};

/**
 * Makes a text received from another aircraft safe to store and show:
 * text that is not valid UTF-8 gives nothing; control bytes become
 * blanks.
 */
std::optional<std::string>
SanitiseFlarmText(std::string_view text);

/**
 * The messaging records by id, with a reader/writer lock: the receive
 * threads update it while the UI and merge threads look ids up.
 */
class FlarmMessagingDatabase {
  mutable std::shared_mutex mutex;

  std::map<FlarmId, FlarmMessagingRecord> map;

  /** The change hash of the state last saved (or loaded). */
  std::uint64_t saved_hash = 0;

public:
  /** A copy of the record of @p id. */
  std::optional<FlarmMessagingRecord> Find(FlarmId id) const;

  std::size_t size() const noexcept;

  /**
   * Adds a record unless its id is present (the first record of an id
   * wins).  Texts are cleaned as by SanitiseFlarmText() (invalid ones
   * emptied); texts reading "undefined" or only blanks are emptied.
   * Id 0 is ignored.
   *
   * @return whether the record was added
   */
  bool Insert(const FlarmMessagingRecord &record);

  /** Merges one incoming message. */
  void Update(const FlarmMessagingRecord &message);

  /** Has anything that is saved changed since MarkSaved()? */
  bool IsChanged() const noexcept;

  /** The current state counts as saved. */
  void MarkSaved() noexcept;

  /** A state written earlier (WriteCSV()'s result) counts
      as saved. */
  void MarkSaved(std::uint64_t hash) noexcept;

  /**
   * Writes the CSV header and one line per record in id order, under the
   * lock, so that updates wait.
   *
   * @return the change hash of what was written
   */
  std::uint64_t WriteCSV(BufferedOutputStream &out) const;

private:
  /* caller holds the lock */
  [[gnu::pure]] std::uint64_t ComputeHash() const noexcept;
};

/**
 * Reads "flarm-msg-data.csv": a header row, then rows of id (hex), pilot,
 * plane type, registration and call sign.  A row with another number of
 * fields is skipped and logged under @p name.
 *
 * @return the number of records inserted
 */
unsigned
ReadFlarmMessagingFile(BufferedReader &reader, FlarmMessagingDatabase &db,
                      std::string_view name);

/**
 * Writes the database to @p path through a temporary file.
 *
 * @return the change hash of what was written
 * @throws on I/O errors; the old file stays
 */
std::uint64_t
WriteFlarmMessagingFile(Path path, const FlarmMessagingDatabase &db);

/**
 * Writes the database into the FLARM data directory (created when
 * missing) and marks what was written as saved.
 *
 * @throws on I/O errors; the old file stays
 */
void
SaveFlarmMessagingFile(FlarmMessagingDatabase &db);
