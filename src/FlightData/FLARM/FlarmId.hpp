#pragma once

#include "Foundation/Util/StaticString.hpp"

#include <compare>
#include <cstdint>

/** A FLARM radio id: 24 bits in 32; 0 means no id. */
class FlarmId {
  std::uint32_t value;

public:
  FlarmId() noexcept = default;

  explicit constexpr FlarmId(std::uint32_t _value) noexcept :value(_value) {}

  static constexpr FlarmId Undefined() noexcept {
    return FlarmId{0};
  }

  constexpr bool IsDefined() const noexcept {
    return value != 0;
  }

  constexpr std::uint32_t GetValue() const noexcept {
    return value;
  }

  constexpr void Clear() noexcept {
    value = 0;
  }

  constexpr auto operator<=>(const FlarmId &) const noexcept = default;

  /**
   * Reads a hexadecimal id as the C library's base-16 conversion does
   * (leading blanks and "0x" accepted).  @p endptr (if given) points behind
   * the digits; what follows them is the caller's business.
   */
  static FlarmId Parse(const char *input, char **endptr) noexcept;

  /** Upper-case hexadecimal without leading zeros. */
  StaticString<12> Format() const noexcept;
};

static_assert(sizeof(FlarmId) == 4);
