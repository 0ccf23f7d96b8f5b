#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class Angle;
struct GeoPoint;
struct BrokenDate;
struct BrokenTime;
struct SpeedVector;

/**
 * Walks the comma-separated fields of one NMEA sentence (a NUL-terminated
 * line) and converts them.  The fields end at the line's first asterisk:
 * the checksum is never part of a field.  Reading beyond the last field
 * yields empty fields.
 *
 * Every read consumes its field, also when it fails; a failed read returns
 * false and leaves its output untouched.
 *
 * Number fields take the decimal and exponent forms with leading blanks
 * and a sign, and nothing else: hexadecimal floats, "nan", "inf" and
 * values out of range fail, so no sentence can put a non-finite value into
 * the flight data.
 */
class NmeaFieldReader {
  const char *cursor;

  /** The first asterisk, or the terminating NUL. */
  const char *end;

public:
  explicit NmeaFieldReader(const char *line) noexcept;

  /** Whether no field is left. */
  bool IsEnd() const noexcept {
    return cursor >= end;
  }

  /** The rest of the sentence (before the checksum), not consumed. */
  std::string_view Rest() const noexcept {
    return {cursor, static_cast<std::size_t>(end - cursor)};
  }

  /** The next field (possibly empty). */
  std::string_view ReadView() noexcept;

  /** Skips one field. */
  void Skip() noexcept {
    ReadView();
  }

  /** Skips @p n fields. */
  void Skip(unsigned n) noexcept {
    while (n-- > 0)
      ReadView();
  }

  /**
   * Copies the next field into @p dest, cut to @p size - 1 bytes (and to
   * whole UTF-8 characters), NUL-terminated.  @p size must be at least 1.
   */
  void ReadString(char *dest, std::size_t size) noexcept;

  /** Whether the next field equals @p text exactly. */
  bool ReadCompare(std::string_view text) noexcept;

  /** The field's character if it is exactly one character long, else 0. */
  char ReadChar() noexcept;

  /** The field's first character, 0 for an empty field. */
  char ReadFirstChar() noexcept;

  /*
   * Each number read comes in two forms: given a variable, it stores into
   * it and returns whether the field held a number; given a value (an
   * rvalue such as a literal), it returns the number or that default.
   */

  bool ReadDouble(double &value) noexcept;

  /** The number, or @p default_value when the field fails. */
  double ReadDouble(double &&default_value) noexcept {
    double value = default_value;
    ReadDouble(value);
    return value;
  }

  /** Signed decimal. */
  bool ReadInt(int &value) noexcept;

  int ReadInt(int &&default_value) noexcept {
    int value = default_value;
    ReadInt(value);
    return value;
  }

  /** Unsigned decimal. */
  bool ReadUnsigned(unsigned &value) noexcept;

  /** Unsigned hexadecimal (an optional "0x" prefix). */
  bool ReadHex(unsigned &value) noexcept;

  unsigned ReadHex(unsigned &&default_value) noexcept {
    unsigned value = default_value;
    ReadHex(value);
    return value;
  }

  /**
   * A number followed by a field that must equal @p unit; both fields are
   * consumed, and both must hold.
   */
  bool ReadChecked(double &value, std::string_view unit) noexcept;

  /**
   * Degrees, normalised into [0°, 360°); values of 361 or more and of -1
   * or less fail.
   */
  bool ReadBearing(Angle &value) noexcept;

  /**
   * A bearing (as ReadBearing()) and a speed in km/h (0 to below 2000);
   * yields the speed in m/s.  Fails unless both hold.
   */
  bool ReadBearingAndSpeed(SpeedVector &value) noexcept;

  /** The same two fields in the other order. */
  bool ReadSpeedAndBearing(SpeedVector &value) noexcept;

  /**
   * A number and a unit field: F or f means feet, anything else metres.
   * The unit field is consumed in any case.
   */
  bool ReadAltitude(double &value_m) noexcept;

  /** A latitude or longitude magnitude "dddmm.mmm" in radians. */
  bool ReadGeoAngle(Angle &value) noexcept;

  /**
   * Four fields: latitude, N or S, longitude, E or W.  All four are
   * consumed; the point is stored only when both halves are valid.
   */
  bool ReadGeoPoint(GeoPoint &value) noexcept;

  /**
   * A time of day "hhmmss.ss": the broken-down time (whole seconds) and
   * the seconds since midnight with their fraction.
   */
  bool ReadTime(BrokenTime &broken_time, double &time_of_day_s) noexcept;

  /** A date "ddmmyy" in the years 2000 to 2099; day of week unknown. */
  bool ReadDate(BrokenDate &date) noexcept;

private:
  /* the end of the next field: its comma or #end */
  const char *FieldEnd() const noexcept;
};

/**
 * Strict number of an NMEA field: optional leading blanks and sign, then a
 * decimal or exponent form that takes the whole text.  Hexadecimal forms,
 * non-finite results and values out of range fail.
 *
 * @return false if the text is not such a number
 */
bool
ParseNmeaDouble(std::string_view text, double &value) noexcept;
