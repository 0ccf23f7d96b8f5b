#pragma once

#include "Foundation/Geo/GeoPoint.hpp"

#include <optional>
#include <string>
#include <string_view>

/** A calendar date of an IGC record; year 0 when not set. */
struct IGCDate {
  unsigned year = 0, month = 0, day = 0;

  constexpr bool IsPlausible() const noexcept { return year != 0; }
};

/** The first C record of an IGC file: the task declaration header. */
struct IGCDeclarationHeader {
  IGCDate declaration_date;
  /** seconds of the day of the declaration */
  unsigned declaration_time = 0;
  /** unset when the file's text is implausible */
  IGCDate flight_date;
  /** four characters, unparsed */
  char task_id[5] = {};
  /** number of turn points, start and finish not counted */
  unsigned num_turnpoints = 0;
  /** the declared name, at most 255 bytes, as stored */
  std::string task_name;
};

/** A later C record: one declared point. */
struct IGCDeclarationTurnpoint {
  GeoPoint location = GeoPoint::Invalid();
  /** at most 255 bytes, as stored */
  std::string name;
};

/**
 * Parses "CDDMMYYHHMMSSDDMMYYNNNNTT<name>": a declaration date (required to be
 * plausible), the declaration time, the flight date (unset when implausible),
 * the task number, the number of turn points (below 100) and the name.
 * At least 25 characters.
 */
bool
ParseIGCDeclarationHeader(std::string_view line, IGCDeclarationHeader &header) noexcept;

/**
 * "DDMMmmmNDDDMMmmmE": latitude degrees at most 89, longitude degrees at most
 * 179, thousandths of minutes at most 59999; nothing when malformed.  Trailing
 * text is not looked at.
 */
[[gnu::pure]] std::optional<GeoPoint>
ParseIGCLocation(std::string_view text) noexcept;

/** "C" + location + name; at least 18 characters. */
bool
ParseIGCDeclarationTurnpoint(std::string_view line, IGCDeclarationTurnpoint &tp) noexcept;
