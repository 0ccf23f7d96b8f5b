#pragma once

#include "Foundation/Geo/Angle.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"

#include <cstdint>

/** A downloaded METAR in NOAA's decoded text form. */
struct METAR {
  /** UTC */
  BrokenDateTime last_update;
  /** the code line */
  char content[1024];
  /** the decoded report above the code line */
  char decoded[1024];
};

/** A downloaded TAF. */
struct TAF {
  /** UTC */
  BrokenDateTime last_update;
  char content[1024];
};

/** The values read from a METAR. */
struct ParsedMETAR {
  char icao_code[5];
  std::uint8_t day_of_month, hour, minute;

  bool name_available;
  bool qnh_available;
  bool wind_available;
  bool temperatures_available;
  bool visibility_available;
  bool location_available;
  bool cavok;

  char name[128];
  /** hPa */
  double qnh;
  struct {
    Angle bearing;
    /** m/s */
    double speed;
  } wind;
  /** kelvin */
  double temperature, dew_point;
  /** metres */
  unsigned visibility;
  GeoPoint location;

  /** Clears the flags from #name_available to #cavok. */
  void ClearFlags() noexcept {
    name_available = qnh_available = wind_available =
      temperatures_available = visibility_available = location_available =
      cavok = false;
  }
};

/**
 * The station name and position from the first line of @p decoded
 * ("Name (CODE) 50-02N 008-35E 111M"); what cannot be read stays unset.
 */
void
ParseDecodedHeader(const char *decoded, ParsedMETAR &parsed) noexcept;

/** Reads the code line; false when the station or the time group is
    missing or a later group is malformed. */
bool
ParseMETAR(const char *content, ParsedMETAR &parsed) noexcept;

/** Clears the flags, then the header of the decoded text and the code
    line; the result is that of ParseMETAR(). */
bool
ParseDecoded(const METAR &metar, ParsedMETAR &parsed) noexcept;
