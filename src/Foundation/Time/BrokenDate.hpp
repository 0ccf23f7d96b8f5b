#pragma once

#include <compare>
#include <cstdint>

/** A calendar date (proleptic Gregorian, UTC unless stated otherwise). */
struct BrokenDate {
  std::uint16_t year;

  /** 1 to 12 */
  std::uint8_t month;

  /** 1 to 31 */
  std::uint8_t day;

  /** 0 = Sunday to 6 = Saturday; negative means unknown. */
  std::int8_t day_of_week;

  BrokenDate() noexcept = default;

  constexpr BrokenDate(unsigned _year, unsigned _month, unsigned _day,
                       int _day_of_week = -1) noexcept
    :year(_year), month(_month), day(_day), day_of_week(_day_of_week) {}

  /** A value that fails IsPlausible(). */
  static constexpr BrokenDate Invalid() noexcept {
    return {0, 0, 0};
  }

  /** The day is not checked against the length of the month. */
  constexpr bool IsPlausible() const noexcept {
    return year >= 1800 && year <= 2500 &&
      month >= 1 && month <= 12 &&
      day >= 1 && day <= 31;
  }

  static constexpr bool IsLeapYear(unsigned year) noexcept {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  }

  /** 31 for every month value other than 2, 4, 6, 9 and 11. */
  static constexpr unsigned DaysInMonth(unsigned month, unsigned year) noexcept {
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;

    case 2:
      return IsLeapYear(year) ? 29 : 28;

    default:
      return 31;
    }
  }

  /** Moves to the next day; a known day of week moves along. */
  void IncrementDay() noexcept;

  /**
   * Whole days from @p other to this date (negative when this one is
   * earlier).
   */
  int DaysSince(const BrokenDate &other) const noexcept;

  /* the day of week takes no part in comparisons */

  constexpr bool operator==(const BrokenDate &other) const noexcept {
    return year == other.year && month == other.month && day == other.day;
  }

  constexpr std::strong_ordering operator<=>(const BrokenDate &other) const noexcept {
    if (auto c = year <=> other.year; c != 0)
      return c;
    if (auto c = month <=> other.month; c != 0)
      return c;
    return day <=> other.day;
  }
};
