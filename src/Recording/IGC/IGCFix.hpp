#pragma once

#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/Time/BrokenDate.hpp"

#include <array>
#include <cstdint>
#include <string_view>

/** One entry of an I record: where a B-record extension sits. */
struct IGCExtension {
  /** 1-based, inclusive */
  std::uint16_t start, finish;
  char code[4];
};

/** The extensions of an I record, at most 16. */
struct IGCExtensions {
  static constexpr unsigned MAX = 16;

  unsigned count = 0;
  std::array<IGCExtension, MAX> extensions;

  void clear() noexcept {
    count = 0;
  }

  bool empty() const noexcept {
    return count == 0;
  }

  const IGCExtension *begin() const noexcept {
    return extensions.data();
  }

  const IGCExtension *end() const noexcept {
    return extensions.data() + count;
  }
};

/** One B record. */
struct IGCFix {
  /* 24:60:60 until filled: never a plausible time */
  std::uint8_t hour = 24, minute = 60, second = 60;

  GeoPoint location = GeoPoint::Invalid();

  bool gps_valid = false;

  std::int32_t gps_altitude = 0;
  std::int32_t ellipsoid_altitude = 0;
  std::int32_t pressure_altitude = 0;

  bool ellipsoid_valid = false;

  /* extension values; -1 = absent */
  std::int16_t enl = -1, rpm = -1, hdm = -1, hdt = -1, trm = -1, trt = -1;
  /** km/h */
  std::int16_t gsp = -1, tas = -1, ias = -1;
  std::int16_t siu = -1;

  constexpr bool IsTimePlausible() const noexcept {
    return hour < 24 && minute < 60 && second < 60;
  }

  constexpr unsigned TimeOfDay() const noexcept {
    return hour * 3600u + minute * 60u + second;
  }

  void ClearExtensions() noexcept {
    enl = rpm = hdm = hdt = trm = trt = gsp = tas = ias = siu = -1;
  }
};

/**
 * "HFDTE" [ "DATE" ] [ ":" ] "DDMMYY"; two-digit years 90..99 are the
 * 1990s, 00..89 the 2000s.  False unless the date is plausible.
 */
bool
IGCParseDateRecord(std::string_view line, BrokenDate &date) noexcept;

/**
 * "INN" followed by NN entries "SSFFCCC".  @p extensions is emptied
 * first; false on any malformed entry or more than 16.
 */
bool
IGCParseExtensions(std::string_view line, IGCExtensions &extensions) noexcept;

/**
 * A B record: time, location, validity, pressure and GNSS altitude, then
 * the extensions the I record announced.  The GNSS altitude counts above
 * the ellipsoid; #IGCFix::gps_altitude is that minus the geoid.
 */
bool
IGCParseFix(std::string_view line, const IGCExtensions &extensions,
            IGCFix &fix) noexcept;
