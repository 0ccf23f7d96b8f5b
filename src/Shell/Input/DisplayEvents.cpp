#include "EventHandlers.hpp"
#include "EventSeams.hpp"
#include "WindowAccess.hpp"
#include "InputEvents.hpp"

#include "Device/FLARM/FlarmDatabases.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"
#include "InfoBoxes/InfoBoxLayout.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "InfoBoxes/InfoBoxWindow.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "Shell/Components.hpp"
#include "Shell/InputFlavour.hpp"
#include "Shell/Pages.hpp"
#include "Shell/UIState.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Look/Look.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

namespace InputEvents {

void
SendMapSettings() noexcept
{
  InputWindow::UpdateGauges();
  InputWindow::FullRedraw();
}

void
TriggerMapRedraw() noexcept
{
  InputWindow::FullRedraw();
}

void
ShowStatusValue(const char *title, const char *value) noexcept
{
  char text[256];
  std::snprintf(text, sizeof(text), TranslateText("%s: %s"),
                TranslateText(title), value);
  AddStatusMessage(text);
}

std::optional<GeoPoint>
GetMapCurrentLocation() noexcept
{
  if (auto *map = InputWindow::GetMap())
    if (const auto &p = map->VisibleProjection(); p.IsValid())
        return p.GetGeoLocation();

  const NMEAInfo &basic = GetUIBlackboard().Basic();
  if (basic.location_available)
    return basic.location;
  return std::nullopt;
}

namespace {

MapSettings &
Map() noexcept
{
  return GetUISettings().map;
}

GlueMapWindow *
GetMap() noexcept
{
  return InputWindow::GetMap();
}

void
Show(const char *key) noexcept
{
  AddStatusMessage(TranslateText(key));
}

/* "toggle", "on" and "off" of a flag; false for other arguments */
bool
ApplyFlag(std::string_view a, bool &flag) noexcept
{
  if (a == "toggle")
    flag = !flag;
  else if (a == "on")
    flag = true;
  else if (a == "off")
    flag = false;
  else
    return false;
  return true;
}

void
EnterPan() noexcept
{
  auto *map = GetMap();
  if (map == nullptr || map->IsPanning())
    return;
  /* a gauge page first gives way to the map */
  if (!map->IsVisible())
    PageActions::ShowMap(GetUIState(), GetUISettings().pages, *InputWindow::GetPageHost());
  map->SetFollowMode(MapWindow::FollowMode::PAN);
  SetDefaultMode();
  RefreshInputMode();
}

void
LeavePanIfActive() noexcept
{
  auto *map = GetMap();
  if (map == nullptr || !map->IsPanning())
    return;
  map->SetFollowMode(MapWindow::FollowMode::SCREEN);
  RefreshInputMode();
}

/* auto zoom goes off unless the pilot pans; then the map zooms */
void
SetMapScale(double scale) noexcept
{
  auto *map = GetMap();
  if (map == nullptr)
    return;

  if (!map->IsPanning() && Map().auto_zoom_enabled) {
    Map().auto_zoom_enabled = false;
    Profile::Set("AutoZoom", "0");
    Show(N_("Auto. zoom off"));
  }
  map->AnimateMapScale(scale);
}

void
ZoomSteps(int steps) noexcept
{
  auto *map = GetMap();
  if (map == nullptr)
    return;
  const auto &projection = map->VisibleProjection();
  if (!projection.IsValid())
    return;

  const double s = projection.GetMapScale();
  const double preset = projection.CalculateMapScale(s);
  double scale;
  if (std::fabs(s - preset) <= 0.02 * preset)
    /* listed levels: positive steps zoom out there */
    scale = projection.StepMapScale(s, -steps);
  else
    scale = s * (steps == 1 ? 0.7071067811865475
                 : steps == 2 ? 0.5
                 : steps == -2 ? 2.
                 : 1.4142135623730951);
  SetMapScale(scale);
}

std::optional<double>
ParseLeadingNumber(std::string_view a) noexcept
{
  double value;
  const auto r = std::from_chars(a.data(), a.data() + a.size(), value);
  if (r.ec != std::errc{} || !std::isfinite(value))
    return std::nullopt;
  return value;
}

void
PanStep(int dx, int dy) noexcept
{
  auto *map = GetMap();
  if (map == nullptr || !map->IsPanning())
    return;
  const auto &projection = map->VisibleProjection();
  if (!projection.IsValid())
    return;

  const int d = int(40 * Layout::scale_1024 / 1024);
  const PixelRect rc = projection.GetScreenRect();
  const PixelPoint centre{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  const GeoPoint location =
    projection.ScreenToGeo(centre.x + dx * d, centre.y + dy * d);
  if (!location.IsValid())
    return;
  map->SetLocation(location);
  map->FullRedraw();
}

void
StoreTerrainTopography() noexcept
{
  Profile::SetBool("DrawTopology", Map().topography_enabled);
  Profile::SetBool("DrawTerrain", Map().terrain.enable);
  SendMapSettings();
}

const char *
OnOff(bool on) noexcept
{
  return on ? TranslateText("On") : TranslateText("Off");
}

void
OpenLayout(const PageLayout &layout) noexcept
{
  if (auto *w = InputWindow::GetPageHost())
    PageActions::OpenLayout(GetUIState(), layout, *w);
}

PageLayout
DefaultLayout() noexcept
{
  PageLayout layout;
  layout.SetDefaults();
  return layout;
}

/** The main window's looks and layout again, for the new settings. */
void
ReinitialiseLook() noexcept
{
  InputWindow::ReinitialiseLook();
}

} // namespace

void
eventZoom(const char *argument)
{
  const std::string_view a = Argument(argument);
  MapSettings &map = Map();

  if (a == "auto toggle" || a == "auto on" || a == "auto off") {
    map.auto_zoom_enabled = a == "auto toggle" ? !map.auto_zoom_enabled
                                               : a == "auto on";
    Profile::SetBool("AutoZoom", map.auto_zoom_enabled);
    if (map.auto_zoom_enabled)
      LeavePanIfActive();
  } else if (a == "auto show") {
    Show(map.auto_zoom_enabled ? N_("Auto. zoom on") : N_("Auto. zoom off"));
  } else if (a == "in" || a == "slowin" || a == "+") {
    ZoomSteps(1);
  } else if (a == "out" || a == "slowout" || a == "-") {
    ZoomSteps(-1);
  } else if (a == "++") {
    ZoomSteps(2);
  } else if (a == "--") {
    ZoomSteps(-2);
  } else if (a == "circlezoom toggle" || a == "circlezoom on" ||
             a == "circlezoom off") {
    map.circle_zoom_enabled = a == "circlezoom toggle"
      ? !map.circle_zoom_enabled : a == "circlezoom on";
  } else if (a == "circlezoom show") {
    Show(map.circle_zoom_enabled ? N_("Circling zoom on") : N_("Circling zoom off"));
  } else if (const auto value = ParseLeadingNumber(a)) {
    SetMapScale(Units::ToSysUnit(*value, Units::GetUserDistanceUnit()));
  } else
    return;

  SendMapSettings();
}

void
eventPan(const char *argument)
{
  const std::string_view a = Argument(argument);
  auto *map = GetMap();

  if (a == "toggle") {
    if (map != nullptr && map->IsPanning())
      LeavePanIfActive();
    else
      EnterPan();
  } else if (a == "on")
    EnterPan();
  else if (a == "off")
    LeavePanIfActive();
  else if (a == "up")
    PanStep(0, -1);
  else if (a == "down")
    PanStep(0, 1);
  else if (a == "left")
    PanStep(-1, 0);
  else if (a == "right")
    PanStep(1, 0);

  SendMapSettings();
}

void
eventNearestMapItems(const char *)
{
  if (const auto location = GetMapCurrentLocation()) {
    /* the map item list dialog takes the location as text */
    const std::string text = fmt::format("{} {}", location->latitude.Degrees(),
                                         location->longitude.Degrees());
    RunEventSeam("NearestMapItems", text);
  }
}

void
eventSnailTrail(const char *argument)
{
  const std::string_view a = Argument(argument);
  auto &length = Map().trail.length;

  if (a == "toggle")
    length = std::uint8_t((length + 1) % 4);
  else if (a == "off")
    length = 0;
  else if (a == "long")
    length = 1;
  else if (a == "short")
    length = 2;
  else if (a == "full")
    length = 3;
  else if (a == "show") {
    static constexpr const char *texts[] = {
      N_("Snail trail off"), N_("Long snail trail"), N_("Short snail trail"),
      N_("Full snail trail"),
    };
    Show(texts[std::min<unsigned>(length, 3)]);
  }

  SendMapSettings();
}

void
eventAirSpace(const char *argument)
{
  const std::string_view a = Argument(argument);
  bool &enable = Map().airspace.enable;

  if (a == "show") {
    Show(enable ? N_("Show airspace on") : N_("Show airspace off"));
    return;
  }
  if (a == "list") {
    RunEventSeam("AirSpace", a);
    return;
  }

  if (ApplyFlag(a, enable))
    Show(enable ? N_("Airspace shown") : N_("Airspace hidden"));
  SendMapSettings();
}

void
eventAirspaceLabels(const char *argument)
{
  const std::string_view a = Argument(argument);
  auto &selection = Map().airspace.label_selection;

  if (a == "show") {
    Show(selection == 1 ? N_("Airspace labels on") : N_("Airspace labels off"));
    return;
  }

  if (a == "toggle")
    selection = selection == 1 ? 0 : 1;
  else if (a == "off" || a == "none")
    selection = 0;
  else if (a == "on" || a == "all")
    selection = 1;
  else
    return;

  Profile::SetInteger("AirspaceLabelSelection", selection);
  Show(selection == 1 ? N_("Airspace labels shown") : N_("Airspace labels hidden"));
  SendMapSettings();
}

void
eventAirspaceDisplayMode(const char *argument)
{
  const std::string_view a = Argument(argument);
  auto &mode = Map().airspace.altitude_mode;

  if (a == "all")
    mode = 0;
  else if (a == "clip")
    mode = 1;
  else if (a == "auto")
    mode = 2;
  else if (a == "below")
    mode = 3;
  else if (a == "off")
    mode = 5;

  TriggerMapRedraw();
}

void
eventTerrainTopography(const char *argument)
{
  const std::string_view a = Argument(argument);
  bool &terrain = Map().terrain.enable;
  bool &topography = Map().topography_enabled;

  auto terrain_message = [&] {
    Show(terrain ? N_("Terrain shown") : N_("Terrain hidden"));
  };
  auto topography_message = [&] {
    Show(topography ? N_("Topography shown") : N_("Topography hidden"));
  };

  if (a == "terrain toggle") {
    terrain = !terrain;
    terrain_message();
  } else if (a == "terrain on" || a == "terrain off") {
    terrain = a == "terrain on";
    terrain_message();
  } else if (a == "topography toggle" || a == "topology toggle") {
    topography = !topography;
    topography_message();
  } else if (a == "topography on" || a == "topology on" ||
             a == "topography off" || a == "topology off") {
    topography = a.ends_with("on");
    topography_message();
  } else if (a == "toggle") {
    /* off/off, topography, terrain, both, off/off */
    const unsigned state = (topography ? 1u : 0u) | (terrain ? 2u : 0u);
    const unsigned next = (state + 1) % 4;
    topography = next & 1;
    terrain = next & 2;
    char data[64];
    std::snprintf(data, sizeof(data), TranslateText("%s / %s"),
                  OnOff(topography), OnOff(terrain));
    AddStatusMessage(TranslateText("Topography/Terrain"), data);
  } else if (a == "show") {
    char data[64];
    std::snprintf(data, sizeof(data), TranslateText("%s / %s"),
                  OnOff(topography), OnOff(terrain));
    const std::string text = std::string("\r\n") + data;
    AddStatusMessage(TranslateText("Topography/Terrain"), text.c_str());
  } else {
    SendMapSettings();
    return;
  }

  StoreTerrainTopography();
}

void
eventDeclutterLabels(const char *argument)
{
  static constexpr const char *names[] = {
    "all", "task+landables", "task", "none", "task+airfields",
  };
  static constexpr const char *texts[] = {
    N_("All"), N_("Task & Landables"), N_("Task"), N_("None"),
    N_("Task & Airfields"),
  };

  const std::string_view a = Argument(argument);
  auto &mode = Map().waypoint.label_selection;

  if (a == "toggle")
    mode = std::uint8_t((mode + 1) % 5);
  else if (a == "show")
    ShowStatusValue(N_("Waypoint labels"), TranslateText(texts[std::min<unsigned>(mode, 4)]));
  else
    for (unsigned i = 0; i < 5; ++i)
      if (a == names[i])
        mode = std::uint8_t(i);

  Profile::SetInteger("WayPointLabelSelection", mode);
  SendMapSettings();
}

void
eventDistanceRings(const char *argument)
{
  const std::string_view a = Argument(argument);
  bool &rings = Map().show_distance_rings;

  if (a == "show") {
    Show(rings ? N_("Distance rings on") : N_("Distance rings off"));
    return;
  }

  ApplyFlag(a, rings);
  Profile::SetBool("DistanceRingsEnabled", rings);
  SendMapSettings();
}

static bool
ParseOrientation(std::string_view a, std::uint8_t &orientation) noexcept
{
  static constexpr struct {
    const char *name;
    std::uint8_t value;
  } table[] = {
    {"northup", 1}, {"trackup", 0}, {"headingup", 3}, {"targetup", 2},
    {"windup", 4},
  };
  for (const auto &t : table)
    if (a == t.name) {
      orientation = t.value;
      return true;
    }
  return false;
}

void
eventOrientationCruise(const char *argument)
{
  if (ParseOrientation(Argument(argument), Map().cruise_orientation))
    SendMapSettings();
}

void
eventOrientationCircling(const char *argument)
{
  if (ParseOrientation(Argument(argument), Map().circling_orientation))
    SendMapSettings();
}

void
eventUserDisplayModeForce(const char *argument)
{
  const std::string_view a = Argument(argument);
  UIState &state = GetUIState();

  if (a == "unforce")
    state.force_display_mode = DisplayMode::NONE;
  else if (a == "forceclimb")
    state.force_display_mode = DisplayMode::CIRCLING;
  else if (a == "forcecruise")
    state.force_display_mode = DisplayMode::CRUISE;
  else if (a == "forcefinal")
    state.force_display_mode = DisplayMode::FINAL_GLIDE;
  else
    return;

  InputWindow::ApplyDisplayModeChange();
}

void
eventScreenModes(const char *argument)
{
  const std::string_view a = Argument(argument);
  auto *w = InputWindow::GetPageHost();
  UIState &state = GetUIState();
  const PageSettings &pages = GetUISettings().pages;

  if (a == "normal") {
    OpenLayout(DefaultLayout());
  } else if (a == "auxilary" ||
             (a == "toggleauxiliary" && !state.auxiliary_enabled)) {
    PageLayout layout = DefaultLayout();
    layout.infobox_auto = false;
    layout.infobox_panel = 3;
    OpenLayout(layout);
  } else if (a == "toggleauxiliary") {
    OpenLayout(DefaultLayout());
  } else if (a == "full") {
    PageLayout layout = DefaultLayout();
    layout.infobox_enabled = false;
    OpenLayout(layout);
  } else if (a == "togglefull") {
    if (w != nullptr)
      InputWindow::SetFullScreen(!InputWindow::IsFullScreen());
  } else if (a == "show") {
    if (InputWindow::IsFullScreen())
      Show(N_("Screen Mode Full"));
    else if (state.auxiliary_enabled)
      Show(N_("Auxiliary InfoBoxes"));
    else
      Show(N_("Default InfoBoxes"));
  } else if (w != nullptr) {
    if (a == "previous")
      PageActions::Prev(state, pages, *w, std::chrono::steady_clock::now());
    else
      PageActions::Next(state, pages, *w, std::chrono::steady_clock::now());
  }

  TriggerMapRedraw();
}

void
eventPage(const char *argument)
{
  const std::string_view a = Argument(argument);
  if (a == "settings") {
    RunEventSeam("Page", a);
  } else if (a == "restore") {
    UIState &state = GetUIState();
    if (state.pages.special_page.valid) {
      if (auto *w = InputWindow::GetPageHost())
        PageActions::Restore(state, GetUISettings().pages, *w);
    } else if (InfoBoxManager::IsCreated()) {
      if (auto *box = InfoBoxManager::GetInfoBox(0);
          box != nullptr && box->IsVisible())
        box->SetFocus();
    }
  }
}

void
eventDarkMode(const char *argument)
{
  static constexpr const char *texts[] = {N_("Off"), N_("On"), N_("Auto")};
  const std::string_view a = Argument(argument);
  auto &mode = GetUISettings().dark_mode;

  if (a == "toggle")
    mode = std::uint8_t((mode + 1) % 3);
  else if (a == "off")
    mode = 0;
  else if (a == "on")
    mode = 1;
  else if (a == "auto")
    mode = 2;
  else if (a != "show")
    return;

  if (a != "show") {
    Profile::SetInteger("DarkMode", mode);
    ReinitialiseLook();
  }
  ShowStatusValue(N_("Dark mode"), TranslateText(texts[std::min<unsigned>(mode, 2)]));
}

void
eventTextSize(const char *argument)
{
  const std::string_view a = Argument(argument);
  auto &scale = GetUISettings().scale;
  const std::uint32_t old = scale;

  if (a == "up" || a == "larger")
    scale = std::min<std::uint32_t>(scale + 5, 200);
  else if (a == "down" || a == "smaller")
    scale = scale < 80 ? 75 : scale - 5;
  else if (a != "show")
    return;

  if (scale != old) {
    Profile::SetUnsigned("UIScale", scale);
    ReinitialiseLook();
  }

  const std::string value = fmt::format("{} %", scale);
  ShowStatusValue(N_("Text size"), value.c_str());
}

void
eventInfoBoxGeometry(const char *argument)
{
  const std::string_view a = Argument(argument);
  auto &geometry = GetUISettings().info_boxes.geometry;
  const auto &choices = InfoBoxLayout::geometry_choices;

  unsigned position = 0;
  bool listed = false;
  for (unsigned i = 0; i < choices.size(); ++i)
    if (choices[i].geometry == unsigned(geometry)) {
      position = i;
      listed = true;
      break;
    }

  if (a == "next" || a == "toggle")
    position = (position + 1) % choices.size();
  else if (a == "previous")
    position = (position + choices.size() - 1) % choices.size();
  else if (a != "show")
    return;

  if (a != "show") {
    geometry = decltype(geometry)(choices[position].geometry);
    listed = true;
    Profile::SetInteger("InfoBoxGeometry", int(choices[position].geometry));
    InputWindow::ReinitialiseLayout();
  }

  ShowStatusValue(N_("InfoBox geometry"),
                  listed ? TranslateText(choices[position].text)
                  : TranslateText("Unknown"));
}

void
eventBrightness(const char *)
{
}

/* the lock box is a dialog (ShowLockBox) */
void
eventLockScreen(const char *argument)
{
  RunEventSeam("LockScreen", Argument(argument));
}

void
eventFLARMRadar(const char *argument)
{
  if (InputWindow::GetPageHost() == nullptr)
    return;

  if (Argument(argument) == "ForceToggle") {
    /* the map settings have no forced-radar flag: the main window's
       flag alone forces the gauge */
    InputWindow::SetForceTrafficGauge(!InputWindow::IsTrafficGaugeForced());
  } else
    InputWindow::ToggleSuppressTrafficGauge();
  InputWindow::UpdateGauges();
}

void
eventFlarmTraffic(const char *)
{
  if (auto *w = InputWindow::GetPageHost())
    PageActions::ShowTrafficRadar(GetUIState(), GetUISettings().pages, *w);
}

void
eventThermalAssistant(const char *)
{
  if (auto *w = InputWindow::GetPageHost())
    PageActions::ShowThermalAssistant(GetUIState(), GetUISettings().pages, *w);
}

void
eventTraffic(const char *argument)
{
  const std::string_view a = Argument(argument);
  EnsureFlarmDatabasesLoaded();
  if (a == "show") {
    eventFlarmTraffic(argument);
    return;
  }

  /* the traffic view takes the rest while it is shown */
  if (IsFlavour("Traffic"))
    RunEventSeam("Traffic", a);
}

/* the weather overlay controls take the argument while they are shown
   under a map page with a weather overlay */
void
eventWeatherOverlay(const char *argument)
{
  const std::string_view a = Argument(argument);
  if (a.empty())
    return;
  const PageLayout &layout =
    PageActions::GetCurrentLayout(GetUIState(), GetUISettings().pages);
  if (IsMapLikeMain(layout.main) && layout.overlay >= 1 && layout.overlay <= 4)
    RunEventSeam("WeatherOverlay", a);
}

void
eventAdjustForecastTemperature(const char *argument)
{
  const std::string_view a = Argument(argument);
  double &t = GetComputerSettings().forecast_temperature;

  if (a == "+")
    t += 1;
  else if (a == "-")
    t -= 1;
  else if (a == "show") {
    const double user = Units::ToUserUnit(t, Units::GetUserTemperatureUnit());
    const std::string value = fmt::format("{:f}", user);
    AddStatusMessage(TranslateText("Forecast temperature"), value.c_str());
  }
}

} // namespace InputEvents
