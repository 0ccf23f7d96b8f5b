#pragma once

#include "GeodataTypes/Waypoint.hpp"
#include "Foundation/OS/Path.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class Waypoints;
class RowFormWidget;
struct GeoPoint;

/** What the details dialog did, for callers that ask. */
struct WaypointDetailsResult {
  /** a navigation action changed something */
  bool changed = false;
  /** may "Pan To" set changed? */
  bool pan_sets_changed = false;
  /** the map was panned to the waypoint */
  bool panned = false;
};

/**
 * The details of @p waypoint on pages: information, details text,
 * commands and up to five pictures.  It becomes the most recently used
 * waypoint.
 *
 * @return the changed flag
 */
bool
ShowWaypointDetailsDialog(Waypoints *waypoints, WaypointPtr waypoint,
                          bool allow_navigation, bool allow_editing,
                          WaypointDetailsResult *result = nullptr);

/** Puts the simulated aircraft at @p location and redraws the map. */
void
SimulatorJumpTo(const GeoPoint &location);

/** The "WaypointImage" commands for the details shown now, if any. */
void
WaypointImageCommand(std::string_view command);

/** The information page of the details shown now; null when none. */
const RowFormWidget *
GetShownWaypointInfo() noexcept;

/** The commands page of the details shown now; null when none. */
RowFormWidget *
GetShownWaypointCommands() noexcept;

/** The page arithmetic of the details dialog. */
namespace WaypointDetailsPages {

inline constexpr unsigned MAX_PICTURES = 5;
inline constexpr unsigned INFO = 0, DETAILS = 1, COMMANDS = 2, FIRST_PICTURE = 3;

/** The last page index. */
constexpr unsigned
GetLastPage(unsigned pictures) noexcept
{
  return pictures + 2;
}

/** The caption's "(number/total)": the details page counts only with text. */
struct Number {
  unsigned number, total;
  constexpr bool operator==(const Number &) const noexcept = default;
};

[[gnu::const]] Number
GetNumber(unsigned page, unsigned pictures, bool has_details) noexcept;

/** One step, wrapping around and skipping the details without text. */
[[gnu::const]] unsigned
Step(unsigned page, int delta, unsigned pictures, bool has_details) noexcept;

/** "+" doubles, "-" halves, within 1 ... 32. */
[[gnu::const]] double
ZoomIn(double zoom) noexcept;
[[gnu::const]] double
ZoomOut(double zoom) noexcept;

} // namespace WaypointDetailsPages

/**
 * The file of the data directory that a picture name stands for; none
 * for a name that is not a plain file name ("../x", "/etc/passwd",
 * "a/b"), which could reach any file of the machine.
 */
std::optional<AllocatedPath>
ResolveWaypointPicture(Path data_dir, std::string_view name);

/**
 * Loads the waypoint's pictures, at most five: from @p source_file when
 * it is a ".cupx" file, else from the data directory.  A loader returns
 * false (or throws) for a picture it could not decode.
 *
 * @return the number loaded
 */
unsigned
LoadWaypointPictures(const Waypoint &waypoint, Path source_file, Path data_dir,
                     const std::function<bool(std::span<const std::byte>)> &from_bytes,
                     const std::function<bool(Path)> &from_file);

/** The path of the file that the waypoint was read from; null for none. */
AllocatedPath
GetWaypointSourceFile(const Waypoint &waypoint);

/** The runway row: "09; 800 m", "27; 1200 x 30 m", "" when unknown. */
std::string
FormatRunway(const Runway &runway);
