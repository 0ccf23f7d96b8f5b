#pragma once

#include "Foundation/Formatter/GeoPointFormatter.hpp"
#include "Foundation/Geo/Angle.hpp"
#include "Foundation/Time/BrokenDate.hpp"

#include <array>
#include <cstdint>
#include <string>

/**
 * The columns of a digit entry and their values, without a window: the
 * layouts, stepping with carry and borrow, and the conversions to and
 * from dates, times, numbers, angles and coordinates.
 */
class DigitColumns {
public:
  enum class Kind : std::uint8_t {
    Digit = 0,
    Digit0to5 = 1,
    Hour = 2,
    Digit0to18 = 3,
    Digit0to35 = 4,
    Sign = 5,
    DecimalPoint = 6,
    Colon = 7,
    NorthSouth = 8,
    EastWest = 9,
    Unit = 10,
    DegreeMark = 11,
    MinuteMark = 12,
    SecondMark = 13,
    Day = 14,
    Month = 15,
    Year = 16,
  };

  struct Column {
    Kind kind = Kind::Digit;
    std::uint8_t value = 0;
    int left = 0, right = 0;

    bool IsNumber() const noexcept {
      return kind <= Kind::Digit0to35 ||
        (kind >= Kind::Day && kind <= Kind::Year);
    }

    bool IsToggle() const noexcept {
      return kind == Kind::Sign || kind == Kind::NorthSouth ||
        kind == Kind::EastWest;
    }

    bool IsEditable() const noexcept { return IsNumber() || IsToggle(); }

    unsigned GetMaxValue() const noexcept;

    /** Width in digit widths. */
    unsigned GetWidth() const noexcept;

    /** The column's text (empty for an editable column while not
        valid is the caller's business). */
    std::string GetText() const;
  };

  static constexpr unsigned MAX_LENGTH = 16;

  /** The first and last year the year column holds. */
  static constexpr unsigned MIN_YEAR = 1900, MAX_YEAR = 2099;

  unsigned length = 0;
  std::array<Column, MAX_LENGTH> columns{};
  bool valid = true;
  unsigned cursor = 0;

  void CreateDate() noexcept;
  void CreateTime() noexcept;
  void CreateAngle() noexcept;
  void CreateSigned(unsigned n, unsigned decimals) noexcept;
  void CreateUnsigned(unsigned n, unsigned decimals) noexcept;
  void CreateLatitude(CoordinateFormat format) noexcept;
  void CreateLongitude(CoordinateFormat format) noexcept;

  void Increment(unsigned i) noexcept;
  void Decrement(unsigned i) noexcept;

  /** The first editable column after the cursor, or the cursor. */
  unsigned NextEditable(unsigned from) const noexcept;
  unsigned PreviousEditable(unsigned from) const noexcept;

  /** Years outside the year column are clamped into it; the valid
      flag is left as it is. */
  void SetDate(const BrokenDate &date) noexcept;

  /** Minutes since midnight, 0xFFFF for none. */
  void SetTime(unsigned minutes) noexcept;
  void SetAngle(Angle angle) noexcept;
  void SetValue(int value) noexcept;
  void SetValue(double value) noexcept;
  void SetLatitude(Angle angle, CoordinateFormat format) noexcept;
  void SetLongitude(Angle angle, CoordinateFormat format) noexcept;
  void SetInvalid() noexcept { valid = false; }

  /** Year, month and day 0 when not valid; the day is clamped to the
      length of the month. */
  BrokenDate GetDate() const noexcept;
  unsigned GetTime() const noexcept;
  unsigned GetPositiveInteger() const noexcept;
  double GetPositiveFraction() const noexcept;
  bool IsNegative() const noexcept;
  int GetIntegerValue() const noexcept;
  unsigned GetUnsignedValue() const noexcept { return GetPositiveInteger(); }
  double GetValue() const noexcept;
  Angle GetAngle() const noexcept;

  /** Not valid: the invalid-position marker (2π).  Degrees beyond 90
      (latitude) or 180 (longitude) are clamped to them. */
  Angle GetLatitude(CoordinateFormat format) const noexcept;
  Angle GetLongitude(CoordinateFormat format) const noexcept;

  /** The texts of all columns in a row (blank editable columns while
      not valid). */
  std::string ToString() const;

private:
  void Clear(unsigned n) noexcept;
  void SetKinds(std::initializer_list<Kind> kinds) noexcept;
  void CreateNumber(bool sign, unsigned n, unsigned decimals) noexcept;
  void CreateCoordinate(Kind hemisphere, Kind first,
                        CoordinateFormat format) noexcept;
  void SetDegrees(double degrees, CoordinateFormat format,
                  bool latitude) noexcept;
  double GetGeoDegrees(CoordinateFormat format, bool latitude) const noexcept;
  std::uint8_t &Value(unsigned i) noexcept { return columns[i].value; }
  unsigned Value(unsigned i) const noexcept { return columns[i].value; }
};
