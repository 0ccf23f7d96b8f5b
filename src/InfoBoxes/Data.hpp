#pragma once

#include "Foundation/Units/Unit.hpp"
#include "Foundation/Util/StaticString.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <string_view>

class Angle;

/**
 * What an InfoBox shows: title, value with unit symbol and comment, each
 * with a colour index, or graphics identified by a custom number.  Texts
 * are at most 31 bytes of whole UTF-8 characters.
 */
struct InfoBoxData {
  /** colour indexes */
  enum Color : std::uint8_t {
    DEFAULT = 0, RED = 1, BLUE = 2, GREEN = 3, YELLOW = 4, MAGENTA = 5,
    ORANGE = 6,
  };

  static constexpr std::size_t TEXT_SIZE = 32;
  using Text = StaticString<TEXT_SIZE>;

  /** 0 for a text box; otherwise changes whenever the picture changes */
  std::uint64_t custom = 0;

  /** the window's content count after the last update */
  std::uint32_t content_serial = 0;

  Text title, value, comment;

  Unit value_unit = Unit::UNDEFINED;

  std::uint8_t title_color = 0, value_color = 0, comment_color = 0;

  /** custom 0, colours 0, value "---" without unit, no comment; the
      title and the content serial stay */
  void Clear() noexcept;

  /** no title, then Clear() */
  void ClearAll() noexcept;

  void SetAllColors(std::uint8_t color) noexcept {
    title_color = value_color = comment_color = color;
  }

  void SetTitle(std::string_view text) noexcept { title = text; }
  void SetValue(std::string_view text) noexcept { value = text; }
  void SetComment(std::string_view text) noexcept { comment = text; }

  void SetValue(std::string_view text, Unit unit) noexcept {
    SetValue(text);
    value_unit = unit;
  }

  template<typename... Args>
  void FmtTitle(fmt::format_string<Args...> format, Args &&...args) noexcept {
    Format(title, format, std::forward<Args>(args)...);
  }

  template<typename... Args>
  void FmtValue(fmt::format_string<Args...> format, Args &&...args) noexcept {
    Format(value, format, std::forward<Args>(args)...);
  }

  template<typename... Args>
  void FmtComment(fmt::format_string<Args...> format, Args &&...args) noexcept {
    Format(comment, format, std::forward<Args>(args)...);
  }

  /** value "---" in the default colour, no unit */
  void SetValueInvalid() noexcept;

  void SetValueFromAltitude(double metres) noexcept;
  void SetValueFromArrival(double metres) noexcept;
  void SetCommentFromAlternateAltitude(double metres) noexcept;
  void SetValueFromDistance(double metres) noexcept;
  void SetCommentFromDistance(double metres) noexcept;
  void SetValueFromSpeed(double speed, bool precision = true) noexcept;
  void SetCommentFromSpeed(double speed, bool precision = true) noexcept;
  void SetValueFromTaskSpeed(double speed, bool precision = true) noexcept;
  void SetCommentFromTaskSpeed(double speed, bool precision = true) noexcept;
  void SetValueFromVerticalSpeed(double speed) noexcept;
  void SetCommentFromVerticalSpeed(double speed, bool sign = true) noexcept;
  void SetValueFromPercent(double percent) noexcept;
  void SetCommentFromPercent(double percent) noexcept;
  void SetValueFromVoltage(double volts) noexcept;
  void SetValueFromGlideRatio(double ratio) noexcept;
  void SetValueFromBearing(Angle bearing) noexcept;
  void SetCommentFromBearing(Angle bearing) noexcept;
  void SetValueFromBearingDifference(Angle delta) noexcept;
  void SetCommentFromBearingDifference(Angle delta) noexcept;

  /**
   * Hours and minutes in the value, seconds in the comment; under an
   * hour minutes'seconds and no comment; beyond a day ">24h" or "<-24h".
   */
  void SetValueFromTimeTwoLines(int seconds) noexcept;
  void SetValueFromTimeTwoLines(double seconds) noexcept;

  /* the window's change tests */

  [[gnu::pure]] bool CompareTitle(const InfoBoxData &other) const noexcept {
    return title == other.title && title_color == other.title_color;
  }

  [[gnu::pure]] bool CompareValue(const InfoBoxData &other) const noexcept {
    return value == other.value && value_unit == other.value_unit &&
      value_color == other.value_color;
  }

  [[gnu::pure]] bool CompareComment(const InfoBoxData &other) const noexcept {
    return comment == other.comment && comment_color == other.comment_color;
  }

private:
  /* formats into the text; a format error empties it */
  template<typename... Args>
  static void Format(Text &dest, fmt::format_string<Args...> format,
                     Args &&...args) noexcept {
    char buffer[TEXT_SIZE];
    try {
      const auto result = fmt::format_to_n(buffer, TEXT_SIZE - 1, format,
                                           std::forward<Args>(args)...);
      *result.out = 0;
      CropIncompleteUTF8(buffer);
      dest = std::string_view(buffer);
    } catch (...) {
      dest.clear();
    }
  }
};
