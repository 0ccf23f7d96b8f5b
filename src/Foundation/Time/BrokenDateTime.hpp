#pragma once

#include "BrokenDate.hpp"
#include "BrokenTime.hpp"
#include "Clock.hpp"

#include <chrono>
#include <compare>
#include <cstdint>

#include <ctime>

/** A date and a time of day (UTC unless stated otherwise). */
struct BrokenDateTime : BrokenDate, BrokenTime {
  BrokenDateTime() noexcept = default;

  constexpr BrokenDateTime(const BrokenDate &date,
                           const BrokenTime &time) noexcept
    :BrokenDate(date), BrokenTime(time) {}

  constexpr BrokenDateTime(unsigned _year, unsigned _month, unsigned _day,
                           unsigned _hour = 0, unsigned _minute = 0,
                           unsigned _second = 0) noexcept
    :BrokenDate(_year, _month, _day), BrokenTime(_hour, _minute, _second) {}

  static constexpr BrokenDateTime Invalid() noexcept {
    return {BrokenDate::Invalid(), BrokenTime::Invalid()};
  }

  constexpr bool IsPlausible() const noexcept {
    return BrokenDate::IsPlausible() && BrokenTime::IsPlausible();
  }

  /**
   * The UTC time point of these fields; out-of-range fields are
   * normalised (month 13 is January of the next year, second 60 the next
   * minute, ...).  Saturates at the limits of the clock.
   */
  TimePoint ToUnixTime() const noexcept;

  /** Seconds since 1970 (negative too), over the whole calendar range. */
  std::int64_t ToUnixSeconds() const noexcept;

  /** The UTC calendar value of @p s seconds since 1970 (negative too). */
  static BrokenDateTime FromUnixTime(std::int64_t s) noexcept;

  /** Sub-second parts are truncated towards zero. */
  static BrokenDateTime FromTimePoint(TimePoint tp) noexcept;

  static BrokenDateTime FromTm(const struct tm &tm) noexcept;

  static BrokenDateTime NowUTC() noexcept;

  /** @throws std::runtime_error if the local time is not available */
  static BrokenDateTime NowLocal();

  /**
   * This UTC value in the process's local time zone.
   *
   * @throws std::runtime_error if the local time is not available
   */
  BrokenDateTime ToLocal() const;

  /** All fields normalised, as every other arithmetic here. */
  BrokenDateTime AddSeconds(std::int64_t s) const noexcept {
    return *this + std::chrono::seconds(s);
  }

  template<typename Rep, typename Period>
  BrokenDateTime operator+(std::chrono::duration<Rep, Period> d) const noexcept {
    return Add(std::chrono::duration_cast<std::chrono::nanoseconds>(d));
  }

  template<typename Rep, typename Period>
  BrokenDateTime operator-(std::chrono::duration<Rep, Period> d) const noexcept {
    return Add(-std::chrono::duration_cast<std::chrono::nanoseconds>(d));
  }

  /* the day of week takes no part in comparisons */

  constexpr bool operator==(const BrokenDateTime &other) const noexcept {
    return BrokenDate::operator==(other) && BrokenTime::operator==(other);
  }

  constexpr std::strong_ordering operator<=>(const BrokenDateTime &other) const noexcept {
    if (auto c = BrokenDate::operator<=>(other); c != 0)
      return c;
    return BrokenTime::operator<=>(other);
  }

private:
  /* in seconds, so that the years beyond the nanosecond clock's end
     (2262) do not overflow; a fraction is truncated towards zero as
     FromTimePoint() does */
  BrokenDateTime Add(std::chrono::nanoseconds d) const noexcept {
    const auto whole = std::chrono::floor<std::chrono::seconds>(d);
    std::int64_t s = ToUnixSeconds() + whole.count();
    if (s < 0 && d != whole)
      ++s;
    return FromUnixTime(s);
  }
};

static_assert(sizeof(BrokenDateTime) == 8);

/**
 * The C runtime's local-time conversion of the whole seconds of @p tp.
 *
 * @throws std::runtime_error "localtime_r() failed"
 */
struct tm
LocalTime(TimePoint tp);
