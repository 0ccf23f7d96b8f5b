#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class Angle;

/**
 * Formats @p a and @p b with the printf @p format into 128 bytes; a
 * longer text is cut at a whole UTF-8 character.  The format comes from
 * a catalogue that may be a user's file: one with other conversions
 * than two integer ones (d, i, u, x, X) gives "a b" instead.
 */
void
FormatCountsText(char (&buffer)[128], const char *format, unsigned a,
                 int b) noexcept;

/** FormatLatitude() in the user's coordinate format. */
bool
FormatUserLatitude(Angle latitude, char *buffer, std::size_t size) noexcept;

/** FormatLongitude() in the user's coordinate format. */
bool
FormatUserLongitude(Angle longitude, char *buffer, std::size_t size) noexcept;

/**
 * An angle as a flight recorder declaration stores it, 4 bytes:
 * thousandths of minutes (16 bits, little-endian), whole degrees
 * (8 bits), flags (bit 0: negative; the others are kept).
 */
struct DegreesMinutes1000 {
  std::array<uint8_t, 4> bytes{};

  /** From @p radians: truncated thousandths, sign in bit 0. */
  void Set(double radians) noexcept;

  uint16_t GetMinutes1000() const noexcept {
    return uint16_t(bytes[0] | (bytes[1] << 8));
  }

  uint8_t GetDegrees() const noexcept {
    return bytes[2];
  }

  uint8_t GetFlags() const noexcept {
    return bytes[3];
  }

  bool IsNegative() const noexcept {
    return (bytes[3] & 1) != 0;
  }
};

static_assert(sizeof(DegreesMinutes1000) == 4);

/**
 * The time-zone name of the time configuration: the text of its
 * time-zone row, or "UTC" when the row gives none.
 */
std::string
GetTimeZoneName(const char *row_text);
