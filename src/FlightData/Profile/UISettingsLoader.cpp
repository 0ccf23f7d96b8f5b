#include "SettingsLoaders.hpp"
#include "Language.hpp"
#include "LoaderUtil.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/Units/UnitPresets.hpp"

#include <array>
#include <cstdio>

using namespace Profile::Detail;

namespace Profile {

namespace {

bool
IsSpeedUnit(std::uint8_t u) noexcept
{
  return u >= 4 && u <= 8;
}

bool
IsDistanceUnit(std::uint8_t u) noexcept
{
  return (u >= 1 && u <= 3) || (u >= 9 && u <= 11);
}

bool
IsTemperatureUnit(std::uint8_t u) noexcept
{
  return u >= 12 && u <= 14;
}

constexpr std::array<std::uint8_t, 3> old_speed{6, 5, 4};
constexpr std::array<std::uint8_t, 3> old_distance{3, 2, 1};
constexpr std::array<std::uint8_t, 2> old_altitude{10, 9};
constexpr std::array<std::uint8_t, 2> old_temperature{13, 14};
constexpr std::array<std::uint8_t, 3> old_lift{5, 7, 8};

/** A unit key without an old form: taken within [min, max]. */
void
GetUnitInRange(const ProfileMap &map, std::string_view key,
               unsigned min, unsigned max, Unit &unit) noexcept
{
  std::uint8_t value;
  if (map.GetUInt8(key, value) && value >= min && value <= max)
    unit = Unit(value);
}

void
GetLegacyUnit(const ProfileMap &map, std::string_view key,
              bool (*accept)(std::uint8_t), std::string_view old_key,
              std::span<const std::uint8_t> old_values, Unit &unit) noexcept
{
  std::uint8_t value;
  if (map.GetLegacy(key, accept, old_key, old_values, value))
    unit = Unit(value);
}

/** The 18 colours of the old airspace colour index. */
constexpr std::array<RGB8Color, 18> old_airspace_colors{{
  {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255},
  {0, 255, 255}, {179, 168, 208}, {127, 0, 0}, {0, 127, 0}, {0, 0, 127},
  {127, 127, 0}, {127, 0, 127}, {0, 127, 127}, {89, 84, 104},
  {255, 255, 255}, {192, 192, 192}, {128, 128, 128}, {0, 0, 0},
}};

/** A colour key of one class; when absent, the old "Colour" key as a
    colour or as an index into the old table. */
void
GetAirspaceColor(const ProfileMap &map, const char *name, unsigned i,
                 RGB8Color &color) noexcept
{
  char key[32];
  snprintf(key, sizeof(key), "%s%u", name, i);
  if (map.GetColour(key, color))
    return;

  snprintf(key, sizeof(key), "Colour%u", i);
  if (map.GetColour(key, color))
    return;

  unsigned index;
  if (map.GetUnsigned(key, index))
    color = old_airspace_colors[index < old_airspace_colors.size() ? index : 0];
}

/** A map scale: the key's value x 0.0001, limited. */
void
GetMapScale(const ProfileMap &map, std::string_view key, double &scale) noexcept
{
  double value;
  if (!map.GetDouble(key, value))
    return;

  if (value < 3)
    scale = 0.0003;
  else if (value > 100000)
    scale = 10;
  else
    scale = value * 0.0001;
}

void
LoadTerrain(const ProfileMap &map, TerrainRendererSettings &terrain) noexcept
{
  map.GetBool("DrawTerrain", terrain.enable);

  std::uint8_t slope;
  if (map.GetUInt8("SlopeShadingType", slope)) {
    if (slope <= TerrainRendererSettings::MAX_SLOPE_SHADING)
      terrain.slope_shading = slope;
  } else {
    bool old;
    if (map.GetBool("SlopeShading", old))
      terrain.slope_shading = old ? 3 : 0;
  }

  map.GetInt16("TerrainContrast", terrain.contrast);
  map.GetInt16("TerrainBrightness", terrain.brightness);

  std::uint16_t ramp;
  if (map.GetUInt16("TerrainRamp", ramp) &&
      ramp <= TerrainRendererSettings::MAX_RAMP)
    terrain.ramp = ramp;

  std::uint8_t contours;
  if (map.GetUInt8("TerrainContours", contours) &&
      contours <= TerrainRendererSettings::MAX_CONTOURS)
    terrain.contours = contours;
}

void
GetUnsignedByte(const ProfileMap &map, std::string_view key,
                std::uint8_t &value) noexcept
{
  unsigned u;
  if (map.GetUnsigned(key, u))
    value = std::uint8_t(u);
}

void
LoadWaypoints(const ProfileMap &map, WaypointRendererSettings &waypoint) noexcept
{
  unsigned text;
  if (map.GetUnsigned("DisplayText", text)) {
    if (text == 5) {
      /* an old value: names, and only of landables */
      text = 0;
      waypoint.label_selection = 2;
    } else if (text == 1)
      text = 0;
    waypoint.display_text_type = std::uint8_t(text);
  }

  GetUnsignedByte(map, "WayPointLabelSelection", waypoint.label_selection);
  GetUnsignedByte(map, "WaypointArrivalHeightDisplay",
                  waypoint.arrival_height_display);
  GetUnsignedByte(map, "WayPointLabelStyle", waypoint.landable_render_mode);
  GetUnsignedByte(map, "AppIndLandable", waypoint.landable_style);
  map.GetBool("AppUseSWLandablesRendering", waypoint.vector_landable_rendering);
  map.GetBool("AppScaleRunwayLength", waypoint.scale_runway_length);
  map.GetUnsigned("AppLandableRenderingScale", waypoint.landable_rendering_scale);
  map.GetUnsigned("MapWaypointIconScale", waypoint.waypoint_icon_scale);
}

} // namespace

void
LoadUnits(const ProfileMap &map, UnitSetting &units) noexcept
{
  units = GetUnitPreset(GetDefaultUnitPreset());

  GetLegacyUnit(map, "SpeedUnit", IsSpeedUnit, "Speed", old_speed,
                units.speed_unit);
  units.wind_speed_unit = units.speed_unit;

  GetLegacyUnit(map, "TaskSpeedUnit", IsSpeedUnit, "TaskSpeed", old_speed,
                units.task_speed_unit);
  GetLegacyUnit(map, "DistanceUnit", IsDistanceUnit, "Distance", old_distance,
                units.distance_unit);
  GetLegacyUnit(map, "AltitudeUnit", IsDistanceUnit, "Altitude", old_altitude,
                units.altitude_unit);
  GetLegacyUnit(map, "TemperatureUnit", IsTemperatureUnit, "Temperature",
                old_temperature, units.temperature_unit);
  GetLegacyUnit(map, "LiftUnit", IsSpeedUnit, "Lift", old_lift,
                units.vertical_speed_unit);

  GetUnitInRange(map, "Pressure", 15, 18, units.pressure_unit);
  GetUnitInRange(map, "WingLoadingUnit", 19, 20, units.wing_loading_unit);
  GetUnitInRange(map, "MassUnit", 21, 22, units.mass_unit);
  GetUnitInRange(map, "RotationUnit", 26, 27, units.rotation_unit);
}

void
LoadAirspaceRendererSettings(const ProfileMap &map,
                             AirspaceRendererSettings &settings) noexcept
{
  GetLowByte(map, "AirspaceLabelSelection", settings.label_selection);
  map.GetBool("AirspaceShowNOTAMLabels", settings.show_notam_labels);
  map.GetBool("AirspaceBlackOutline", settings.black_outline);
  GetLowByte(map, "AltitudeMode", settings.altitude_mode);
  map.GetUnsigned("ClipAlt", settings.clip_altitude);
  GetLowByte(map, "AirspaceFillMode", settings.fill_mode);

  char key[32];
  for (unsigned i = 0; i < AIRSPACECLASSCOUNT; ++i) {
    auto &c = settings.classes[i];

    snprintf(key, sizeof(key), "AirspaceDisplay%u", i);
    if (!map.GetBool(key, c.display)) {
      snprintf(key, sizeof(key), "AirspaceMode%u", i);
      unsigned mode;
      if (map.GetUnsigned(key, mode))
        c.display = (mode & 0x1) != 0;
    }

    GetAirspaceColor(map, "AirspaceBorderColor", i, c.border_color);
    GetAirspaceColor(map, "AirspaceFillColor", i, c.fill_color);

    snprintf(key, sizeof(key), "AirspaceBorderWidth%u", i);
    map.GetUnsigned(key, c.border_width);

    snprintf(key, sizeof(key), "AirspaceFillMode%u", i);
    GetLowByte(map, key, c.fill_mode);
  }
}

void
LoadMapSettings(const ProfileMap &map, MapSettings &settings) noexcept
{
  map.GetBool("CircleZoom", settings.circle_zoom_enabled);
  map.GetDouble("MaxAutoZoomDistance", settings.max_auto_zoom_distance);
  map.GetBool("DrawTopology", settings.topography_enabled);

  LoadTerrain(map, settings.terrain);

  GetLowByte(map, "AircraftSymbol", settings.aircraft_symbol);
  map.GetBool("DetourCostMarker", settings.detour_cost_markers_enabled);
  GetLowByte(map, "DisplayTrackBearing", settings.display_ground_track);
  map.GetBool("AutoZoom", settings.auto_zoom_enabled);
  GetLowByte(map, "WindArrowStyle", settings.wind_arrow_style);

  LoadWaypoints(map, settings.waypoint);

  if (!GetLowByte(map, "OnlineTrafficMapMode", settings.skylines_traffic_map_mode))
    GetLowByte(map, "SkyLinesTrafficMapMode", settings.skylines_traffic_map_mode);

  LoadAirspaceRendererSettings(map, settings.airspace);

  map.GetInteger("GliderScreenPosition", settings.glider_screen_position);

  const bool have_circling = map.Exists("OrientationCircling");
  const bool have_cruise = map.Exists("OrientationCruise");
  unsigned orientation;
  if (map.GetUnsigned("OrientationCircling", orientation) &&
      orientation <= MapSettings::MAX_ORIENTATION)
    settings.circling_orientation = std::uint8_t(orientation);
  if (map.GetUnsigned("OrientationCruise", orientation) &&
      orientation <= MapSettings::MAX_ORIENTATION)
    settings.cruise_orientation = std::uint8_t(orientation);

  if (!have_circling && !have_cruise) {
    /* the old key set both: cruise, circling */
    static constexpr std::uint8_t display_up[5][2] = {
      {0, 0}, {1, 1}, {0, 1}, {0, 2}, {1, 0},
    };

    unsigned up;
    if (map.GetUnsigned("DisplayUp", up) && up < 5) {
      settings.cruise_orientation = display_up[up][0];
      settings.circling_orientation = display_up[up][1];
    }
  }

  GetMapScale(map, "ClimbMapScale", settings.circling_scale);
  GetMapScale(map, "CruiseMapScale", settings.cruise_scale);

  GetLowByte(map, "MapShiftBias", settings.map_shift_bias);
  map.GetBool("EnableFLARMDisplay", settings.show_flarm_on_map);
  map.GetBool("FadeTraffic", settings.fade_traffic);
  map.GetBool("EnableThermalProfile", settings.show_thermal_profile);
  map.GetBool("DistanceRingsEnabled", settings.show_distance_rings);
  map.GetBool("EnableFinalGlideBarMC0", settings.final_glide_bar_mc0_enabled);
  GetLowByte(map, "FinalGlideBarDisplayMode",
             settings.final_glide_bar_display_mode);
  map.GetBool("ShowFAITriangleAreas", settings.show_fai_triangle_areas);

  std::uint8_t threshold;
  if (GetLowByte(map, "FAITriangleThreshold", threshold) && threshold <= 1)
    settings.fai_triangle_threshold = threshold;

  map.GetBool("EnableVarioBar", settings.vario_bar_enabled);

  map.GetBool("TrailDrift", settings.trail.wind_drift_enabled);
  map.GetBool("SnailWidthScale", settings.trail.scaling_enabled);
  GetLowByte(map, "SnailType", settings.trail.type);
  GetLowByte(map, "SnailTrail", settings.trail.length);

  map.GetBool("EnableLocationMapItem", settings.item_list.add_location);
  map.GetBool("EnableArrivalAltitudeMapItem",
              settings.item_list.add_arrival_altitude);

  map.GetBool("Show95PercentRuleHelpers", settings.show_95_percent_rule_helpers);

  std::uint8_t opacity;
  if (map.GetUInt8("RaspLayerOpacity", opacity) && opacity <= 100)
    settings.rasp_layer_opacity = opacity;

  int contours;
  settings.rasp_contours =
    map.GetInteger("RaspContours", contours) && contours >= 0 && contours <= 4
    ? contours
    : 0;
}

void
LoadInfoBoxSettings(const ProfileMap &map, InfoBoxSettings &settings) noexcept
{
  if (!map.GetBool("UseFinalGlideDisplayMode", settings.use_final_glide))
    settings.use_final_glide = map.Exists("InfoBoxGeometry");

  unsigned geometry;
  if (map.GetUnsigned("InfoBoxGeometry", geometry))
    settings.geometry = InfoBoxSettings::Geometry(std::uint8_t(geometry));

  /* layouts that were merged into others */
  switch (unsigned(settings.geometry)) {
  case 3: settings.geometry = InfoBoxSettings::Geometry(0); break;
  case 4: settings.geometry = InfoBoxSettings::Geometry(2); break;
  case 5: settings.geometry = InfoBoxSettings::Geometry(1); break;
  case 10: settings.geometry = InfoBoxSettings::Geometry(8); break;
  case 16: settings.geometry = InfoBoxSettings::Geometry(15); break;
  case 17: settings.geometry = InfoBoxSettings::Geometry(14); break;
  }

  if (map.GetUnsigned("InfoBoxTitleScale", settings.title_scale) &&
      (settings.title_scale < InfoBoxSettings::MIN_TITLE_SCALE ||
       settings.title_scale > InfoBoxSettings::MAX_TITLE_SCALE))
    settings.title_scale = 100;

  map.GetBool("AppInfoBoxColors", settings.use_colors);
  GetLowByte(map, "AppInfoBoxTheme", settings.theme);
  GetLowByte(map, "AppInfoBoxBorder", settings.border_style);

  char key[40];

  /* the old form: box j of sets 0..3 in the four bytes of one number */
  for (unsigned j = 0; j < InfoBoxSettings::MAX_CONTENTS; ++j) {
    snprintf(key, sizeof(key), "Info%u", j);
    unsigned packed;
    if (map.GetUnsigned(key, packed))
      for (unsigned p = 0; p < 4; ++p)
        settings.panels[p].contents[j] = (packed >> (8 * p)) & 0xff;
  }

  for (unsigned p = 0; p < InfoBoxSettings::MAX_PANELS; ++p) {
    auto &panel = settings.panels[p];

    if (p >= InfoBoxSettings::PREASSIGNED_PANELS) {
      GetText(map, (snprintf(key, sizeof(key), "InfoBoxPanel%uName", p), key),
              panel.name);
      if (panel.name.empty())
        panel.name.Format("AUX-%u", p - InfoBoxSettings::PREASSIGNED_PANELS + 1);
    }

    snprintf(key, sizeof(key), "InfoBoxPanel%uGeometry", p);
    unsigned panel_geometry;
    if (map.GetUnsigned(key, panel_geometry) && panel_geometry <= 255)
      panel.geometry = std::uint8_t(panel_geometry);

    for (unsigned j = 0; j < InfoBoxSettings::MAX_CONTENTS; ++j) {
      snprintf(key, sizeof(key), "InfoBoxPanel%uBox%u", p, j);
      unsigned type;
      if (map.GetUnsigned(key, type))
        if (const auto resolved = resolve_infobox_type(type))
          panel.contents[j] = *resolved;

      static constexpr const char *text_names[] = {"Title", "Value", "Comment"};
      StaticString<24> *const texts[] = {
        &panel.texts[j].title, &panel.texts[j].value, &panel.texts[j].comment,
      };
      for (unsigned t = 0; t < 3; ++t) {
        snprintf(key, sizeof(key), "InfoBoxPanel%u%s%u", p, text_names[t], j);
        if (!map.GetView(key).empty())
          GetText(map, key, *texts[t]);
      }
    }
  }
}

namespace {

/* an empty text is written only over a key that exists, so that sets
   without fixed texts add no keys */
void
SetInfoBoxPanelText(ProfileMap &map, const char *key, std::string_view text)
{
  if (text.empty() && !map.Exists(key))
    return;
  map.SetString(key, text);
}

} // namespace

void
SaveInfoBoxPanel(ProfileMap &map, const InfoBoxSettings::Panel &panel,
                 unsigned p)
{
  char key[32];

  if (p >= InfoBoxSettings::PREASSIGNED_PANELS) {
    snprintf(key, sizeof(key), "InfoBoxPanel%uName", p);
    map.SetString(key, panel.name);
  }

  snprintf(key, sizeof(key), "InfoBoxPanel%uGeometry", p);
  map.SetUnsigned(key, panel.geometry);

  for (unsigned j = 0; j < InfoBoxSettings::MAX_CONTENTS; ++j) {
    snprintf(key, sizeof(key), "InfoBoxPanel%uBox%u", p, j);
    map.SetUnsigned(key, panel.contents[j]);

    snprintf(key, sizeof(key), "InfoBoxPanel%uTitle%u", p, j);
    SetInfoBoxPanelText(map, key, panel.texts[j].title);
    snprintf(key, sizeof(key), "InfoBoxPanel%uValue%u", p, j);
    SetInfoBoxPanelText(map, key, panel.texts[j].value);
    snprintf(key, sizeof(key), "InfoBoxPanel%uComment%u", p, j);
    SetInfoBoxPanelText(map, key, panel.texts[j].comment);
  }
}

void
LoadUISettings(const ProfileMap &map, UISettings &settings) noexcept
{
  auto &display = settings.display;
  GetLowByte(map, "DisplayOrientation", display.orientation);
  map.GetUInt8("CursorSize", display.cursor_size);
  map.GetBool("CursorColorsInverted", display.invert_cursor_colors);
  map.GetBool("FullScreen", display.full_screen);
  if (map.GetUInt8("InfoBoxAreaStretch", display.infobox_area_stretch))
    display.infobox_area_stretch &= 0xf;
  GetLowByte(map, "StatusBar", display.status_bar);
  GetLowByte(map, "DisplayType", display.display_type);

  map.GetUnsigned("MenuTimeout", settings.menu_timeout);
  map.GetUnsigned("StartupTimeout", settings.startup_timeout);

  if (map.GetUnsigned("UIScale", settings.scale) &&
      (settings.scale < UISettings::MIN_SCALE ||
       settings.scale > UISettings::MAX_SCALE))
    settings.scale = 100;

  int viewing_distance;
  if (map.GetInteger("ViewingDistance", viewing_distance) &&
      viewing_distance >= 0 && viewing_distance <= 2)
    settings.viewing_distance = unsigned(viewing_distance);

  if (map.GetUnsigned("CustomDPI", settings.custom_dpi) &&
      (settings.custom_dpi < UISettings::MIN_CUSTOM_DPI ||
       settings.custom_dpi > UISettings::MAX_CUSTOM_DPI))
    settings.custom_dpi = 0;

  if (!GetLowByte(map, "TAPosition", settings.thermal_assistant_position)) {
    bool old;
    if (map.GetBool("EnableTAGauge", old))
      settings.thermal_assistant_position = old ? 1 : 0;
  }

  map.GetBool("AirspaceWarnDialog", settings.enable_airspace_warning_dialog);
  GetLowByte(map, "AppStatusMessageAlignment", settings.popup_message_position);
  GetLowByte(map, "HapticFeedback", settings.haptic_feedback);
  map.GetBool("ShowMenuButton", settings.show_menu_button);
  map.GetBool("ShowZoomButton", settings.show_zoom_button);
  map.GetBool("ShowQuickMenuButton", settings.show_quick_menu_button);
  GetLowByte(map, "QuickMenuStyle", settings.quick_menu_style);

  if (!GetLowByte(map, "DarkMode", settings.dark_mode)) {
    bool old;
    if (map.GetBool("AppInverseInfoBox", old))
      settings.dark_mode = old ? 1 : 0;
  }

  GetLowByte(map, "LatLonUnits", settings.coordinate_format);

  LoadUnits(map, settings.units);
  LoadMapSettings(map, settings.map);
  LoadInfoBoxSettings(map, settings.info_boxes);

  auto &vario = settings.vario;
  map.GetBool("AppGaugeVarioSpeedToFly", vario.show_speed_to_fly);
  map.GetBool("AppGaugeVarioAvgText", vario.show_average);
  map.GetBool("AppGaugeVarioMc", vario.show_mc);
  map.GetBool("AppGaugeVarioBugs", vario.show_bugs);
  map.GetBool("AppGaugeVarioBallast", vario.show_ballast);
  map.GetBool("AppGaugeVarioGross", vario.show_gross);
  map.GetBool("AppAveNeedle", vario.show_average_needle);
  map.GetBool("AppAveThermalNeedle", vario.show_thermal_average_needle);

  GetLowByte(map, "VarioDisplayCirclingCenter", vario.circling_center);
  GetLowByte(map, "VarioDisplayCirclingInfo1", vario.circling_info1);
  GetLowByte(map, "VarioDisplayCirclingInfo2", vario.circling_info2);
  GetLowByte(map, "VarioDisplayCirclingInfo3", vario.circling_info3);
  GetLowByte(map, "VarioDisplayStraightCenter", vario.straight_center);
  GetLowByte(map, "VarioDisplayStraightInfo1", vario.straight_info1);
  GetLowByte(map, "VarioDisplayStraightInfo2", vario.straight_info2);
  GetLowByte(map, "VarioDisplayStraightInfo3", vario.straight_info3);

  auto &traffic = settings.traffic;
  map.GetBool("EnableFLARMGauge", traffic.enable_gauge);
  map.GetBool("AutoCloseFlarmDialog", traffic.auto_close_dialog);
  map.GetBool("FlarmRadarAutoZoom", traffic.auto_zoom);
  map.GetBool("FlarmRadarNorthUp", traffic.north_up);
  GetLowByte(map, "FlarmLocation", traffic.gauge_location);
  map.GetUnsigned("FlarmRadarZoom", traffic.radar_zoom);
  map.GetBool("NoPositionTargetDistanceRing",
              traffic.no_position_target_distance_ring);
  map.GetBool("FlarmSpokenAlerts", traffic.spoken_alerts);

  LoadPages(map, settings.pages);

  GetLowByte(map, "AppTextInputStyle", settings.dialog.text_input_style);
  GetLowByte(map, "AppDialogTabStyle", settings.dialog.tab_style);
  map.GetBool("UserLevel", settings.dialog.expert);

  auto &sound = settings.sound;
  map.GetBool("SoundTask", sound.sound_task_enabled);
  map.GetBool("SoundModes", sound.sound_modes_enabled);
  map.GetUInt8("SoundDeadband", sound.sound_deadband);
  map.GetUInt8("MasterAudioVolume", sound.master_volume);

  auto &vs = settings.vario_sound;
  map.GetBool("AudioVario2", vs.enabled);
  map.GetUInt8("SoundVolume", vs.volume);
  GetLowByte(map, "VarioSoundSwitchingMode", vs.switching_mode);
  map.GetBool("VarioDeadBandEnabled", vs.dead_band_enabled);
  map.GetUnsigned("VarioMinFrequency", vs.min_frequency);
  map.GetUnsigned("VarioZeroFrequency", vs.zero_frequency);
  map.GetUnsigned("VarioMaxFrequency", vs.max_frequency);
  map.GetUnsigned("VarioMinPeriod", vs.min_period_ms);
  map.GetUnsigned("VarioMaxPeriod", vs.max_period_ms);
  map.GetDouble("VarioDeadBandMin", vs.min_dead);
  map.GetDouble("VarioDeadBandMax", vs.max_dead);
}

} // namespace Profile

void
LoadAllSettings(ProfileMap &map, ComputerSettings &computer,
                UISettings &ui) noexcept
{
  try {
    load_device_config(map);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        "Failed to load the device configuration");
  }

  Profile::LoadComputerSettings(map, computer);
  Profile::LoadUISettings(map, ui);
}
