#pragma once

#include "FlightData/FLARM/FlarmId.hpp"
#include "Foundation/Util/StaticString.hpp"

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

/**
 * The names the pilot gave to FLARM ids, in insertion order (the order of
 * the names file).  There is no limit on the number of names: every name
 * read from the file is kept, so that saving never loses one.
 *
 * Not locked; FlarmDatabases guards it.
 */
class FlarmNameDatabase {
public:
  /** Bytes of a name, without the terminator. */
  static constexpr std::size_t MAX_NAME_LENGTH = 20;

  struct Record {
    FlarmId id;
    StaticString<MAX_NAME_LENGTH + 1> name;
  };

private:
  std::vector<Record> records;

public:
  std::size_t size() const noexcept {
    return records.size();
  }

  bool empty() const noexcept {
    return records.empty();
  }

  auto begin() const noexcept {
    return records.begin();
  }

  auto end() const noexcept {
    return records.end();
  }

  /** The name of @p id, or nullptr; never found for id 0. */
  [[gnu::pure]] const char *Get(FlarmId id) const noexcept;

  /**
   * The id of the first record whose name equals @p name exactly, or the
   * undefined id.
   */
  [[gnu::pure]] FlarmId Find(std::string_view name) const noexcept;

  /**
   * Stores the ids of all records named @p name, in record order, into
   * @p dest, as many as fit.
   *
   * @return the number stored
   */
  std::size_t FindIds(std::string_view name,
                      std::span<FlarmId> dest) const noexcept;

  /**
   * Gives @p id the name (cut to MAX_NAME_LENGTH bytes at a whole
   * character); an empty name removes the id.
   *
   * @return false for id 0, true otherwise
   */
  bool Set(FlarmId id, std::string_view name);

  /** @return whether the id had a name */
  bool Remove(FlarmId id) noexcept;

private:
  [[gnu::pure]] std::vector<Record>::const_iterator
  FindRecord(FlarmId id) const noexcept;
};
