#pragma once

#include "Foundation/Time/BrokenTime.hpp"

#include <memory>

struct PageLayout;
struct MoreData;
class RaspStore;

/** What the pilot chose for RASP; lives as long as the process.  UI
    thread only. */
struct RaspSelectionState {
  /** selected item, -1 none */
  int field = -1;
  /** invalid: no fixed time */
  BrokenTime time = BrokenTime::Invalid();
  bool time_auto = true;
  /** the pilot or a model changed field or time */
  bool touched = false;
  /** the last current slot for which an automatic update check ran */
  int last_checked_slot = -1;
};

RaspSelectionState &
GetRaspSelection() noexcept;

/** Resets the state (tests, a new start). */
void
ResetRaspSelection() noexcept;

/** The local quarter hour of a basic record's UTC time; invalid
    without one. */
[[gnu::pure]] BrokenTime
GetRaspTimeOf(const MoreData &basic, int utc_offset_minutes) noexcept;

/** The same for the UI thread's basic record. */
BrokenTime
GetCurrentRaspTime() noexcept;

/** The time shown: the fixed time when not automatic, else the current
    one. */
BrokenTime
GetDisplayTime(bool automatic) noexcept;

/** Minutes of the day of @p t; 1440 when invalid. */
[[gnu::const]] constexpr int
RaspMinutesOf(BrokenTime t) noexcept
{
  return t.IsPlausible() ? t.hour * 60 + t.minute : 1440;
}

/** The time of @p minutes of the day; invalid from 1440 and below 0. */
[[gnu::const]] constexpr BrokenTime
RaspTimeOfMinutes(int minutes) noexcept
{
  if (minutes < 0 || minutes >= 1440)
    return BrokenTime::Invalid();
  return {unsigned(minutes / 60), unsigned(minutes % 60)};
}

/**
 * The selection operations over the map's store and the current page,
 * shared by the controls model, the pickers and the settings panel.
 */
namespace RaspSelection {

/** -1 unless @p layout is RASP with a field and the store has items;
    a field beyond the items counts as 0. */
[[gnu::pure]] int
GetPageField(const PageLayout &layout) noexcept;

[[gnu::pure]] int
GetFieldIndex() noexcept;

bool
HasField() noexcept;

bool
HasTimeChoice() noexcept;

bool
IsCurrentTimeAvailable(bool automatic) noexcept;

/** Fixed time from minutes of the day (1440: none); stored in the page
    and applied. */
void
SetTime(int minutes);

void
StoreTimeInPage() noexcept;

void
ClearTime();

bool
SelectField(int index);

bool
SelectNoField();

bool
StepTimeSlots(int delta);

bool
StepFieldIndex(int delta);

void
EnableAutoTime();

void
CheckAutoSlot();

/** The time label of the controls bar (64 bytes). */
void
FormatTimeLabel(char *buffer) noexcept;

/** The time label of an editor's layout (64 bytes). */
void
FormatPageTimeLabel(char *buffer, const PageLayout &layout) noexcept;

/**
 * The layer picker: 1 something was chosen, 2 the extra "Setup" button
 * (or no items, with @p with_setup), 0 otherwise.
 */
int
ShowLayerPicker(bool with_setup);

/** The time picker on any layout (the current page's or an editor's);
    true when it changed the layout. */
bool
ShowRaspTimePicker(PageLayout &layout);

/** The time picker of the controls bar. */
void
ShowPageTimePicker();

} // namespace RaspSelection

/** Runs an automatic update check of the RASP file when the download
    glue asks for it; installed by the download glue. */
void
RaspAutoUpdateCheck();
