#include "RaspSelection.hpp"
#include "RaspMap.hpp"
#include "RaspStore.hpp"
#include "Weather/Labels.hpp"
#include "Weather/Selection.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/List/ListPicker.hpp"
#include "Foundation/OS/Translation.hpp"

#include <cstdio>
#include <cstdlib>

using namespace WeatherMapOverlay;

RaspSelectionState &
GetRaspSelection() noexcept
{
  static RaspSelectionState state;
  return state;
}

void
ResetRaspSelection() noexcept
{
  GetRaspSelection() = RaspSelectionState{};
}

/** The local date and time of the basic record; invalid without one. */
static BrokenDateTime
LocalDateTimeOf(const MoreData &basic, int utc_offset_minutes) noexcept
{
  if (!basic.time_available || !basic.date_time_utc.IsPlausible())
    return BrokenDateTime::Invalid();
  return basic.date_time_utc.AddSeconds(std::int64_t(utc_offset_minutes) * 60);
}

BrokenTime
GetRaspTimeOf(const MoreData &basic, int utc_offset_minutes) noexcept
{
  const BrokenDateTime local = LocalDateTimeOf(basic, utc_offset_minutes);
  if (!local.IsPlausible())
    return BrokenTime::Invalid();
  return {local.hour, unsigned(local.minute / 15 * 15), 0};
}

static const MoreData *
GetBasic() noexcept
{
  const UIBlackboard *b = get_ui_blackboard();
  return b != nullptr ? &b->Basic() : nullptr;
}

BrokenTime
GetCurrentRaspTime() noexcept
{
  const MoreData *basic = GetBasic();
  return basic != nullptr ? GetRaspTimeOf(*basic, get_utc_offset_minutes())
                          : BrokenTime::Invalid();
}

/** The local time of day to the minute; invalid without a clock. */
static BrokenTime
GetLocalNow() noexcept
{
  const MoreData *basic = GetBasic();
  if (basic == nullptr)
    return BrokenTime::Invalid();
  const BrokenDateTime t = LocalDateTimeOf(*basic, get_utc_offset_minutes());
  if (!t.IsPlausible())
    return BrokenTime::Invalid();
  return {t.hour, t.minute, 0};
}

BrokenTime
GetDisplayTime(bool automatic) noexcept
{
  const auto &s = GetRaspSelection();
  if (!automatic && s.time.IsPlausible())
    return s.time;
  return GetCurrentRaspTime();
}

namespace RaspSelection {

static std::shared_ptr<RaspStore>
Store() noexcept
{
  return GetMapRaspStore();
}

int
GetPageField(const PageLayout &layout) noexcept
{
  if (layout.overlay != PageLayout::OVERLAY_RASP || layout.rasp_field < 0)
    return -1;
  const auto store = Store();
  if (store == nullptr || store->GetItemCount() == 0)
    return -1;
  return unsigned(layout.rasp_field) < store->GetItemCount()
    ? layout.rasp_field : 0;
}

int
GetFieldIndex() noexcept
{
  if (const PageLayout *layout = get_effective_layout()) {
    const int f = GetPageField(*layout);
    if (f >= 0)
      return f;
  }
  const int f = GetRaspSelection().field;
  return f >= 0 ? f : -1;
}

bool
HasField() noexcept
{
  const auto store = Store();
  return store != nullptr && store->GetItemCount() > 0 && GetFieldIndex() >= 0;
}

bool
HasTimeChoice() noexcept
{
  return HasField() && Store()->CountSlots(GetFieldIndex()) != 1;
}

bool
IsCurrentTimeAvailable(bool automatic) noexcept
{
  const auto store = Store();
  return store != nullptr &&
    store->IsTimeAvailable(GetFieldIndex(), automatic,
                           GetRaspSelection().time, GetCurrentRaspTime());
}

void
StoreTimeInPage() noexcept
{
  PageLayout *page = get_current_page();
  if (page == nullptr || page->overlay != PageLayout::OVERLAY_RASP)
    return;
  const auto &s = GetRaspSelection();
  const int minutes = s.time_auto ? -1 : RaspMinutesOf(s.time);
  if (page->rasp_time == minutes)
    return;
  page->rasp_time = minutes;
  page->Normalise();
  save_pages();
}

void
SetTime(int minutes)
{
  auto &s = GetRaspSelection();
  s.time = RaspTimeOfMinutes(minutes);
  s.time_auto = false;
  s.touched = true;
  StoreTimeInPage();
  ApplyWeatherOverlaySelection(true);
}

void
ClearTime()
{
  GetRaspSelection().time = BrokenTime::Invalid();
  ApplyWeatherOverlaySelection(true);
}

bool
SelectField(int index)
{
  const auto store = Store();
  if (store == nullptr || index < 0 || unsigned(index) >= store->GetItemCount() ||
      !store->HasAnySlot(index))
    return false;

  PageLayout *page = get_current_page();
  if (page == nullptr || page->overlay != PageLayout::OVERLAY_RASP)
    return false;

  page->rasp_field = index;
  page->Normalise();
  save_pages();

  auto &s = GetRaspSelection();
  s.field = index;
  s.touched = true;

  if (store->CountSlots(index) > 1 && !s.time_auto &&
      !store->IsTimeAvailable(index, false, s.time, GetCurrentRaspTime())) {
    const BrokenTime display = GetDisplayTime(false);
    const unsigned slot =
      store->FindNearestSlot(index, display.IsPlausible()
                             ? int(RaspSlotOf(display)) : 0);
    if (slot < RaspStore::MAX_SLOTS) {
      s.time = RaspSlotTime(slot);
      StoreTimeInPage();
    }
  }

  update_display_mode();
  ApplyWeatherOverlaySelection(true);
  return true;
}

bool
SelectNoField()
{
  PageLayout *page = get_current_page();
  if (page == nullptr || page->overlay != PageLayout::OVERLAY_RASP)
    return false;
  page->rasp_field = -1;
  page->Normalise();
  save_pages();

  auto &s = GetRaspSelection();
  s.field = -1;
  s.touched = true;
  update_display_mode();
  ApplyWeatherOverlaySelection(true);
  return true;
}

bool
StepTimeSlots(int delta)
{
  const PageLayout *page = get_current_page();
  if (!HasTimeChoice() || delta == 0 || page == nullptr ||
      GetPageField(*page) < 0)
    return false;

  const auto store = Store();
  const int field = GetFieldIndex();
  const BrokenTime display = GetDisplayTime(GetRaspSelection().time_auto);
  int slot = display.IsPlausible() ? int(RaspSlotOf(display)) : 0;
  const int direction = delta > 0 ? 1 : -1;
  for (int n = std::abs(delta); n > 0; --n) {
    do {
      slot += direction;
      if (slot < 0 || slot >= int(RaspStore::MAX_SLOTS))
        return false;
    } while (!store->HasSlot(field, slot));
  }

  SetTime(slot * 15);
  return true;
}

bool
StepFieldIndex(int delta)
{
  const auto store = Store();
  const int n = store != nullptr ? int(store->GetItemCount()) : 0;
  if (n == 0 || delta == 0)
    return false;

  int index = std::max(GetFieldIndex(), 0);
  const int direction = delta > 0 ? 1 : -1;
  for (int k = std::abs(delta); k > 0; --k) {
    int tries = 0;
    do {
      index = (index + direction + n) % n;
      if (++tries > n)
        return false;
    } while (!store->HasAnySlot(index));
  }
  return SelectField(index);
}

void
EnableAutoTime()
{
  GetRaspSelection().time_auto = true;
  ClearTime();
  StoreTimeInPage();
  if (!IsCurrentTimeAvailable(true))
    RaspAutoUpdateCheck();
}

void
CheckAutoSlot()
{
  auto &s = GetRaspSelection();
  const BrokenTime current = GetCurrentRaspTime();
  if (!s.time_auto || IsCurrentTimeAvailable(true) || !HasField() ||
      !current.IsPlausible())
    return;
  const int slot = int(RaspSlotOf(current));
  if (slot != s.last_checked_slot) {
    s.last_checked_slot = slot;
    RaspAutoUpdateCheck();
  }
}

/** The label for a display time, marked when it has no grid. */
static void
FormatLabel(char *buffer, bool automatic, BrokenTime display, bool has_grid)
{
  const BrokenTime now = GetLocalNow();
  char relative[16] = "";
  if (display.IsPlausible() && now.IsPlausible())
    FormatRelativeTime(relative, sizeof(relative),
                       WrapMinutesOfDay(RaspMinutesOf(display) -
                                        RaspMinutesOf(now)));

  char label[64];
  FormatLocalTimeLabel(label, automatic, display.IsPlausible(),
                       display.IsPlausible() ? display.hour : 0,
                       display.IsPlausible() ? display.minute : 0, relative);
  if (label[0] == 0) {
    buffer[0] = 0;
    return;
  }
  AppendNoDataMark(buffer, label, has_grid);
}

void
FormatTimeLabel(char *buffer) noexcept
{
  const bool automatic = GetRaspSelection().time_auto;
  FormatLabel(buffer, automatic, GetDisplayTime(automatic),
              IsCurrentTimeAvailable(automatic));
}

void
FormatPageTimeLabel(char *buffer, const PageLayout &layout) noexcept
{
  buffer[0] = 0;
  const auto store = Store();
  const int field = GetPageField(layout);
  if (store == nullptr || field < 0 || store->CountSlots(field) == 1)
    return;

  const bool automatic = layout.rasp_time == -1 ||
    layout.overlay != PageLayout::OVERLAY_RASP;
  const BrokenTime own = RaspTimeOfMinutes(layout.rasp_time);
  const BrokenTime current = GetCurrentRaspTime();
  const BrokenTime shown = own.IsPlausible() ? own : current;
  FormatLabel(buffer, automatic, shown,
              store->IsTimeAvailable(field, automatic, own, current));
}

int
ShowLayerPicker(bool with_setup)
{
  const auto store = Store();
  if (store == nullptr || store->GetItemCount() == 0)
    return with_setup ? 2 : 0;

  /* ids are the item index + 1; 0 is "none" */
  DataFieldEnum df;
  df.AddChoice(0, "none", TranslateText("None"));
  char help[512];
  for (unsigned i = 0; i < store->GetItemCount(); ++i)
    df.AddChoice(i + 1, store->GetItem(i).name, store->GetDisplayName(i),
                 store->GetHelpText(i, help));
  df.SetValue(unsigned(GetFieldIndex() + 1));
  df.EnableItemHelp(true);

  bool extra = false;
  if (!ComboPickerForDataField(TranslateText("RASP Layer"), df, nullptr,
                               with_setup
                               ? TranslateTextInContext("Button", "Setup")
                               : nullptr,
                               &extra))
    return extra ? 2 : 0;

  const unsigned id = df.GetValue();
  if (id == 0) {
    SelectNoField();
    return 1;
  }
  return SelectField(int(id) - 1) ? 1 : 0;
}

bool
ShowRaspTimePicker(PageLayout &layout)
{
  const auto store = Store();
  const int field = GetPageField(layout);
  if (store == nullptr || field < 0 || store->CountSlots(field) == 1)
    return false;

  DataFieldEnum df;
  for (unsigned s = 0; s < RaspStore::MAX_SLOTS; ++s) {
    const BrokenTime t = RaspSlotTime(s);
    char text[32];
    std::snprintf(text, sizeof(text), "%02u:%02u %s", unsigned(t.hour),
                  unsigned(t.minute), store->HasSlot(field, int(s)) ? "[x]" : "[ ]");
    df.AddChoice(s * 15, text);
  }

  const BrokenTime own = RaspTimeOfMinutes(layout.rasp_time);
  const BrokenTime current = GetCurrentRaspTime();
  const BrokenTime selected = own.IsPlausible() ? own : current;
  if (selected.IsPlausible())
    df.SetValue(RaspSlotOf(selected) * 15);

  const auto [code, index] =
    ShowWeatherComboPicker(TranslateText("RASP Time"), df, true);
  switch (code) {
  case 1:
    layout.rasp_time = -1;
    return true;
  case 2:
    layout.rasp_time = RaspMinutesOf(current);
    return true;
  case 3:
    if (index >= df.Count())
      return false;
    layout.rasp_time = int(df[index].id);
    return true;
  default:
    return false;
  }
}

void
ShowPageTimePicker()
{
  PageLayout *page = get_current_page();
  if (page == nullptr || page->overlay != PageLayout::OVERLAY_RASP ||
      !ShowRaspTimePicker(*page))
    return;

  page->Normalise();
  save_pages();

  auto &s = GetRaspSelection();
  s.field = page->rasp_field;
  s.time_auto = page->rasp_time == -1;
  s.time = s.time_auto ? BrokenTime::Invalid()
                       : RaspTimeOfMinutes(page->rasp_time);
  s.touched = true;
  if (s.time_auto && !IsCurrentTimeAvailable(true))
    RaspAutoUpdateCheck();
  ApplyAndRefreshWeatherControls();
}

} // namespace RaspSelection
