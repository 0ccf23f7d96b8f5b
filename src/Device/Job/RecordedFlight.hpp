#pragma once

#include "Foundation/Time/BrokenDate.hpp"
#include "Foundation/Time/BrokenTime.hpp"
#include "Foundation/Util/StaticString.hpp"

#include <array>
#include <cstddef>
#include <string_view>

/** One flight of a recorder's flight list. */
struct RecordedFlightInfo {
  static constexpr std::size_t DRIVER_DATA_SIZE = 72;

  /** the day of the flight */
  BrokenDate date;

  /** the first and the last fix */
  BrokenTime start_time, end_time;

  /**
   * How the driver finds the flight again; its layout is the driver's.
   * The "LX" driver keeps a NUL-terminated file name at the start, the
   * "BlueFly" driver one at #BLUEFLY_NAME_OFFSET.
   */
  std::array<char, DRIVER_DATA_SIZE> driver_data{};

  static constexpr std::size_t BLUEFLY_NAME_OFFSET = 6;

  /** The text at @p offset of the driver data, up to a NUL or the end
      of the block. */
  [[gnu::pure]] std::string_view GetDriverText(std::size_t offset) const noexcept;
};

/**
 * The label of a flight in lists and progress texts: the file name that
 * an "LX" or "BlueFly" driver keeps, else "YYYY-MM-DD hh:mm-hh:mm", or
 * only the times when the date is not plausible.
 *
 * @param driver_name the registry name of the driver that listed it
 */
StaticString<64>
FormatFlightLabel(const RecordedFlightInfo &flight, std::string_view driver_name) noexcept;

/** A recorder's flight list: at most #MAX_SIZE flights. */
class RecordedFlightList {
public:
  static constexpr std::size_t MAX_SIZE = 128;

private:
  std::array<RecordedFlightInfo, MAX_SIZE> flights;
  std::size_t n = 0;

public:
  std::size_t size() const noexcept {
    return n;
  }

  bool empty() const noexcept {
    return n == 0;
  }

  bool full() const noexcept {
    return n == MAX_SIZE;
  }

  void clear() noexcept {
    n = 0;
  }

  /** A new, empty entry at the end; null when the list is full. */
  RecordedFlightInfo *Append() noexcept {
    if (full())
      return nullptr;
    flights[n] = RecordedFlightInfo{};
    return &flights[n++];
  }

  RecordedFlightInfo &operator[](std::size_t i) noexcept {
    return flights[i];
  }

  const RecordedFlightInfo &operator[](std::size_t i) const noexcept {
    return flights[i];
  }

  /**
   * The newest flight: the later date, then the later start; on a tie
   * the earlier entry.  0 for an empty list.
   */
  [[gnu::pure]] std::size_t FindNewest() const noexcept;

  /** 1 + the flights of the same day that started earlier. */
  [[gnu::pure]] unsigned FlightNumberOfDay(const RecordedFlightInfo &flight) const noexcept;

  RecordedFlightInfo *begin() noexcept { return flights.data(); }
  RecordedFlightInfo *end() noexcept { return flights.data() + n; }
  const RecordedFlightInfo *begin() const noexcept { return flights.data(); }
  const RecordedFlightInfo *end() const noexcept { return flights.data() + n; }
};
