#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"

#include <cstddef>
#include <exception>
#include <utility>

struct InfoBoxData;
struct MoreData;
struct DerivedInfo;
struct ComputerSettings;
struct UISettings;
struct SpeedVector;
class Angle;

/*
 * What the contents share: one snapshot of the UI thread's records per
 * update, the number forms and the clicks that open dialogs.
 */

/** The records and settings as the UI thread holds them right now. */
struct InfoBoxSnapshot {
  const MoreData &basic;
  const DerivedInfo &calculated;
  const ComputerSettings &settings;
  const UISettings &ui;
};

[[gnu::pure]] InfoBoxSnapshot
GetInfoBoxSnapshot() noexcept;

/** 999 for a level glide, else 1/gradient clamped to ±999. */
[[gnu::const]] double
GradientToGlideRatio(double gradient) noexcept;

/** The value "-m:ss" (or "m:ss") of at most 99999 s. */
void
FormatCountdown(InfoBoxData &data, double seconds) noexcept;

/**
 * Brings @p t into one day: adds days while negative (changing @p t)
 * and returns the whole seconds of the day.
 */
unsigned
WrapTimeOfDay(int &t) noexcept;

/** Whether @p t lies 1 s to 12 h after @p reference, modulo one day. */
[[gnu::const]] bool
IsAfterTimeOfDay(int reference, int t) noexcept;

/** The point at @p radius from @p centre, clockwise from screen up. */
[[gnu::const]] PixelPoint
GetCirclePoint(PixelPoint centre, Angle angle, int radius) noexcept;

/** Kelvin in the user's temperature unit. */
double
ToUserTemperature(double kelvin) noexcept;

/**
 * The time of day @p seconds from now: hours and minutes as value,
 * seconds as comment; the invalid display without a local time.
 */
void
SetValueFromArrivalTime(InfoBoxData &data, const DerivedInfo &calculated,
                        double seconds) noexcept;

/**
 * A required glide ratio: "+++" when not above 0 (nothing else changes),
 * the ratio when valid, else the invalid display.
 */
void
SetValueFromRequiredGlideRatio(InfoBoxData &data, double ratio) noexcept;

/** The wind kind: speed as value, bearing as comment. */
void
SetValueFromWind(InfoBoxData &data, const SpeedVector &wind) noexcept;

/** "%.0f %s" of a wind speed in the user wind-speed unit. */
void
FormatWindSpeed(char *buffer, std::size_t size, double speed) noexcept;

void
LogInfoBoxDialogError(std::exception_ptr e) noexcept;

/** Runs a dialog; false (logged) when it throws. */
template<typename F>
bool
RunDialog(F &&f) noexcept
{
  try {
    std::forward<F>(f)();
    return true;
  } catch (...) {
    LogInfoBoxDialogError(std::current_exception());
    return false;
  }
}

/** The analysis dialog at @p page; false when it could not open. */
bool
ShowAnalysisPage(unsigned page) noexcept;

/** The details of the active waypoint; false without one. */
bool
ShowActiveWaypointDetails() noexcept;

#include "GeodataTypes/Waypoint.hpp"

/** The waypoint of the active task point; null without one or without a
    task manager. */
WaypointPtr
GetActiveWaypoint() noexcept;
