#pragma once

#include <chrono>
#include <cstdint>

/**
 * When a value arrived: the record's clock (seconds) times 64, truncated,
 * in 32 bits.  0 means that there is no value.  All stamps of one record are
 * taken from that record's clock, so they compare with each other and with
 * it.  Record clocks count from program start (ProgramClock.hpp), so a
 * stamp wraps only after 776 days of one run.
 */
class Validity {
  std::uint32_t last;

public:
  /** Ticks per second. */
  static constexpr unsigned RESOLUTION = 64;

  /**
   * The stamp of clock @p now: the low 32 bits of the truncated product.  A
   * clock that is not a finite number in range gives 0 (invalid).
   */
  static constexpr std::uint32_t Import(double now) noexcept {
    const double ticks = now * RESOLUTION;
    if (!(ticks > -9.2e18 && ticks < 9.2e18))
      return 0;
    return static_cast<std::uint32_t>(
      static_cast<std::uint64_t>(static_cast<std::int64_t>(ticks)));
  }

  /** A maximum age in whole ticks (truncated). */
  template<typename Rep, typename Period>
  static constexpr std::uint64_t
  ImportDuration(std::chrono::duration<Rep, Period> d) noexcept {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    return ns > 0 ? static_cast<std::uint64_t>(ns) / 15625000u : 0;
  }

  /** Uninitialised, like a plain integer. */
  Validity() noexcept = default;

  /** Valid since @p now. */
  explicit constexpr Validity(double now) noexcept :last(Import(now)) {}

  static constexpr Validity Invalid() noexcept {
    return Validity{};
  }

  constexpr void Clear() noexcept {
    last = 0;
  }

  constexpr void Update(double now) noexcept {
    last = Import(now);
  }

  constexpr bool IsValid() const noexcept {
    return last != 0;
  }

  constexpr explicit operator bool() const noexcept {
    return IsValid();
  }

  /** Unsigned comparison of the two stamps. */
  constexpr bool IsNewerThan(Validity other) const noexcept {
    return last > other.last;
  }

  constexpr bool IsOlderThan(Validity other) const noexcept {
    return last < other.last;
  }

  /**
   * Takes @p other's stamp if this one is invalid and that one valid.
   *
   * @return true if the stamp was taken
   */
  constexpr bool Complement(Validity other) noexcept {
    if (IsValid() || !other.IsValid())
      return false;

    last = other.last;
    return true;
  }

  /**
   * Clears a valid stamp when the clock went back behind it or when it is
   * more than @p max_age old; exactly @p max_age old is still valid.
   *
   * @return true if the stamp was cleared now
   */
  template<typename Rep, typename Period>
  constexpr bool Expire(double now,
                        std::chrono::duration<Rep, Period> max_age) noexcept {
    if (!IsValid())
      return false;

    const std::uint32_t now_ticks = Import(now);
    if (now_ticks < last ||
        std::uint64_t{now_ticks} > std::uint64_t{last} + ImportDuration(max_age)) {
      Clear();
      return true;
    }

    return false;
  }

  /** The raw stamp in 1/64 s. */
  constexpr std::uint32_t ToInteger() const noexcept {
    return last;
  }

  constexpr bool operator==(const Validity &) const noexcept = default;
};

static_assert(sizeof(Validity) == 4);
