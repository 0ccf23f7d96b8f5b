#pragma once

#include "FlarmTraffic.hpp"

#include <chrono>
#include <cstddef>
#include <utility>

/** The aircraft around, unordered, at most MAX_COUNT of them. */
struct TrafficList {
  static constexpr std::size_t MAX_COUNT = 89;

  /** Renewed by every traffic report. */
  Validity modified;

  /** Renewed when an aircraft is added. */
  Validity new_traffic;

  /** Number of entries in use, never above MAX_COUNT. */
  unsigned count;

  FlarmTraffic list[MAX_COUNT];

  void Clear() noexcept {
    modified.Clear();
    new_traffic.Clear();
    count = 0;
  }

  bool IsEmpty() const noexcept {
    return count == 0;
  }

  bool IsFull() const noexcept {
    return count >= MAX_COUNT;
  }

  const FlarmTraffic *begin() const noexcept {
    return list;
  }

  const FlarmTraffic *end() const noexcept {
    return list + count;
  }

  FlarmTraffic *begin() noexcept {
    return list;
  }

  FlarmTraffic *end() noexcept {
    return list + count;
  }

  /** @return the entry of @p id, or nullptr */
  [[gnu::pure]] const FlarmTraffic *FindTraffic(FlarmId id) const noexcept;

  [[gnu::pure]] FlarmTraffic *FindTraffic(FlarmId id) noexcept {
    return const_cast<FlarmTraffic *>(std::as_const(*this).FindTraffic(id));
  }

  /**
   * Appends an uninitialised entry.
   *
   * @return the entry, or nullptr when the list is full
   */
  FlarmTraffic *AllocateTraffic() noexcept {
    return IsFull() ? nullptr : &list[count++];
  }

  /** Removes entry @p i; the last entry moves into its place. */
  void RemoveTraffic(std::size_t i) noexcept {
    list[i] = list[count - 1];
    --count;
  }

  /**
   * Takes the later stamps of @p other, then its aircraft: all of them into
   * an empty list, otherwise those whose id is not here yet (the first
   * source wins for one aircraft), until the list is full.
   */
  void Complement(const TrafficList &other) noexcept;

  /**
   * Expires the stamps (modified after 300 s, new_traffic after 60 s) and
   * removes entries older than FlarmTraffic::MAX_AGE.
   */
  void Expire(double clock) noexcept;
};
