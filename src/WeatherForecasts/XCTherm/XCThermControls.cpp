#include "XCThermControls.hpp"
#include "XCThermAPI.hpp"
#include "XCThermDownloadGlue.hpp"
#include "XCThermPageOverlay.hpp"
#include "XCThermWidget.hpp"
#include "XCThermConfigPanel.hpp"
#include "Weather/Labels.hpp"
#include "Weather/OverlayRegistry.hpp"
#include "Weather/Selection.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/TruncateString.hpp"

#include <algorithm>

namespace XCTherm {

static const XCThermSettings &
GetSettings() noexcept
{
  if (const auto *computer = WeatherMapOverlay::get_computer_settings())
    return computer->weather.xctherm;
  static const XCThermSettings fallback{};
  return fallback;
}

static const Model &
GetCurrentModel() noexcept
{
  return GetModel(GetSettings().model);
}

/** The parameter of layer @p i of the current model; empty outside. */
static std::string_view
ParameterOf(int i) noexcept
{
  const auto layers = GetCurrentModel().layers;
  return i >= 0 && std::size_t(i) < layers.size()
    ? std::string_view{layers[i].parameter} : std::string_view{};
}

static const MoreData *
GetBasic() noexcept
{
  const auto *bb = WeatherMapOverlay::get_ui_blackboard();
  return bb != nullptr ? &bb->Basic() : nullptr;
}

static double
GpsAltitude(const MoreData &basic) noexcept
{
  return basic.gps_altitude_available ? basic.gps_altitude : -1;
}

static double
PressureAltitude(const MoreData &basic) noexcept
{
  return basic.pressure_altitude_available ? basic.pressure_altitude : -1;
}

void
PrepareWhenIdle(const XCThermSettings &settings, bool full)
{
  const auto *glue = XCThermDownloadGlue::Get();
  if (glue != nullptr && glue->IsBusy())
    return;
  if (full)
    GetAPI().Prepare(settings);
  else
    GetAPI().ApplySettings(settings);
}

XCThermControlsModel::~XCThermControlsModel() noexcept
{
  const std::lock_guard lock{gate->lock};
  gate->alive = false;
}

bool
XCThermControlsModel::IsEnabled() const noexcept
{
  return GetSettings().auto_switch;
}

bool
XCThermControlsModel::HasData() const noexcept
{
  const auto parameter = ParameterOf(layer);
  return !parameter.empty() && GetAPI().HasSlice(parameter, hour % 24);
}

std::function<void()>
XCThermControlsModel::Guarded(void (XCThermControlsModel::*f)())
{
  return [gate = gate, this, f] {
    {
      const std::lock_guard lock{gate->lock};
      if (!gate->alive)
        return;
    }
    (this->*f)();
    Changed();
  };
}

void
XCThermControlsModel::Prepare(ChangeCallback callback)
{
  on_change = std::move(callback);
  Reset();

  if (!index_ready) {
    FetchIndexThen(Guarded(&XCThermControlsModel::RefreshEverything));
  } else {
    RefreshEverything();
    Changed();
  }
}

void
XCThermControlsModel::UpdateAvailability()
{
  auto &api = GetAPI();
  index_ready = api.IsIndexReady();
  const auto layers = GetCurrentModel().layers;
  available.assign(layers.size(), false);
  if (!index_ready)
    return;

  const auto &parameters = api.GetParameters();
  for (std::size_t i = 0; i < layers.size(); ++i)
    available[i] = std::any_of(parameters.begin(), parameters.end(),
                               [&](const XCThermAPI::ParameterInfo &p) {
                                 return p.name == layers[i].parameter;
                               });

  if (layer >= 0 && std::size_t(layer) < available.size() && available[layer])
    forecast_hours = api.ListForecastHours(ParameterOf(layer));
  else
    forecast_hours.clear();
}

void
XCThermControlsModel::Clamp() noexcept
{
  const int n = int(GetCurrentModel().layers.size());
  if (n == 0 || layer < 0)
    layer = 0;
  else if (layer >= n)
    layer = n - 1;
}

void
XCThermControlsModel::RefreshCachedHours()
{
  const auto parameter = ParameterOf(layer);
  cached_hours = parameter.empty() ? std::vector<unsigned>{}
    : GetAPI().ListCachedHours(parameter);
  std::sort(cached_hours.begin(), cached_hours.end());
}

bool
XCThermControlsModel::IsUsable(unsigned i) const
{
  if (i < available.size() && available[i])
    return true;
  const auto parameter = ParameterOf(int(i));
  return !parameter.empty() && !GetAPI().ListCachedHours(parameter).empty();
}

int
XCThermControlsModel::FirstCachedLayer() const
{
  const auto layers = GetCurrentModel().layers;
  for (std::size_t i = 0; i < layers.size(); ++i)
    if (!GetAPI().ListCachedHours(layers[i].parameter).empty())
      return int(i);
  return -1;
}

void
XCThermControlsModel::LoadViewState()
{
  const auto &vs = GetViewState();
  const int n = int(GetCurrentModel().layers.size());
  layer = std::min(vs.layer, n - 1);
  hour = vs.hour % 24;
  settings_layer = FindSettingsLayer(GetSettings());
  auto_switch.SetLayerFixed(vs.layer_fixed);
  auto_switch.SetTimeFixed(vs.time_fixed);
  Clamp();
  RefreshCachedHours();
}

void
XCThermControlsModel::Reset()
{
  PrepareWhenIdle(GetSettings());
  UpdateAvailability();

  if (GetViewState().set) {
    LoadViewState();
  } else {
    /* "icon-ch" starts at 5000 m, where the wave is */
    const auto layers = GetCurrentModel().layers;
    for (std::size_t i = 0; i < layers.size(); ++i)
      if (!layers[i].above_ground && layers[i].altitude == 5000)
        layer = int(i);
    SyncSettingsLayer();
    RefreshCachedHours();
    hour = GetRoundedHour();
    Save();
  }

  ConfigureAutoSwitch();
}

void
XCThermControlsModel::SyncSettingsLayer(bool fetch)
{
  const int current = FindSettingsLayer(GetSettings());
  if (current != settings_layer) {
    settings_layer = current;
    ForgetAutoFetch();
    fetch = true;
  }

  if (!GetViewState().set) {
    if (settings_layer < 0) {
      if (const int i = FirstCachedLayer(); i >= 0)
        layer = i;
    } else if (!GetAPI().ListCachedHours(ParameterOf(settings_layer)).empty()) {
      layer = settings_layer;
    } else if (layer == settings_layer) {
      if (const int i = FirstCachedLayer(); i >= 0)
        layer = i;
    }
  }

  if (fetch && index_ready)
    MaybeFetch();
}

void
XCThermControlsModel::MaybeFetch()
{
  MaybeFetchActiveLayerSpan(Guarded(&XCThermControlsModel::RefreshAfterJob));
}

void
XCThermControlsModel::RefreshEverything()
{
  UpdateAvailability();
  if (!index_ready)
    return;
  index_seen = true;

  if (!GetViewState().set)
    SyncSettingsLayer();
  RefreshCachedHours();
  if (!GetViewState().set)
    hour = GetRoundedHour();
  ShowUnlessShown();
  MaybeFetch();
  ConfigureAutoSwitch();
  Save();
}

void
XCThermControlsModel::RefreshAfterJob()
{
  RefreshCachedHours();
  /* the automatic fetch brought something (a cancelled or failed run
     leaves the cache as it was) */
  if (cached_hours.empty())
    return;
  if (!GetViewState().set)
    hour = GetRoundedHour();
  ShowSelection();
  Save();
}

void
XCThermControlsModel::ReloadFromViewState()
{
  LoadViewState();
  ConfigureAutoSwitch();
  RefreshCachedHours();
}

void
XCThermControlsModel::ShowSelection()
{
  if (HasData())
    ShowLayerHour(layer, hour % 24);
  else
    DeactivateOverlay();
}

void
XCThermControlsModel::ShowUnlessShown()
{
  const auto parameter = ParameterOf(layer);
  if (parameter.empty() || !OverlayShows(parameter, hour % 24))
    ShowSelection();
}

void
XCThermControlsModel::Save()
{
  SaveViewState(layer, hour % 24, auto_switch.IsLayerFixed(),
                auto_switch.IsTimeFixed());
}

void
XCThermControlsModel::OnLayerChosen(unsigned i)
{
  if (IsUsable(i))
    layer = int(i);
  RefreshCachedHours();
  ShowSelection();
  auto_switch.SetCurrentLayer(unsigned(layer));
  Save();
  Changed();
}

void
XCThermControlsModel::OnHourChosen(unsigned h)
{
  if (!IsEnabled() || auto_switch.IsTimeFixed())
    return;
  hour = h % 24;
  ShowSelection();
  Save();
  Changed();
}

void
XCThermControlsModel::ConfigureAutoSwitch()
{
  if (!configured) {
    configured = true;
    auto_switch.SetCallbacks([this](unsigned i) { OnLayerChosen(i); },
                             [this](unsigned h) { OnHourChosen(h); });
  }

  std::vector<XCThermAutoSwitch::LayerInfo> list;
  const auto layers = GetCurrentModel().layers;
  for (unsigned i = 0; i < layers.size(); ++i)
    if (IsUsable(i))
      list.push_back({i, layers[i].altitude, layers[i].above_ground});
  auto_switch.SetLayers(std::move(list));
  auto_switch.SetCurrentLayer(unsigned(layer));
  auto_switch.SetHours(forecast_hours);
  auto_switch.SetEnabled(IsEnabled());
}

void
XCThermControlsModel::AutoTimeNow()
{
  if (!IsEnabled() || !auto_switch.IsTimeFixed())
    return;
  auto_switch.SetTimeFixed(false);
  hour = GetRoundedHour();
  ShowSelection();
  Save();
}

void
XCThermControlsModel::AutoLayerNow(const MoreData &basic)
{
  if (!IsEnabled() || !auto_switch.IsLayerFixed())
    return;
  double altitude = GpsAltitude(basic);
  if (altitude < 0)
    altitude = PressureAltitude(basic);
  auto_switch.ApplyAltitudeNow(altitude);
  Save();
}

void
XCThermControlsModel::OnShow()
{
  Clamp();
  RefreshCachedHours();
  ShowUnlessShown();
}

void
XCThermControlsModel::FormatTimeLabel(char buffer[64])
{
  RefreshCachedHours();
  UpdateAvailability();
  char label[64];
  XCTherm::FormatTimeLabel(label, ParameterOf(layer), hour % 24, IsTimeAuto());
  AppendNoDataMark(buffer, label, HasData());
}

void
XCThermControlsModel::FormatLayerLabel(char buffer[64])
{
  const auto layers = GetCurrentModel().layers;
  if (layer < 0 || std::size_t(layer) >= layers.size()) {
    buffer[0] = 0;
    return;
  }

  const char *name = TranslateText(layers[layer].label);
  char label[64];
  if (IsLayerAuto())
    FormatTwoTexts(label, "%s %s", TranslateText("AUTO:"), name);
  else
    CopyTruncateCString(label, sizeof(label), name);
  AppendNoDataMark(buffer, label, HasData());
}

void
XCThermControlsModel::StepTime(int delta)
{
  auto_switch.SetTimeFixed(true);
  hour = unsigned(((int(hour % 24) + delta) % 24 + 24) % 24);
  ShowSelection();
  Save();
}

bool
XCThermControlsModel::StepLayer(int delta)
{
  const int n = int(GetCurrentModel().layers.size());
  if (n == 0)
    return false;

  auto_switch.FixLayer();
  layer = ((layer + delta) % n + n) % n;
  RefreshCachedHours();
  UpdateAvailability();
  hour = GetRoundedHour();
  ShowSelection();
  auto_switch.SetCurrentLayer(unsigned(layer));
  Save();
  return true;
}

void
XCThermControlsModel::SetTimeAuto(bool on)
{
  if (on) {
    AutoTimeNow();
    return;
  }
  auto_switch.SetTimeFixed(true);
  Save();
  Changed();
}

void
XCThermControlsModel::SetLayerAuto(bool on, const MoreData &basic)
{
  if (on) {
    AutoLayerNow(basic);
    return;
  }
  auto_switch.FixLayer();
  Save();
  Changed();
}

void
XCThermControlsModel::EnableTimeAuto()
{
  AutoTimeNow();
  ShowSelection();
  Save();
}

void
XCThermControlsModel::EnableLayerAuto(const MoreData &basic)
{
  AutoLayerNow(basic);
}

void
XCThermControlsModel::OnGPSUpdate(const MoreData &basic)
{
  /* the index came by another fetch than ours (the page's), whose end
     did not call us */
  if (!index_seen && GetAPI().IsIndexReady()) {
    RefreshEverything();
    Changed();
  }

  auto_switch.SetEnabled(IsEnabled());
  /* a fetch that could not start (no account) is not retried with
     every fix */
  SyncSettingsLayer(false);
  if (!IsEnabled())
    return;

  unsigned h = 12, m = 0;
  const auto &t = basic.date_time_utc;
  if (basic.time_available && t.year >= 1800 && t.year <= 2500 &&
      t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 &&
      t.hour <= 23 && t.minute < 60 && t.second < 60) {
    h = t.hour;
    m = t.minute;
  }

  auto_switch.Update(GpsAltitude(basic), PressureAltitude(basic), h, m,
                     basic.time_available ? basic.time : -1.);
  Save();
}

void
AppendTitle(const PageLayout &layout, std::string &title)
{
  title += ", XC Therm";
  const auto layers = GetCurrentModel().layers;
  if (layout.xctherm_layer == -1) {
    title += ' ';
    title += TranslateTextInContext("Status", "Auto");
  } else if (layout.xctherm_layer >= 0 &&
             std::size_t(layout.xctherm_layer) < layers.size()) {
    title += ' ';
    title += TranslateText(layers[layout.xctherm_layer].label);
  }
}

void
RegisterXCThermFrame()
{
  using namespace WeatherMapOverlay;
  RegisterControlsModel(WeatherOverlayKind::XCTHERM, [](const PageLayout &) {
    return std::make_unique<XcthermControlsModel>();
  });
  RegisterTitlePart(WeatherOverlayKind::XCTHERM, AppendTitle);
  RegisterDialogTab(WeatherOverlayKind::XCTHERM, {
    "xctherm", "XC Therm",
    [] { return CreateXCThermWidget(); },
    [] {
      const auto &s = GetSettings();
      return !s.email.empty() && !s.password.empty();
    },
    [] { return CreateXCThermConfigPanel(); },
  });
}

} // namespace XCTherm

namespace WeatherMapOverlay {

static const MoreData &
BasicOrEmpty() noexcept
{
  if (const auto *basic = XCTherm::GetBasic())
    return *basic;
  static const MoreData empty = [] {
    MoreData d;
    d.Reset();
    return d;
  }();
  return empty;
}

void
XcthermControlsModel::OnShow()
{
  if (!prepared) {
    prepared = true;
    model.Prepare([this] { Notify(ControlsUpdate::REFRESH); });
  }
  model.OnShow();
}

void
XcthermControlsModel::OnHide()
{
  /* the bar of the page before goes after the new page was applied: an
     XC Therm page (with a bar or without) keeps what it shows */
  const PageLayout *layout = get_effective_layout();
  if (layout != nullptr && layout->valid && IsMapLikeMain(layout->main) &&
      layout->overlay == PageLayout::OVERLAY_XCTHERM)
    return;
  XCTherm::DeactivateOverlay();
}

void
XcthermControlsModel::FormatTimeLabel(char *buffer)
{
  model.FormatTimeLabel(buffer);
  if (buffer[0] == 0)
    CopyTruncateCString(buffer, 64, "XC Therm");
}

void
XcthermControlsModel::FormatFieldLabel(char *buffer)
{
  model.FormatLayerLabel(buffer);
  if (buffer[0] == 0)
    CopyTruncateCString(buffer, 64,
                        TranslateText("No forecast – download first"));
}

bool
XcthermControlsModel::IsTimeLabelHighlighted()
{
  return model.HasData();
}

bool
XcthermControlsModel::IsFieldLabelHighlighted()
{
  return model.HasData();
}

bool
XcthermControlsModel::StepTime(int delta)
{
  model.StepTime(delta);
  return true;
}

bool
XcthermControlsModel::StepField(int delta)
{
  return model.StepLayer(delta);
}

bool
XcthermControlsModel::IsTimeAuto()
{
  return model.IsTimeAuto();
}

void
XcthermControlsModel::SetTimeAuto(bool value)
{
  model.SetTimeAuto(value);
}

bool
XcthermControlsModel::IsFieldAuto()
{
  return model.IsLayerAuto();
}

void
XcthermControlsModel::SetFieldAuto(bool value)
{
  model.SetLayerAuto(value, BasicOrEmpty());
}

void
XcthermControlsModel::ShowTimePicker()
{
  XCTherm::PickTimeForCurrentPage();
  model.ReloadFromViewState();
  Notify(ControlsUpdate::APPLY);
}

void
XcthermControlsModel::RequestTimeAuto()
{
  if (!model.IsTimeAuto())
    EnableTimeAuto();
}

void
XcthermControlsModel::EnableFieldAuto()
{
  model.EnableLayerAuto(BasicOrEmpty());
  Notify(ControlsUpdate::APPLY);
}

int
XcthermControlsModel::ShowFieldPicker()
{
  switch (XCTherm::PickLayerForCurrentPage(true)) {
  case 1:
    model.ReloadFromViewState();
    Notify(ControlsUpdate::APPLY);
    return 0;
  case 2:
    return 1;
  default:
    return 0;
  }
}

void
XcthermControlsModel::OnSelectionChanged()
{
  model.ShowSelection();
}

void
XcthermControlsModel::OnGPSUpdate(const MoreData &basic)
{
  model.OnGPSUpdate(basic);
  Notify(ControlsUpdate::REFRESH);
}

void
XcthermControlsModel::EnableTimeAuto()
{
  model.EnableTimeAuto();
  Notify(ControlsUpdate::APPLY);
}

} // namespace WeatherMapOverlay
