#include "MapDisplayConfigPanels.hpp"
#include "Dialogs/Config/MapChoices.hpp"
#include "SaveOperations.hpp"

#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Controls/Frame.hpp"
#include "TerrainDisplay/TerrainPreviewWindow.hpp"
#include "TerrainDisplay/TerrainRenderer.hpp"
#include "TerrainDisplay/Topography/TopographyRenderer.hpp"
#include "TerrainDisplay/Topography/TopographyStore.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"

namespace {

constexpr StaticEnumChoice ground_track_modes[] = {
  {0, N_("Off"), N_("Disable display of ground track line.")},
  {1, N_("On"), N_("Always display ground track line.")},
  {2, N_("Auto"), N_("Display ground track line if there is a significant difference to plane heading.")},
  {0, nullptr},
};

constexpr StaticEnumChoice trail_types[] = {
  {0, N_("Vario #1"), N_("Within lift areas lines get displayed green and thicker, while sinking lines are shown brown and thin. Zero lift is presented as a grey line.")},
  {3, N_("Vario #1 (with dots)"), N_("The same colour scheme as the previous, but with dotted lines while sinking.")},
  {1, N_("Vario #2"), N_("The climb colour for this scheme is orange to red, sinking is displayed as light blue to dark blue. Zero lift is presented as a yellow line.")},
  {4, N_("Vario #2 (with dots)"), N_("The same colour scheme as the previous, but with dotted lines while sinking.")},
  {5, N_("Vario-scaled dots and lines"), N_("Vario-scaled dots with lines. Orange to red = climb. Light blue to dark blue = sink. Zero lift is presented as a yellow line.")},
  {6, N_("Vario E-ink"), N_("E-ink friendly color scheme, lighter and thicker dots means lift while darker and thinner means sink.")},
  {2, N_("Altitude"), N_("The colour scheme corresponds to the height.")},
  {0, nullptr},
};

constexpr StaticEnumChoice aircraft_symbols[] = {
  {0, N_("Simple"), N_("Simplified line graphics, black with white contours.")},
  {2, N_("Simple (large)"), N_("Enlarged simple graphics.")},
  {1, N_("Detailed"), N_("Detailed rendered aircraft graphics.")},
  {3, N_("HangGlider"), N_("Simplified hang glider as line graphics, white with black contours.")},
  {4, N_("Paraglider"), N_("Simplified para glider as line graphics, white with black contours.")},
  {0, nullptr},
};

constexpr StaticEnumChoice wind_arrow_styles[] = {
  {2, N_("Off"), N_("No wind arrow is drawn.")},
  {0, N_("Arrow head"), N_("Draws an arrow head only.")},
  {1, N_("Full arrow"), N_("Draws an arrow head with a dashed arrow line.")},
  {0, nullptr},
};

constexpr StaticEnumChoice online_traffic_modes[] = {
  {0, N_("Off"), N_("No online traffic is drawn.")},
  {1, N_("Symbol"), N_("Draws the traffic symbol only.")},
  {2, N_("Symbol and Name"), N_("Draws the traffic symbol with name.")},
  {0, nullptr},
};

constexpr StaticEnumChoice orientations[] = {
  {0, N_("Track up"), N_("The moving map display will be rotated so the glider's track is oriented up.")},
  {3, N_("Heading up"), N_("The moving map display will be rotated so the glider's heading is oriented up.")},
  {1, N_("North up"), N_("The moving map display will always be orientated north to south and the glider icon will be rotated to show its course.")},
  {2, N_("Target up"), N_("The moving map display will be rotated so the navigation target is oriented up.")},
  {4, N_("Wind up"), N_("The moving map display will be rotated so the wind is always oriented up to down. (can be useful for wave flying)")},
  {0, nullptr},
};

constexpr StaticEnumChoice shift_biases[] = {
  {0, N_("None"), N_("Disable adjustments.")},
  {1, N_("Track"), N_("Use a recent average of the ground track as basis.")},
  {2, N_("Target"), N_("Use the current target waypoint as basis.")},
  {0, nullptr},
};

constexpr StaticEnumChoice final_glide_bar_modes[] = {
  {0, N_("Off"), N_("Disable final glide bar.")},
  {1, N_("On"), N_("Always show final glide bar.")},
  {2, N_("Auto"), N_("Show final glide bar if approaching final glide range.")},
  {0, nullptr},
};

constexpr StaticEnumChoice terrain_ramps[] = {
  {0, N_("Low lands")},
  {1, N_("Mountainous")},
  {2, N_("Imhof 7")},
  {3, N_("Imhof 4")},
  {4, N_("Imhof 12")},
  {5, N_("Imhof Atlas")},
  {6, N_("ICAO")},
  {9, N_("Vibrant")},
  {7, N_("Grey")},
  {8, N_("White")},
  {10, N_("Sandstone")},
  {11, N_("Pastel")},
  {12, N_("Italian Avioportolano VFR Chart")},
  {13, N_("German DFS VFR Chart")},
  {14, N_("French SIA VFR Chart")},
  {15, N_("High Contrast")},
  {16, N_("High Contrast low lands")},
  {17, N_("Very low lands")},
  {0, nullptr},
};

constexpr StaticEnumChoice slope_shadings[] = {
  {0, N_("Off")},
  {1, N_("Fixed (North-West)")},
  {2, N_("Sun")},
  {3, N_("Wind")},
  {4, N_("Fixed (Top Left)")},
  {0, nullptr},
};

constexpr StaticEnumChoice terrain_contours[] = {
  {0, N_("Off"), N_("No contour lines")},
  {1, N_("Mountains"), N_("For steep mountain terrain, 256m minimum spacing")},
  {2, N_("Highlands"), N_("Medium density, with 64m minimum spacing")},
  {3, N_("Lowlands"), N_("More line density for gentler slopes. 16m minimum spacing")},
  {4, N_("Superfine"), N_("Maximum density contour lines down to 8m spacing")},
  {5, N_("Fixed 256m"), N_("Fixed 256m spacing, no zoom dependence")},
  {6, N_("Fixed 128m"), N_("Fixed 128m spacing, no zoom dependence")},
  {7, N_("Fixed 64m"), N_("Fixed 64m spacing, no zoom dependence")},
  {0, nullptr},
};

unsigned
EnumValue(const RowFormWidget &form, unsigned row) noexcept
{
  return static_cast<const DataFieldEnum &>(form.GetDataField(row)).GetValue();
}

bool
BoolValue(const RowFormWidget &form, unsigned row) noexcept
{
  return static_cast<const DataFieldBoolean &>(form.GetDataField(row)).GetValue();
}

bool
SaveUnsignedWhenChanged(const RowFormWidget &form, unsigned row,
                        const char *key, std::int32_t &field)
{
  const int value = form.GetValueInteger(row);
  if (value < 0 || value == field)
    return false;
  field = value;
  Profile::SetUnsigned(key, unsigned(value));
  return true;
}

void
PushMapSettings(bool relayout) noexcept
{
  if (auto *w = GetMainWindow())
    w->SendMapSettings(relayout);
}

} // namespace

/* Elements */

SymbolsConfigPanel::SymbolsConfigPanel() noexcept
  :RowFormWidget(UIGlobals::GetDialogLook())
{
}

void
SymbolsConfigPanel::Prepare(ContainerWindow &, const PixelRect &)
{
  const MapSettings &s = GetUISettings().map;

  AddEnum(TranslateText("Ground track"),
          TranslateText("Display the ground track as a grey line on the map."),
          ground_track_modes, s.display_ground_track);
  AddBoolean(TranslateTextInContext("Setting", "Turn back marker"),
             TranslateText("Show a green triangle on the map along the current track indicating the furthest point from which the active task waypoint or Goto target can still be reached with the current altitude and conditions. The triangle is only shown during cruise when the target is reachable."),
             GetComputerSettings().task.turnback_marker);
  AddBoolean(TranslateText("FLARM Traffic"),
             TranslateText("This enables the display of FLARM traffic on the map window."),
             s.show_flarm_on_map);
  AddBoolean(TranslateText("Fade traffic"),
             TranslateText("Keep showing traffic for a while after it has disappeared."),
             s.fade_traffic);
  AddEnum(TranslateText("Trail length"),
          TranslateText("Determines whether and how long a snail trail is drawn behind the glider."),
          trail_length_choices, s.trail.length, this);
  SetExpertRow(TRAIL_LENGTH);
  AddBoolean(TranslateText("Trail drift"),
             TranslateText("Determines whether the snail trail is drifted with the wind when displayed in circling mode at near map scales. Switched Off, the snail trail stays uncompensated for wind drift. In circling this also applies to the projected track curve: On keeps it relative to the air mass; Off includes wind."),
             s.trail.wind_drift_enabled);
  SetExpertRow(TRAIL_DRIFT);
  AddEnum(TranslateText("Trail type"),
          TranslateText("Sets the type of the snail trail display."),
          trail_types, s.trail.type);
  SetExpertRow(TRAIL_TYPE);
  AddBoolean(TranslateText("Trail scaled"),
             TranslateText("If set to ON the snail trail width is scaled according to the vario signal."),
             s.trail.scaling_enabled);
  SetExpertRow(TRAIL_SCALED);
  AddBoolean(TranslateText("Detour cost markers"),
             TranslateText("If the aircraft heading deviates from the current waypoint, markers are displayed at points ahead of the aircraft. The value of each marker is the extra distance required to reach that point as a percentage of straight-line distance to the waypoint."),
             s.detour_cost_markers_enabled);
  SetExpertRow(DETOUR_COST);
  AddEnum(TranslateText("Aircraft symbol"), nullptr, aircraft_symbols, s.aircraft_symbol);
  SetExpertRow(AIRCRAFT_SYMBOL);
  AddEnum(TranslateText("Wind arrow"),
          TranslateText("Determines the way the wind arrow is drawn on the map."),
          wind_arrow_styles, s.wind_arrow_style);
  SetExpertRow(WIND_ARROW);
  AddEnum(TranslateTextInContext("Setting", "Online traffic on map"),
          TranslateText("Show traffic from SkyLines and Zeplor Cloud on the map."),
          online_traffic_modes, s.skylines_traffic_map_mode);
  AddBoolean(TranslateTextInContext("Setting", "Distance rings"),
             TranslateText("Display distance rings around the aircraft on the map."),
             s.show_distance_rings);

  UpdateAvailability();
}

void
SymbolsConfigPanel::UpdateAvailability() noexcept
{
  const bool trail = EnumValue(*this, TRAIL_LENGTH) != 0;
  SetRowAvailable(TRAIL_TYPE, trail);
  SetRowAvailable(TRAIL_SCALED, trail);
}

void
SymbolsConfigPanel::OnModified(DataField &df) noexcept
{
  if (&df == &GetDataField(TRAIL_LENGTH))
    UpdateAvailability();
}

bool
SymbolsConfigPanel::Save(bool &_changed) noexcept
try {
  MapSettings &s = GetUISettings().map;
  bool changed = false;

  changed |= SaveEnumValue(*this, GROUND_TRACK, "DisplayTrackBearing",
                           s.display_ground_track);
  changed |= SaveValueBooleanToProfile(TURN_BACK_MARKER, "TurnBackMarkerEnabled",
                                       GetComputerSettings().task.turnback_marker);
  changed |= SaveValueBooleanToProfile(FLARM_TRAFFIC, "EnableFLARMDisplay",
                                       s.show_flarm_on_map);
  changed |= SaveValueBooleanToProfile(FADE_TRAFFIC, "FadeTraffic",
                                       s.fade_traffic);
  changed |= SaveEnumValue(*this, TRAIL_LENGTH, "SnailTrail", s.trail.length);
  changed |= SaveValueBooleanToProfile(TRAIL_DRIFT, "TrailDrift",
                                       s.trail.wind_drift_enabled);
  changed |= SaveEnumValue(*this, TRAIL_TYPE, "SnailType", s.trail.type);
  changed |= SaveValueBooleanToProfile(TRAIL_SCALED, "SnailWidthScale",
                                       s.trail.scaling_enabled);
  changed |= SaveValueBooleanToProfile(DETOUR_COST, "DetourCostMarker",
                                       s.detour_cost_markers_enabled);
  changed |= SaveEnumValue(*this, AIRCRAFT_SYMBOL, "AircraftSymbol",
                           s.aircraft_symbol);
  changed |= SaveEnumValue(*this, WIND_ARROW, "WindArrowStyle",
                           s.wind_arrow_style);
  changed |= SaveEnumValue(*this, ONLINE_TRAFFIC, "OnlineTrafficMapMode",
                           s.skylines_traffic_map_mode);
  changed |= SaveValueBooleanToProfile(DISTANCE_RINGS, "DistanceRingsEnabled",
                                       s.show_distance_rings);

  _changed |= changed;
  return true;
} catch (...) {
  return false;
}

/* Orientation */

MapDisplayConfigPanel::MapDisplayConfigPanel() noexcept
  :RowFormWidget(UIGlobals::GetDialogLook())
{
}

void
MapDisplayConfigPanel::Prepare(ContainerWindow &, const PixelRect &)
{
  const UISettings &ui = GetUISettings();
  const MapSettings &s = ui.map;

  AddEnum(TranslateText("Cruise orientation"),
          TranslateText("Determines how the screen is rotated with the glider"),
          orientations, s.cruise_orientation, this);
  AddEnum(TranslateText("Circling orientation"),
          TranslateText("Determines how the screen is rotated with the glider while circling"),
          orientations, s.circling_orientation, this);
  AddBoolean(TranslateText("Circling zoom"),
             TranslateText("If enabled, then the map will zoom in automatically when entering circling mode and zoom out automatically when leaving circling mode."),
             s.circle_zoom_enabled);
  AddEnum(TranslateText("Map shift reference"),
          TranslateText("Determines what is used to shift the glider from the map center"),
          shift_biases, s.map_shift_bias, this);
  SetExpertRow(SHIFT_BIAS);
  AddInteger(TranslateText("Glider position offset"),
             TranslateText("Defines the location of the glider drawn on the screen in percent from the screen edge."),
             "%d %%", "%d", 10, 50, 5, s.glider_screen_position);
  SetExpertRow(GLIDER_POSITION);
  AddFloatUserUnit(TranslateText("Max. auto zoom distance"),
                   TranslateText("The upper limit for auto zoom distance."),
                   "%.0f %s", "%.0f", 20, 250, 10, false, UnitGroup::DISTANCE,
                   s.max_auto_zoom_distance);
  SetExpertRow(MAX_AUTO_ZOOM_DISTANCE);
  AddBoolean(TranslateText("Distinct page zoom"),
             TranslateText("Maintain one map zoom level on each page."),
             ui.pages.distinct_zoom);
  SetExpertRow(DISTINCT_ZOOM);

  UpdateAvailability();
}

void
MapDisplayConfigPanel::UpdateAvailability() noexcept
{
  const unsigned cruise = EnumValue(*this, CRUISE_ORIENTATION);
  SetRowAvailable(SHIFT_BIAS, cruise == 1 || cruise == 4);
}

void
MapDisplayConfigPanel::OnModified(DataField &) noexcept
{
  UpdateAvailability();
}

bool
MapDisplayConfigPanel::Save(bool &_changed) noexcept
try {
  UISettings &ui = GetUISettings();
  MapSettings &s = ui.map;
  bool changed = false;

  changed |= SaveEnumValue(*this, CRUISE_ORIENTATION, "OrientationCruise",
                           s.cruise_orientation);
  changed |= SaveEnumValue(*this, CIRCLING_ORIENTATION, "OrientationCircling",
                           s.circling_orientation);
  changed |= SaveEnumValue(*this, SHIFT_BIAS, "MapShiftBias", s.map_shift_bias);
  changed |= SaveUnsignedWhenChanged(*this, GLIDER_POSITION,
                                     "GliderScreenPosition",
                                     s.glider_screen_position);
  changed |= SaveValueBooleanToProfile(CIRCLING_ZOOM, "CircleZoom",
                                       s.circle_zoom_enabled);
  changed |= SaveValueBooleanToProfile(DISTINCT_ZOOM, "PagesDistinctZoom",
                                       ui.pages.distinct_zoom);
  changed |= SaveValueUserUnitToProfile(MAX_AUTO_ZOOM_DISTANCE,
                                        "MaxAutoZoomDistance",
                                        s.max_auto_zoom_distance,
                                        UnitGroup::DISTANCE);

  _changed |= changed;
  return true;
} catch (...) {
  return false;
}

/* Overlays */

MapOverlaysConfigPanel::MapOverlaysConfigPanel() noexcept
  :RowFormWidget(UIGlobals::GetDialogLook())
{
}

void
MapOverlaysConfigPanel::Prepare(ContainerWindow &, const PixelRect &)
{
  const MapSettings &s = GetUISettings().map;

  AddBoolean(TranslateText("Thermal Band"),
             TranslateText("This enables the display of the thermal profile (climb band) display on the map."),
             s.show_thermal_profile);
  AddEnum(TranslateText("Final glide bar"),
          TranslateText("If set to \"On\" the final glide will always be shown, if set to \"Auto\" it will be shown when approaching the final glide possibility."),
          final_glide_bar_modes, s.final_glide_bar_display_mode, this);
  SetExpertRow(FINAL_GLIDE_BAR);
  AddBoolean(TranslateText("Final glide bar MC0"),
             TranslateText("If set to \"On\" the final glide bar will show a second arrow indicating the required height to reach the final waypoint at MC zero."),
             s.final_glide_bar_mc0_enabled);
  SetExpertRow(FINAL_GLIDE_BAR_MC0);
  AddBoolean(TranslateText("Vario bar"),
             TranslateText("If set to \"On\" the vario bar will be shown."),
             s.vario_bar_enabled);
  SetExpertRow(VARIO_BAR);

  UpdateAvailability();
}

void
MapOverlaysConfigPanel::UpdateAvailability() noexcept
{
  SetRowAvailable(FINAL_GLIDE_BAR_MC0, EnumValue(*this, FINAL_GLIDE_BAR) != 0);
}

void
MapOverlaysConfigPanel::OnModified(DataField &) noexcept
{
  UpdateAvailability();
}

bool
MapOverlaysConfigPanel::Save(bool &_changed) noexcept
try {
  MapSettings &s = GetUISettings().map;
  bool changed = false;

  changed |= SaveValueBooleanToProfile(THERMAL_BAND, "EnableThermalProfile",
                                       s.show_thermal_profile);
  changed |= SaveEnumValue(*this, FINAL_GLIDE_BAR, "FinalGlideBarDisplayMode",
                           s.final_glide_bar_display_mode);
  changed |= SaveValueBooleanToProfile(FINAL_GLIDE_BAR_MC0,
                                       "EnableFinalGlideBarMC0",
                                       s.final_glide_bar_mc0_enabled);
  changed |= SaveValueBooleanToProfile(VARIO_BAR, "EnableVarioBar",
                                       s.vario_bar_enabled);

  _changed |= changed;
  return true;
} catch (...) {
  return false;
}

/* Terrain */

int
TerrainPercent(int stored) noexcept
{
  return (stored * 200 + 100) / 510;
}

int
TerrainStoredValue(int percent) noexcept
{
  return (percent * 510 + 255) / 200;
}

TerrainDisplayConfigPanel::TerrainDisplayConfigPanel() noexcept
  :RowFormWidget(UIGlobals::GetDialogLook())
{
}

TerrainDisplayConfigPanel::~TerrainDisplayConfigPanel() noexcept = default;

void
TerrainDisplayConfigPanel::Prepare(ContainerWindow &, const PixelRect &)
{
  const MapSettings &s = GetUISettings().map;
  const TerrainRendererSettings &t = s.terrain;

  AddBoolean(TranslateText("Terrain Display"),
             TranslateText("Draw a digital elevation terrain on the map."),
             t.enable, this);
  AddBoolean(TranslateText("Topography display"),
             TranslateText("Draw topographical features (roads, rivers, lakes etc.) on the map."),
             s.topography_enabled, this);
  AddSpacer();
  AddEnum(TranslateText("Terrain colors"),
          TranslateText("Defines the color ramp used in terrain rendering."),
          terrain_ramps, t.ramp, this);
  AddEnum(TranslateText("Slope shading"),
          TranslateText("The terrain can be shaded among slopes to indicate either wind direction, sun position, a geographically fixed shading from North-West, or a screen-relative fixed shading from top left."),
          slope_shadings, t.slope_shading, this);
  SetExpertRow(SLOPE_SHADING);
  AddInteger(TranslateText("Terrain contrast"),
             TranslateText("Defines the amount of Phong shading in the terrain rendering. Use large values to emphasise terrain slope, smaller values if flying in steep mountains."),
             "%d %%", "%d", 0, 100, 5, TerrainPercent(t.contrast), this);
  SetExpertRow(CONTRAST);
  AddInteger(TranslateText("Terrain brightness"),
             TranslateText("Defines the brightness (whiteness) of the terrain rendering. This controls the average illumination of the terrain."),
             "%d %%", "%d", 0, 100, 5, TerrainPercent(t.brightness), this);
  SetExpertRow(BRIGHTNESS);
  AddEnum(TranslateText("Contours"),
          TranslateText("Draw contour lines on the terrain. Contour mode controls density of contour lines."),
          terrain_contours, t.contours, this);
  SetExpertRow(CONTOURS);

  const RasterTerrain *terrain =
    data_components != nullptr ? data_components->terrain.get() : nullptr;
  MainWindow *main_window = GetMainWindow();
  if (terrain != nullptr) {
    AddSpacer();

    preview_renderer = std::make_unique<TerrainRenderer>(*terrain);
    /* small maps shade on the CPU: no shader to build on the UI thread */
    preview_renderer->GetRasterRenderer().SetGPUAllowed(false);
    if (main_window != nullptr && data_components->topography != nullptr)
      preview_topography = std::make_unique<TopographyRenderer>(
        *data_components->topography, main_window->GetTopographyLook());

    auto window = std::make_unique<TerrainPreviewWindow>(
      *preview_renderer,
      []() -> const WindowProjection * {
        const MainWindow *w = GetMainWindow();
        const GlueMapWindow *map = w != nullptr ? w->GetMap() : nullptr;
        return map != nullptr ? &map->VisibleProjection() : nullptr;
      },
      [] { return std::optional<Angle>{}; });
    const PixelRect panel = GetPanel().GetClientRect();
    window->Create(&GetPanel(), {0, 0, panel.GetWidth(), panel.GetHeight() / 2},
                   WindowStyle{});
    preview = window.get();
    AddRemaining(std::move(window));
  }

  working = t;
  UpdateAvailability();
  UpdatePreview();
  start = working;
  start_topography = s.topography_enabled;
}

void
TerrainDisplayConfigPanel::UpdateAvailability() noexcept
{
  const bool enabled = BoolValue(*this, ENABLE);
  for (unsigned row = SPACER; row < GetRowCount(); ++row)
    SetRowAvailable(row, enabled);
}

void
TerrainDisplayConfigPanel::ReadWorkingCopy() noexcept
{
  working.ramp = std::uint16_t(EnumValue(*this, RAMP));
  working.slope_shading = std::uint8_t(EnumValue(*this, SLOPE_SHADING));
  working.contrast = std::int16_t(TerrainStoredValue(GetValueInteger(CONTRAST)));
  working.brightness =
    std::int16_t(TerrainStoredValue(GetValueInteger(BRIGHTNESS)));
  working.contours = std::uint8_t(EnumValue(*this, CONTOURS));
}

void
TerrainDisplayConfigPanel::UpdatePreview() noexcept
{
  if (preview == nullptr)
    return;

  preview_renderer->SetSettings(working);
  preview->SetTopography(GetUISettings().map.topography_enabled
                         ? preview_topography.get() : nullptr);
  preview->Invalidate();
}

void
TerrainDisplayConfigPanel::OnModified(DataField &df) noexcept
{
  MapSettings &s = GetUISettings().map;

  if (&df == &GetDataField(ENABLE)) {
    working.enable = BoolValue(*this, ENABLE);
    s.terrain.enable = working.enable;
    AddStatusMessage(working.enable ? TranslateText("Terrain shown")
                      : TranslateText("Terrain hidden"));
    PushMapSettings(true);
    UpdateAvailability();
  } else if (&df == &GetDataField(TOPOGRAPHY)) {
    s.topography_enabled = BoolValue(*this, TOPOGRAPHY);
    AddStatusMessage(s.topography_enabled ? TranslateText("Topography shown")
                      : TranslateText("Topography hidden"));
    PushMapSettings(false);
    UpdatePreview();
  } else {
    ReadWorkingCopy();
    UpdatePreview();
  }
}

static bool
operator!=(const TerrainRendererSettings &a,
           const TerrainRendererSettings &b) noexcept
{
  return a.enable != b.enable || a.slope_shading != b.slope_shading ||
    a.contrast != b.contrast || a.brightness != b.brightness ||
    a.ramp != b.ramp || a.contours != b.contours;
}

bool
TerrainDisplayConfigPanel::Save(bool &_changed) noexcept
try {
  MapSettings &s = GetUISettings().map;
  bool changed = false;

  /* the rows reach the working copy as they change: a percent shown
     and read back need not give the stored value again */
  s.terrain = working;

  if (working != start) {
    ProfileMap &map = Profile::GetMap();
    map.SetBool("DrawTerrain", working.enable);
    map.SetInteger("TerrainContrast", working.contrast);
    map.SetInteger("TerrainBrightness", working.brightness);
    map.SetInteger("TerrainRamp", working.ramp);
    map.SetInteger("SlopeShadingType", working.slope_shading);
    map.SetInteger("TerrainContours", working.contours);
    start = working;
    changed = true;
  }

  const bool topography = BoolValue(*this, TOPOGRAPHY);
  if (topography != start_topography) {
    Profile::SetBool("DrawTopology", topography);
    start_topography = topography;
    changed = true;
  }

  _changed |= changed;
  return true;
} catch (...) {
  return false;
}

std::unique_ptr<Widget>
CreateSymbolsConfigPanel()
{
  return std::make_unique<SymbolsConfigPanel>();
}

std::unique_ptr<Widget>
CreateMapDisplayConfigPanel()
{
  return std::make_unique<MapDisplayConfigPanel>();
}

std::unique_ptr<Widget>
CreateMapOverlaysConfigPanel()
{
  return std::make_unique<MapOverlaysConfigPanel>();
}

std::unique_ptr<Widget>
CreateTerrainDisplayConfigPanel()
{
  return std::make_unique<TerrainDisplayConfigPanel>();
}
