#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

/**
 * An air-band radio frequency, stored as kHz minus 100000; 0 means that
 * no frequency is set.
 */
class RadioFrequency {
  uint16_t value;

  explicit constexpr RadioFrequency(uint16_t _value) noexcept
    :value(_value) {}

public:
  RadioFrequency() = default;

  static constexpr RadioFrequency Null() noexcept {
    return RadioFrequency{0};
  }

  /**
   * The frequency from its stored form (kHz minus 100000), unchecked.
   */
  static constexpr RadioFrequency FromRaw(uint16_t raw) noexcept {
    return RadioFrequency{raw};
  }

  /**
   * The frequency in kHz, or the null frequency when it is not a valid
   * channel.
   */
  static constexpr RadioFrequency FromKiloHertz(unsigned khz) noexcept {
    return IsValidKiloHertz(khz)
      ? RadioFrequency{uint16_t(khz - 100000)}
      : Null();
  }

  /**
   * Is this a channel of the 25/8.33 kHz air-band grid between 118.000 and
   * 136.999 MHz?
   */
  static constexpr bool IsValidKiloHertz(unsigned khz) noexcept {
    return khz >= 118000 && khz <= 136999 && khz % 5 == 0 &&
      khz % 25 != 20;
  }

  constexpr uint16_t GetRaw() const noexcept {
    return value;
  }

  constexpr bool IsDefined() const noexcept {
    return value != 0;
  }

  constexpr bool IsValid() const noexcept {
    return IsDefined() && IsValidKiloHertz(GetKiloHertz());
  }

  constexpr unsigned GetKiloHertz() const noexcept {
    return 100000u + value;
  }

  constexpr bool operator==(const RadioFrequency &) const noexcept = default;

  /**
   * Moves the channel by @p khz (truncated to whole kHz); a result that
   * is not a channel of the 8.33 kHz raster (…020, …045, …) moves on by
   * 5 kHz in the same direction.
   *
   * @return false (and the channel unchanged) when the result is not a
   * valid channel
   */
  constexpr bool Offset(double khz) noexcept {
    const long d = long(khz);
    long result = long(GetKiloHertz()) + d;
    if (result % 25 == 20)
      result += d > 0 ? 5 : -5;
    if (result < 0 || !IsValidKiloHertz(unsigned(result)))
      return false;
    value = uint16_t(result - 100000);
    return true;
  }

  /**
   * Reads a frequency in MHz (strict decimal text); anything that is not a
   * valid channel gives the null frequency.
   */
  [[gnu::pure]]
  static RadioFrequency Parse(std::string_view s) noexcept;

  /**
   * Writes the frequency as "MHz.kHz" (three kHz digits).
   *
   * @return the buffer, or nullptr for the null frequency, a frequency off
   * the grid or a buffer that is too small
   */
  char *Format(char *buffer, std::size_t size) const noexcept;
};
