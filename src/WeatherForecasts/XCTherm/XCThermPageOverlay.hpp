#pragma once

#include "Foundation/Util/Hook.hpp"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

struct PageLayout;
struct XCThermDownloadJob;
class XCThermAPI;
struct GeoPoint;
class MapOverlay;
class MapItemList;

/**
 * What the map shows of XC Therm: the hand-over between the page, the
 * controls bar and the map.
 */
struct XCThermViewState {
  bool set = false;
  int layer = 0;
  /** UTC, 0..23 */
  unsigned hour = 0;
  bool layer_fixed = false, time_fixed = false;
};

/*
 * Which layer and hour an XC Therm page shows, from the caches; the
 * one-entry stash of the overlay last removed; the automatic fetch of
 * the settings layer.  UI thread only.
 */
namespace XCTherm {

/** The map's current overlay (not only XC Therm's); null without one
    or without a map.  Installed by the shell.  Default: no map. */
inline Hook<MapOverlay *()> get_map_overlay{
  [] { return static_cast<MapOverlay *>(nullptr); }};

/** Replaces the map's current overlay (null removes it); false without
    a map.  Installed by the shell.  Default: no map. */
inline Hook<bool(std::unique_ptr<MapOverlay> overlay)> set_map_overlay{
  [](std::unique_ptr<MapOverlay>) { return false; }};

/** The client of the running download glue, else the process's
    instance. */
XCThermAPI &
GetAPI() noexcept;

/** The one view state. */
XCThermViewState &
GetViewState() noexcept;

/**
 * Stores the values into the view state (hour modulo 24, set flag on)
 * and writes them into the current page: layer fixed ? layer : -1,
 * time fixed ? hour : -1; the page is normalised and saved when that
 * changes it.
 */
void
SaveViewState(int layer, unsigned hour, bool layer_fixed, bool time_fixed);

/** Writes the view state into the current page as SaveViewState()
    does. */
void
WriteViewStateToPage();

struct UtcClock {
  unsigned hour, minute;
};

/** The UI's UTC time when plausible, else 12:00. */
UtcClock
GetUtcClock() noexcept;

/** The hour, or the next one from minute 45. */
[[gnu::const]] constexpr unsigned
RoundHour(unsigned hour, unsigned minute) noexcept
{
  return minute < 45 ? hour % 24 : (hour + 1) % 24;
}

/** RoundHour() of the UI clock. */
unsigned
GetRoundedHour() noexcept;

/**
 * The cached hour to show at @p hour:@p minute: the nearest within 12
 * hours ahead of the rounded hour, else the nearest behind it; -1
 * without cached hours.
 */
[[gnu::pure]] int
PickNearestHour(const std::vector<unsigned> &cached, unsigned hour,
                unsigned minute) noexcept;

/** A page with an XC Therm overlay became current. */
void
ActivatePageOverlay();

/** Removes the XC Therm overlay from the map into the stash. */
void
DeactivateOverlay();

/** The view state from the page's fields. */
void
LoadStateFromPage(const PageLayout &page);

/** Shows the view state's layer and hour, or the settings layer while
    the view state is not set. */
void
RefreshPageOverlay();

/** True when the layer's slice at @p hour is (now) shown. */
bool
ShowLayerHour(int layer, unsigned hour);

bool
ShowNearestHour(int layer);

bool
ShowSettingsLayer();

/** Whether the map's overlay shows @p parameter at @p hour. */
bool
OverlayShows(std::string_view parameter, unsigned hour);

/** Shows what a download run brought. */
void
OnJobFinished(const std::shared_ptr<XCThermDownloadJob> &job);

using Callback = std::function<void()>;

/**
 * Downloads the settings layer once when nothing of it is cached;
 * @p callback runs after that download only.
 */
void
MaybeFetchActiveLayerSpan(Callback callback);

/** Fetches the index in the background when it is not ready, then
    calls @p callback (at once when it is). */
void
FetchIndexThen(Callback callback);

/** The next MaybeFetchActiveLayerSpan() may fetch again. */
void
ForgetAutoFetch() noexcept;

void
ClearStash() noexcept;

/** Empties the stash when it holds @p parameter (any when empty). */
void
ClearStashFor(std::string_view parameter) noexcept;

/** The page's effective layer (automatic: by the altitude). */
int
GetPageLayer(const PageLayout &page);

/** The page time when below 24, else the rounded current hour. */
unsigned
GetPageHour(int page_time);

/** The time picker; true when the page changed. */
bool
PickPageTime(PageLayout &page);

/** The layer picker: 1 chosen, 0 cancelled, 2 "Setup" pressed. */
int
PickPageLayer(PageLayout &page, bool with_setup);

/** The pickers on the current XC Therm page, saving and showing the
    choice. */
bool
PickTimeForCurrentPage();

int
PickLayerForCurrentPage(bool with_setup);

/** Row texts for the dialog, at most 63 characters. */
void
FormatPageTimeRow(const PageLayout &page, char buffer[64]);

void
FormatPageLayerRow(const PageLayout &page, char buffer[64]);

/** "14:00 UTC (+0:40)", "AUTO: ..." when @p automatic. */
void
FormatTimeLabel(char buffer[64], std::string_view parameter, unsigned hour,
                bool automatic);

/** Appends the value of the bands under a tapped point to the map's
    item list, while the map shows them there. */
void
AddMapItem(MapItemList &list, const GeoPoint &location);

/** The page apply of every page: an XC Therm page loads its state and
    shows its overlay, any other page removes it. */
void
ApplyPageLayout(const PageLayout &page);

} // namespace XCTherm
