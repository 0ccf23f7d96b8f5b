#pragma once

struct GeoPoint;
struct BrokenDateTime;
class Path;

/** The marks file's name in the primary data directory. */
inline constexpr const char *MARKS_FILE_NAME = "zeplor-marks.txt";

/**
 * Appends one line for the mark to @p path, creating the file when
 * missing.  A failure is only logged: a lost line must not stop the
 * marker waypoint that follows.
 */
void
WriteMarkToFile(Path path, const GeoPoint &location,
                const BrokenDateTime &utc) noexcept;

/** The same, to the marks file in the primary data directory. */
void
WriteMarkToFile(const GeoPoint &location, const BrokenDateTime &utc) noexcept;
