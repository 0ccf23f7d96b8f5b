#pragma once

#include "Cache.hpp"
#include "Foundation/Util/Hook.hpp"
#include "Foundation/Util/TestSeam.hpp"
#include "Foundation/Util/StaticString.hpp"

#include <string>

struct PageLayout;
class MapWindow;

/**
 * Which EDL file the map shows: the forecast hour, the pressure level
 * and their automatic modes, following the aircraft's time and
 * altitude.  UI thread only.
 */
namespace EDL {

class DownloadGlue;

struct Selection {
  /** Pa; one of LEVELS after NormaliseEdl() */
  unsigned level = 0;
  /** UTC, a whole hour, or invalid */
  BrokenDateTime time = BrokenDateTime::Invalid();
  bool time_auto = true, level_auto = true;
  /** set when the listener reloaded the overlay; the controls take it */
  bool reloaded = false;
  /** the file name of the EDL overlay on the map; empty without one */
  StaticString<64> loaded_file;
  /** the last GPS hour seen */
  BrokenDateTime last_hour = BrokenDateTime::Invalid();
};

Selection &
GetSelection() noexcept;

/** The shell installs these. */
inline Hook<MapWindow *()> get_map_window{
  [] { return static_cast<MapWindow *>(nullptr); }};

/** Redraws the main window's map fully. */
inline Hook<void()> full_redraw{[] {}};

/** True while the page switching keeps an EDL page active under a
    temporary page. */
inline Hook<bool()> keeps_edl_page_active{[] { return false; }};

/** The online services' EDL download glue; null without one. */
inline Hook<DownloadGlue *()> get_download_glue{
  [] { return static_cast<DownloadGlue *>(nullptr); }};

/** The system clock in UTC (tests set their own). */
inline TestSeam<BrokenDateTime()> get_system_utc{[] { return BrokenDateTime::NowUTC(); }};

/** The basic record's UTC date and time when valid, else invalid. */
BrokenDateTime
GetBasicUtc() noexcept;

/** The selected hour, else the next full hour after the GPS time, else
    after the system clock. */
BrokenDateTime
GetEdlTime() noexcept;

bool
IsEdlActive() noexcept;

/** Metres of the level above the QNH (or the ISA), never negative. */
unsigned
LevelToAltitude(unsigned level) noexcept;

/** hPa at the aircraft. */
double
GetCurrentPressure() noexcept;

/** The first level above the aircraft's pressure, else 90000. */
unsigned
AutoLevel() noexcept;

unsigned
NearestLevel() noexcept;

/** @return whether EDL is active */
bool
NormaliseEdl() noexcept;

void
RefreshAutoLevel() noexcept;

void
SetLevel(unsigned level) noexcept;

void
EnableAutoLevel() noexcept;

void
SetManualTime(BrokenDateTime time) noexcept;

void
EnableAutoTime() noexcept;

void
FollowGpsTime(BrokenDateTime utc) noexcept;

void
StoreEdlTimeInPage() noexcept;

void
StoreEdlLevelInPage(unsigned level) noexcept;

/** -1 automatic, -2 no valid time, else whole hours since 1970. */
int
EdlTimeCode(bool automatic, BrokenDateTime time) noexcept;

/** The time of an hour code of 0 or more. */
BrokenDateTime
EdlTimeFromCode(int code) noexcept;

/** The page's EDL time into the selection. */
void
ApplyEdlTime(const PageLayout &layout) noexcept;

void
RefreshEdlAutoState() noexcept;

/** Page activation of a page with overlay EDL. */
void
ApplyEdlPage(const PageLayout &layout, bool was_active) noexcept;

/** Puts the cached file of the selection on the map when it is there;
    whether it exists (and was applied where it had to be). */
bool
EnsureOverlayLoaded() noexcept;

/** A broken file is logged and deleted, so that it is fetched again. */
bool
ApplyEdlOverlay(Path path) noexcept;

void
RemoveEdlOverlay() noexcept;

void
ReloadOverlay() noexcept;

/** "EDL 14:00 700 hPa 3012 m", with the vertical speed at the map's
    location when the overlay gives one. */
std::string
MakeEdlLabel() noexcept;

/** The cache path of the current selection. */
AllocatedPath
GetSelectionPath() noexcept;

} // namespace EDL
