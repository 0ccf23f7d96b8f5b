#include "XCThermPageOverlay.hpp"
#include "XCThermAPI.hpp"
#include "XCThermControls.hpp"
#include "XCThermDownloadGlue.hpp"
#include "XCThermGeoJSON.hpp"
#include "Weather/Labels.hpp"
#include "Weather/Selection.hpp"
#include "MovingMap/MapItem.hpp"
#include "MovingMap/MapItemList.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"
#include "Foundation/Util/TruncateString.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace XCTherm {

namespace {

XCThermViewState view_state;

struct Stash {
  XCThermGeoJSON::Data data;
  std::string label, parameter;
  unsigned hour = 0;

  void Clear() noexcept {
    data = {};
    label.clear();
    parameter.clear();
    hour = 0;
  }
} stash;

std::string last_auto_fetched;

const XCThermSettings &
GetSettings() noexcept
{
  static const XCThermSettings none{};
  const ComputerSettings *settings =
    WeatherMapOverlay::get_computer_settings();
  return settings != nullptr ? settings->weather.xctherm : none;
}

const Model &
GetCurrentModel() noexcept
{
  return GetModel(GetSettings().model);
}

const Layer *
GetLayer(int layer) noexcept
{
  const Model &model = GetCurrentModel();
  if (layer < 0 || std::size_t(layer) >= model.layers.size())
    return nullptr;
  return &model.layers[layer];
}

const NMEAInfo *
GetBasic() noexcept
{
  const UIBlackboard *blackboard = WeatherMapOverlay::get_ui_blackboard();
  return blackboard != nullptr ? &blackboard->Basic() : nullptr;
}

/** The UI's UTC date and time, or an invalid one. */
BrokenDateTime
GetUtcDateTime() noexcept
{
  const NMEAInfo *basic = GetBasic();
  if (basic == nullptr || !basic->time_available ||
      !basic->date_time_utc.IsPlausible())
    return BrokenDateTime::Invalid();
  return basic->date_time_utc;
}

XCThermGeoJSONOverlay *
GetMapOverlay() noexcept
{
  return dynamic_cast<XCThermGeoJSONOverlay *>(get_map_overlay());
}

void
InstallOverlay(XCThermGeoJSON::Data &&data, std::string_view label,
               std::string_view parameter, unsigned hour)
{
  if (data.empty())
    return;
  if (!parameter.empty() && OverlayShows(parameter, hour))
    return;
  auto overlay = std::make_unique<XCThermGeoJSONOverlay>();
  overlay->SetData(std::move(data), label, parameter, hour);
  set_map_overlay(std::move(overlay));
}

bool
StashMatches(std::string_view parameter, unsigned hour) noexcept
{
  return !stash.data.empty() && stash.parameter == parameter &&
    stash.hour == hour;
}

/** Moves the stashed data out when it holds @p parameter at @p hour. */
bool
TakeFromStash(std::string_view parameter, unsigned hour,
              XCThermGeoJSON::Data &data)
{
  if (!StashMatches(parameter, hour))
    return false;
  data = std::move(stash.data);
  stash.Clear();
  return true;
}

void
ShowSliceText(std::string_view text, std::string_view label,
              std::string_view parameter, unsigned hour)
{
  if (OverlayShows(parameter, hour))
    return;

  XCThermGeoJSON::Data data;
  if (!TakeFromStash(parameter, hour, data)) {
    data = XCThermGeoJSON::Parse(text, true);
    if (data.empty()) {
      LogFormat("xctherm: parse failed for {}", label);
      return;
    }
    data.description = label;
  }
  InstallOverlay(std::move(data), label, parameter, hour);
}

bool
HasCachedHours(XCThermAPI &api, const Layer &layer)
{
  return !api.ListCachedHours(layer.parameter).empty();
}

bool
IndexHasParameter(const XCThermAPI &api, std::string_view parameter) noexcept
{
  if (!api.IsIndexReady())
    return false;
  for (const auto &p : api.GetParameters())
    if (p.name == parameter)
      return true;
  return false;
}

/** Seconds since 1970 by the UI clock when plausible, else the
    system's. */
std::int64_t
NowSeconds() noexcept
{
  const BrokenDateTime utc = GetUtcDateTime();
  const auto t = utc.IsPlausible()
    ? utc.ToUnixTime()
    : std::chrono::system_clock::now();
  return std::chrono::duration_cast<std::chrono::seconds>(
    t.time_since_epoch()).count();
}

} // namespace

XCThermAPI &
GetAPI() noexcept
{
  if (XCThermDownloadGlue *glue = XCThermDownloadGlue::Get())
    return glue->GetAPI();
  return XCThermAPI::Instance();
}

XCThermViewState &
GetViewState() noexcept
{
  return view_state;
}

void
WriteViewStateToPage()
{
  PageLayout *page = WeatherMapOverlay::get_current_page();
  if (page == nullptr || !page->valid ||
      page->overlay != PageLayout::OVERLAY_XCTHERM)
    return;

  PageLayout changed = *page;
  changed.xctherm_layer = view_state.layer_fixed ? view_state.layer : -1;
  changed.xctherm_time = view_state.time_fixed ? int(view_state.hour % 24) : -1;
  changed.Normalise();
  if (changed == *page)
    return;

  *page = changed;
  WeatherMapOverlay::save_pages();
}

void
SaveViewState(int layer, unsigned hour, bool layer_fixed, bool time_fixed)
{
  view_state.layer = layer;
  view_state.hour = hour % 24;
  view_state.layer_fixed = layer_fixed;
  view_state.time_fixed = time_fixed;
  view_state.set = true;
  WriteViewStateToPage();
}

UtcClock
GetUtcClock() noexcept
{
  const BrokenDateTime utc = GetUtcDateTime();
  if (!utc.IsPlausible())
    return {12, 0};
  return {utc.hour, utc.minute};
}

unsigned
GetRoundedHour() noexcept
{
  const UtcClock clock = GetUtcClock();
  return RoundHour(clock.hour, clock.minute);
}

int
PickNearestHour(const std::vector<unsigned> &cached, unsigned hour,
                unsigned minute) noexcept
{
  const unsigned target = RoundHour(hour, minute);

  int ahead = -1, behind = -1;
  unsigned ahead_distance = 25, behind_distance = 25;
  for (const unsigned c : cached) {
    const unsigned forward = (c % 24 + 24 - target) % 24;
    if (forward <= 12) {
      if (forward < ahead_distance) {
        ahead = int(c % 24);
        ahead_distance = forward;
      }
    } else if (24 - forward < behind_distance) {
      behind = int(c % 24);
      behind_distance = 24 - forward;
    }
  }
  return ahead >= 0 ? ahead : behind;
}

bool
OverlayShows(std::string_view parameter, unsigned hour)
{
  const XCThermGeoJSONOverlay *overlay = GetMapOverlay();
  return overlay != nullptr && overlay->Shows(parameter, hour);
}

void
DeactivateOverlay()
{
  XCThermGeoJSONOverlay *overlay = GetMapOverlay();
  if (overlay == nullptr)
    return;

  XCThermGeoJSON::Data data;
  std::string label, parameter;
  unsigned hour;
  overlay->TakeData(data, label, parameter, hour);
  if (!data.empty()) {
    stash.data = std::move(data);
    stash.label = std::move(label);
    stash.parameter = std::move(parameter);
    stash.hour = hour;
  }
  set_map_overlay(nullptr);
}

void
ClearStash() noexcept
{
  stash.Clear();
}

void
ClearStashFor(std::string_view parameter) noexcept
{
  if (parameter.empty() || stash.parameter == parameter)
    stash.Clear();
}

void
ForgetAutoFetch() noexcept
{
  last_auto_fetched.clear();
}

bool
ShowLayerHour(int layer, unsigned hour)
{
  const Layer *l = GetLayer(layer);
  if (l == nullptr)
    return false;
  hour %= 24;

  if (OverlayShows(l->parameter, hour))
    return true;

  const char *label = TranslateText(l->label);

  XCThermGeoJSON::Data data;
  if (TakeFromStash(l->parameter, hour, data)) {
    InstallOverlay(std::move(data), label, l->parameter, hour);
    return true;
  }

  const std::string text = GetAPI().GetSliceData(l->parameter, hour);
  if (!text.empty()) {
    ShowSliceText(text, label, l->parameter, hour);
    return true;
  }

  LogFormat("xctherm: cache miss {}@{}h", l->parameter, hour);
  return false;
}

bool
ShowNearestHour(int layer)
{
  const Layer *l = GetLayer(layer);
  if (l == nullptr)
    return false;

  const UtcClock clock = GetUtcClock();
  const int hour = PickNearestHour(GetAPI().ListCachedHours(l->parameter),
                                   clock.hour, clock.minute);
  if (hour < 0)
    return false;
  return ShowLayerHour(layer, unsigned(hour));
}

bool
ShowSettingsLayer()
{
  XCThermAPI &api = GetAPI();
  const Model &model = GetCurrentModel();

  int layer = FindSettingsLayer(GetSettings());
  if (layer < 0 || !HasCachedHours(api, model.layers[layer])) {
    layer = -1;
    for (std::size_t i = 0; i < model.layers.size(); ++i) {
      if (HasCachedHours(api, model.layers[i])) {
        layer = int(i);
        break;
      }
    }
  }
  if (layer < 0)
    return false;

  if (ShowNearestHour(layer))
    return true;
  DeactivateOverlay();
  return false;
}

void
RefreshPageOverlay()
{
  if (!view_state.set) {
    ShowSettingsLayer();
    return;
  }

  const Layer *l = GetLayer(view_state.layer);
  if (l == nullptr)
    return;

  if (GetAPI().HasSlice(l->parameter, view_state.hour % 24))
    ShowLayerHour(view_state.layer, view_state.hour % 24);
  else
    DeactivateOverlay();
}

void
FetchIndexThen(Callback callback)
{
  if (GetAPI().IsIndexReady()) {
    if (callback)
      callback();
    return;
  }

  if (XCThermDownloadGlue *glue = XCThermDownloadGlue::Get())
    glue->FetchIndex(std::move(callback));
}

void
OnJobFinished(const std::shared_ptr<XCThermDownloadJob> &job)
{
  if (job == nullptr || job->cancelled || job->error != nullptr ||
      job->present == 0)
    return;

  std::unique_lock lock{job->lock};
  if (!job->has_overlay || job->overlay_data.empty()) {
    lock.unlock();
    ShowSettingsLayer();
    return;
  }

  const unsigned hour = job->overlay_hour >= 0
    ? unsigned(job->overlay_hour) % 24
    : unsigned((job->start_hour % 24 + 23) % 24);
  XCThermGeoJSON::Data data = std::move(job->overlay_data);
  job->overlay_data = {};
  job->has_overlay = false;
  InstallOverlay(std::move(data), TranslateText(job->label.c_str()),
                 job->parameter, hour);
}

void
MaybeFetchActiveLayerSpan(Callback callback)
{
  XCThermAPI &api = GetAPI();
  if (!api.IsIndexReady())
    return;

  const XCThermSettings &settings = GetSettings();
  const int layer = FindSettingsLayer(settings);
  const Layer *l = GetLayer(layer);
  if (l == nullptr)
    return;

  if (HasCachedHours(api, *l) || last_auto_fetched == l->parameter)
    return;

  last_auto_fetched = l->parameter;
  LogFormat("xctherm: auto-fetching active layer {}", l->parameter);
  /* the hours around the one the page shows */
  const BrokenDateTime utc = GetUtcDateTime();
  auto job = StartLayerDownload(settings, layer,
                                [callback = std::move(callback)]
                                (std::shared_ptr<XCThermDownloadJob> j) {
                                  OnJobFinished(j);
                                  if (callback)
                                    callback();
                                },
                                utc.IsPlausible()
                                ? int(utc.hour) : CurrentUtcHour());
  if (job == nullptr)
    last_auto_fetched.clear();
}

void
ActivatePageOverlay()
{
  if (view_state.layer_fixed || view_state.time_fixed)
    view_state.set = true;

  /* a running download reads the session and the model on the I/O
     thread: settings wait for its end */
  PrepareWhenIdle(GetSettings());
  RefreshPageOverlay();

  FetchIndexThen([] { MaybeFetchActiveLayerSpan({}); });
}

int
GetPageLayer(const PageLayout &page)
{
  XCThermAPI &api = GetAPI();
  const Model &model = GetCurrentModel();
  const int n = int(model.layers.size());

  if (page.xctherm_layer >= 0 && page.xctherm_layer < n)
    return page.xctherm_layer;

  double altitude = -1;
  if (const NMEAInfo *basic = GetBasic()) {
    if (basic->gps_altitude_available)
      altitude = basic->gps_altitude;
    else if (basic->pressure_altitude_available)
      altitude = basic->pressure_altitude;
  }

  if (altitude >= 0) {
    int kept = -1;
    for (int i = 0; i < n; ++i) {
      const Layer &l = model.layers[i];
      if (l.above_ground ||
          (!HasCachedHours(api, l) && !IndexHasParameter(api, l.parameter)))
        continue;
      if (kept >= 0 &&
          altitude < (model.layers[kept].altitude + l.altitude) / 2.)
        return kept;
      kept = i;
    }
    if (kept >= 0)
      return kept;
  }

  if (const int layer = FindSettingsLayer(GetSettings()); layer >= 0)
    return layer;
  if (view_state.layer >= 0 && view_state.layer < n)
    return view_state.layer;
  return 0;
}

unsigned
GetPageHour(int page_time)
{
  if (page_time >= 0 && page_time < 24)
    return unsigned(page_time);
  return GetRoundedHour();
}

void
LoadStateFromPage(const PageLayout &page)
{
  const int n = int(GetCurrentModel().layers.size());
  view_state.layer = GetPageLayer(page);
  view_state.hour = GetPageHour(page.xctherm_time);
  view_state.layer_fixed = page.xctherm_layer >= 0 && page.xctherm_layer < n;
  view_state.time_fixed = page.xctherm_time != -1;
  view_state.set = true;
}

void
ApplyPageLayout(const PageLayout &page)
{
  if (page.valid && IsMapLikeMain(page.main) &&
      page.overlay == PageLayout::OVERLAY_XCTHERM) {
    LoadStateFromPage(page);
    ActivatePageOverlay();
  } else
    DeactivateOverlay();
}

void
AddMapItem(MapItemList &list, const GeoPoint &location)
{
  const XCThermGeoJSONOverlay *overlay = GetMapOverlay();
  if (overlay == nullptr || list.full() || !overlay->IsInside(location))
    return;

  char info[256];
  if (!overlay->GetInfoAt(location, info, sizeof(info)))
    return;
  list.Append(new OverlayMapItem(overlay->GetLabel(), info));
}

void
FormatTimeLabel(char buffer[64], std::string_view parameter, unsigned hour,
                bool automatic)
{
  hour %= 24;
  char relative[16] = "";

  std::int64_t valid;
  if (const auto meta = parameter.empty()
        ? std::nullopt : GetAPI().GetSliceMeta(parameter, hour);
      meta && XCThermValidTime(meta->run_date, meta->run_hour, meta->step,
                               valid)) {
    const std::int64_t minutes = (valid - NowSeconds()) / 60;
    FormatRelativeTime(relative, sizeof(relative), int(minutes));
  } else if (const BrokenDateTime utc = GetUtcDateTime(); utc.IsPlausible()) {
    int minutes = int(hour) * 60 - int(utc.hour * 60 + utc.minute);
    if (minutes < 0)
      minutes += 1440;
    FormatRelativeTime(relative, sizeof(relative), minutes);
  }

  FormatUtcHourLabel(buffer, automatic, hour, relative);
}

void
FormatPageTimeRow(const PageLayout &page, char buffer[64])
{
  const unsigned hour = GetPageHour(page.xctherm_time);
  const Layer *l = GetLayer(GetPageLayer(page));
  const char *parameter = l != nullptr ? l->parameter : "";

  char label[64];
  FormatTimeLabel(label, parameter, hour, page.xctherm_time == -1);
  AppendNoDataMark(buffer, label,
                   l != nullptr && GetAPI().HasSlice(parameter, hour));
}

void
FormatPageLayerRow(const PageLayout &page, char buffer[64])
{
  const int n = int(GetCurrentModel().layers.size());
  const Layer *l = GetLayer(GetPageLayer(page));
  if (l == nullptr) {
    buffer[0] = 0;
    return;
  }

  const char *label = TranslateText(l->label);
  char text[64];
  if (page.xctherm_layer < 0 || page.xctherm_layer >= n)
    FormatTwoTexts(text, "%s %s", TranslateText("AUTO:"), label);
  else
    CopyTruncateString(text, sizeof(text), label);

  const unsigned hour = GetPageHour(page.xctherm_time);
  AppendNoDataMark(buffer, text, GetAPI().HasSlice(l->parameter, hour));
}

bool
PickPageTime(PageLayout &page)
{
  if (GetCurrentModel().layers.empty())
    return false;

  const Layer *l = GetLayer(GetPageLayer(page));
  XCThermAPI &api = GetAPI();

  DataFieldEnum field;
  for (unsigned h = 0; h < 24; ++h) {
    char text[20];
    std::snprintf(text, sizeof(text), "%02u:00 %s", h,
                  l != nullptr && api.HasSlice(l->parameter, h)
                  ? "[x]" : "[ ]");
    field.AddChoice(h, text);
  }
  field.SetValue(GetPageHour(page.xctherm_time));

  char caption[64];
  FormatTwoTexts(caption, "%s %s (UTC)", "XC Therm",
                 TranslateTextInContext("Weather control", "Time"));
  const auto [code, index] = ShowWeatherComboPicker(caption, field, true);

  switch (code) {
  case 1:
    page.xctherm_time = -1;
    return true;
  case 2:
    page.xctherm_time = int(GetRoundedHour());
    return true;
  case 3:
    if (index >= 24)
      return false;
    page.xctherm_time = int(field[index].id);
    return true;
  default:
    return false;
  }
}

int
PickPageLayer(PageLayout &page, bool with_setup)
{
  const Model &model = GetCurrentModel();
  if (model.layers.empty())
    return 0;

  DataFieldEnum field;
  for (unsigned i = 0; i < model.layers.size(); ++i)
    field.AddChoice(i, TranslateText(model.layers[i].label));
  const bool automatic = page.xctherm_layer < 0 ||
    std::size_t(page.xctherm_layer) >= model.layers.size();
  field.SetValue(automatic ? 0u : unsigned(page.xctherm_layer));

  char caption[64];
  FormatTwoTexts(caption, "%s %s", "XC Therm",
                 TranslateTextInContext("Weather control", "Altitude"));
  const auto [code, index] =
    ShowWeatherComboPicker(caption, field, false,
                           with_setup
                           ? TranslateTextInContext("Button", "Setup")
                           : nullptr,
                           automatic);
  switch (code) {
  case 1:
    page.xctherm_layer = -1;
    return 1;
  case 3:
    if (index >= model.layers.size())
      return 0;
    page.xctherm_layer = int(field[index].id);
    return 1;
  case 4:
    return 2;
  default:
    return 0;
  }
}

namespace {

PageLayout *
GetCurrentXCThermPage() noexcept
{
  PageLayout *page = WeatherMapOverlay::get_current_page();
  if (page == nullptr || !page->valid ||
      page->overlay != PageLayout::OVERLAY_XCTHERM)
    return nullptr;
  return page;
}

void
AfterPageChange(PageLayout &page)
{
  page.Normalise();
  WeatherMapOverlay::save_pages();
  LoadStateFromPage(page);
  RefreshPageOverlay();
  ApplyAndRefreshWeatherControls();
}

} // namespace

bool
PickTimeForCurrentPage()
{
  PageLayout *page = GetCurrentXCThermPage();
  if (page == nullptr || !PickPageTime(*page))
    return false;
  AfterPageChange(*page);
  return true;
}

int
PickLayerForCurrentPage(bool with_setup)
{
  PageLayout *page = GetCurrentXCThermPage();
  if (page == nullptr)
    return 0;
  const int result = PickPageLayer(*page, with_setup);
  if (result == 1)
    AfterPageChange(*page);
  return result;
}

} // namespace XCTherm
