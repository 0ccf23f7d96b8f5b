#pragma once

#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/Time/BrokenDate.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"

#include <string>
#include <string_view>

/** What an A record says. */
struct IGCHeader {
  char manufacturer[4] = "XXX";
  char id[4] = "000";
  /** 0 when the record names none */
  unsigned flight = 0;
};

/** Characters that never appear in a written record. */
[[gnu::const]] constexpr bool
IsIGCForbidden(char ch) noexcept
{
  const auto u = static_cast<unsigned char>(ch);
  return u < 0x20 || u > 0x7e || ch == '!' || ch == '$' || ch == '*' ||
    ch == '\\' || ch == '^' || ch == '~';
}

/** "DDMMmmmNDDDMMmmmE", 17 characters. */
std::string
FormatIGCLocation(const GeoPoint &location) noexcept;

/** "YYYY-MM-DD-MMM-III-NN.igc" */
std::string
FormatIGCFilename(const BrokenDate &date, std::string_view manufacturer,
                  std::string_view id, unsigned flight) noexcept;

/** The short "YMDMIIIF.igc" name, each of year digit, month, day and
    flight one base-36 character. */
std::string
FormatIGCFilenameShort(const BrokenDate &date, char manufacturer,
                       std::string_view id, unsigned flight) noexcept;

/** The first C record of a declaration with @p n_turnpoints points
    (start and finish included). */
std::string
FormatIGCTaskTimestamp(const BrokenDateTime &date_time,
                       unsigned n_turnpoints) noexcept;

/** "C" + location + upper-case 7-bit name; at most 63 characters. */
std::string
FormatIGCTaskTurnPoint(const GeoPoint &location, std::string_view name) noexcept;

/**
 * An A record: manufacturer, id (a five-digit numeric serial becomes
 * three base-36 characters) and the flight number after a ':'.
 */
bool
IGCParseHeader(std::string_view line, IGCHeader &header) noexcept;

/**
 * The A record and the date of a file, from its first two lines.  A
 * file that cannot be read, or whose second line is no date record, is
 * dated today (UTC).
 */
void
ReadIGCMetaData(Path path, IGCHeader &header, BrokenDate &date) noexcept;
