#pragma once

#include <chrono>
#include <compare>
#include <cstdint>

/** A time of day. */
struct BrokenTime {
  std::uint8_t hour, minute, second;

  BrokenTime() noexcept = default;

  constexpr BrokenTime(unsigned _hour, unsigned _minute,
                       unsigned _second = 0) noexcept
    :hour(_hour), minute(_minute), second(_second) {}

  /**
   * From a count of seconds; the hour is not wrapped at midnight (90000 s
   * give hour 25).
   */
  explicit constexpr BrokenTime(std::chrono::duration<unsigned> s) noexcept
    :hour(s.count() / 3600),
     minute((s.count() % 3600) / 60),
     second(s.count() % 60) {}

  /** Stands for a missing time where a record needs one. */
  static constexpr BrokenTime Invalid() noexcept {
    return {24, 60, 60};
  }

  /** The time at @p s seconds after midnight, wrapped into one day. */
  static constexpr BrokenTime FromSecondOfDay(unsigned s) noexcept {
    return BrokenTime{std::chrono::duration<unsigned>(s % 86400)};
  }

  constexpr bool IsPlausible() const noexcept {
    return hour <= 23 && minute < 60 && second < 60;
  }

  constexpr unsigned GetSecondOfDay() const noexcept {
    return hour * 3600u + minute * 60u + second;
  }

  /** Adds a signed number of seconds, wrapping around midnight. */
  BrokenTime AddSeconds(std::int64_t delta) const noexcept;

  constexpr bool operator==(const BrokenTime &) const noexcept = default;
  constexpr std::strong_ordering operator<=>(const BrokenTime &) const noexcept = default;
};
