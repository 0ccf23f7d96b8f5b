#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

struct WaypointFactory;
class Waypoints;
class BufferedReader;

/**
 * Reads the waypoint section of a SeeYou ".cup" file into the database,
 * up to the end of the file or the task-section marker.  Rows that cannot
 * be read are skipped and logged with @p source_name and their line.
 *
 * @return true when the task-section marker ended the reading
 * @throws on read and decoding errors (the waypoints read so far stay)
 */
bool
ParseSeeYouFile(const WaypointFactory &factory, Waypoints &waypoints,
                BufferedReader &reader, std::string_view source_name = {});

/**
 * How ParseSeeYouFile() shares the work between threads.  With more than
 * one, it reads the whole rest of the reader (also beyond the task
 * marker), cuts it at line starts and reads the pieces in parallel; the
 * waypoints, their order and ids, the skipped lines, the decoding, the
 * errors and the reader's line number are those of reading row by row.
 */
struct SeeYouReadOptions {
  /** at most this many threads; 0: one a core, at most 8; 1: row by row
      on the calling thread, the reader left just after the marker */
  unsigned threads = 1;

  /** the least size of a piece in bytes */
  std::size_t min_piece = 16384;
};

bool
ParseSeeYouFile(const WaypointFactory &factory, Waypoints &waypoints,
                BufferedReader &reader, std::string_view source_name,
                const SeeYouReadOptions &options);

/**
 * A distance with its required unit: "ml"/"ML" statute miles, "nm"/"NM"
 * nautical miles, "ft"/"FT" feet, "m"/"M" metres.
 *
 * @return metres; nothing without a valid unit or number
 */
[[gnu::pure]]
std::optional<double>
ParseCupDistance(std::string_view text) noexcept;

/**
 * The distance of the task section: "ml"/"ML" miles, "nm"/"NM" nautical
 * miles, "m"/"M" or no unit metres.
 *
 * @return metres; 0 when it is not a number
 */
[[gnu::pure]]
double
ParseCupTaskDistance(std::string_view text) noexcept;

/**
 * A coordinate "DDMM.mmmN" (@p longitude false) or "DDDMM.mmmE": the
 * hemisphere letter in upper case, exactly three decimals, minutes
 * below 60.
 *
 * @return degrees, negative for south and west
 */
[[gnu::pure]]
std::optional<double>
ParseCupCoordinate(std::string_view text, bool longitude) noexcept;
