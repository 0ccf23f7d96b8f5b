#pragma once

#include <cstdint>

/**
 * A terrain height in metres (signed 16 bit).  -32768 means no data;
 * every other value of -30000 and below marks water, which glide and
 * route searches take as 0 m.
 */
class TerrainHeight {
  int16_t value;

public:
  static constexpr int16_t INVALID = -32768;

  /** this value and everything below it is special */
  static constexpr int16_t SPECIAL = -30000;

  TerrainHeight() noexcept = default;

  constexpr explicit TerrainHeight(int16_t _value) noexcept
    :value(_value) {}

  static constexpr TerrainHeight Invalid() noexcept {
    return TerrainHeight(INVALID);
  }

  constexpr int16_t GetValue() const noexcept {
    return value;
  }

  constexpr bool IsInvalid() const noexcept {
    return value == INVALID;
  }

  /** no data or water */
  constexpr bool IsSpecial() const noexcept {
    return value <= SPECIAL;
  }

  constexpr bool IsWater() const noexcept {
    return IsSpecial() && !IsInvalid();
  }

  /** the height, with water and no data as 0 */
  constexpr int GetValueOr0() const noexcept {
    return IsSpecial() ? 0 : value;
  }

  constexpr bool operator==(const TerrainHeight &) const noexcept = default;
};
