#include "Dialogs/Config/MapDisplayConfigPanels.hpp"
#include "Dialogs/Config/GlideComputerConfigPanels.hpp"
#include "Dialogs/Config/GaugeConfigPanels.hpp"
#include "Dialogs/Config/LookConfigPanels.hpp"
#include "Dialogs/Config/ItemConfigPanels.hpp"
#include "Dialogs/Config/ConfigChanges.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/DataField/String.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/DataField/Number.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/Units/Units.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "Shell/Components.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

struct PagesFixture {
  UiTest::Driver ui;
  decltype(get_dialog_settings)::Scoped settings_hook{
    get_dialog_settings, []() -> const DialogSettings & {
      return GetUISettings().dialog;
    }};
  unsigned pushed = 0;
  Hook<void(const ComputerSettings &)>::Scoped push_hook{
    SettingsActions::PushComputerSettings,
    [this](const ComputerSettings &) { ++pushed; }};
  const UnitSetting units = Units::GetUserUnits();

  PagesFixture() {
    Reset();
    GetUISettings().dialog.expert = true;
  }

  ~PagesFixture() {
    Reset();
    Units::SetUserUnits(units);
  }

  static void Reset() {
    Profile::Clear();
    GetUISettings().SetDefaults();
    GetComputerSettings().SetDefaults();
    ResetChangeFlags();
  }

  template<typename W>
  void Prepare(W &w) {
    const PixelRect rc{0, 0, 640, 480};
    w.Initialise(ui.GetMainWindow(), rc);
    w.Prepare(ui.GetMainWindow(), rc);
  }
};

bool
HasChoice(const DataField &df, unsigned id)
{
  const auto &e = static_cast<const DataFieldEnum &>(df);
  for (std::size_t i = 0; i < e.Count(); ++i)
    if (e[i].id == id)
      return true;
  return false;
}

std::string
Stored(const char *key)
{
  const char *v = Profile::Get(key);
  return v != nullptr ? v : "(none)";
}

/** How a case puts its value into the row. */
enum class Kind { BOOL, ENUM, INT, FLOAT };

struct KeyCase {
  unsigned row;
  const char *key;
  Kind kind;
  double value;
  /** what the changed row stores (booleans: the flipped value) */
  const char *stored = nullptr;
};

void
Load(RowFormWidget &page, const KeyCase &c)
{
  switch (c.kind) {
  case Kind::BOOL: page.LoadValue(c.row, c.value != 0); break;
  case Kind::ENUM: page.LoadValueEnum(c.row, unsigned(c.value)); break;
  case Kind::INT: page.LoadValue(c.row, int(c.value)); break;
  case Kind::FLOAT: page.LoadValue(c.row, c.value); break;
  }
}

/**
 * The page saved unchanged writes nothing and reports nothing; with
 * every case's value loaded, each key holds its text.
 */
template<typename Page>
void
CheckKeys(PagesFixture &f, Page &page, const std::vector<KeyCase> &cases,
          const char *name)
{
  SCOPED_TRACE(name);
  f.Prepare(page);

  bool changed = false;
  EXPECT_TRUE(page.Save(changed));
  EXPECT_FALSE(changed);
  EXPECT_TRUE(Profile::GetMap().empty()) << Profile::GetMap().begin()->first;

  /* booleans are flipped; the other values must differ from the rows */
  std::vector<std::string> expected;
  for (const auto &c : cases) {
    if (c.kind == Kind::BOOL) {
      const bool value = !page.GetValueBoolean(c.row);
      page.LoadValue(c.row, value);
      expected.emplace_back(value ? "1" : "0");
      continue;
    }
    const double before = c.kind == Kind::ENUM ? double(page.GetValueEnum(c.row))
      : c.kind == Kind::INT ? double(page.GetValueInteger(c.row))
      : page.GetValueFloat(c.row);
    EXPECT_NE(before, c.value) << c.key << " is already " << c.value;
    Load(page, c);
    expected.emplace_back(c.stored);
  }
  EXPECT_TRUE(page.Save(changed));
  EXPECT_TRUE(changed);
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(Stored(cases[i].key), expected[i]) << cases[i].key;

  /* saved again: equal now, nothing more */
  Profile::Clear();
  changed = false;
  EXPECT_TRUE(page.Save(changed));
  EXPECT_FALSE(changed);
  EXPECT_TRUE(Profile::GetMap().empty());
  page.Unprepare();
}

} // namespace

TEST(SettingsPages, EveryRowStoresItsKeyOnlyWhenChanged)
{
  {
    PagesFixture f;
    /* "Turn back marker" starts as the opposite of the default */
    const bool marker = !GetComputerSettings().task.turnback_marker;
    SymbolsConfigPanel page;
    using P = SymbolsConfigPanel;
    CheckKeys(f, page, {
      {P::GROUND_TRACK, "DisplayTrackBearing", Kind::ENUM, 0, "0"},
      {P::TURN_BACK_MARKER, "TurnBackMarkerEnabled", Kind::BOOL, double(marker), marker ? "1" : "0"},
      {P::FLARM_TRAFFIC, "EnableFLARMDisplay", Kind::BOOL, 0, "0"},
      {P::FADE_TRAFFIC, "FadeTraffic", Kind::BOOL, 0, "0"},
      {P::TRAIL_LENGTH, "SnailTrail", Kind::ENUM, 3, "3"},
      {P::TRAIL_DRIFT, "TrailDrift", Kind::BOOL, 0, "0"},
      {P::TRAIL_TYPE, "SnailType", Kind::ENUM, 6, "6"},
      {P::TRAIL_SCALED, "SnailWidthScale", Kind::BOOL, 0, "0"},
      {P::DETOUR_COST, "DetourCostMarker", Kind::BOOL, 1, "1"},
      {P::AIRCRAFT_SYMBOL, "AircraftSymbol", Kind::ENUM, 4, "4"},
      {P::WIND_ARROW, "WindArrowStyle", Kind::ENUM, 2, "2"},
      {P::ONLINE_TRAFFIC, "OnlineTrafficMapMode", Kind::ENUM, 2, "2"},
      {P::DISTANCE_RINGS, "DistanceRingsEnabled", Kind::BOOL, 1, "1"},
    }, "Elements");
  }
  {
    PagesFixture f;
    MapDisplayConfigPanel page;
    using P = MapDisplayConfigPanel;
    CheckKeys(f, page, {
      {P::CRUISE_ORIENTATION, "OrientationCruise", Kind::ENUM, 4, "4"},
      {P::CIRCLING_ORIENTATION, "OrientationCircling", Kind::ENUM, 3, "3"},
      {P::CIRCLING_ZOOM, "CircleZoom", Kind::BOOL, 0, "0"},
      {P::SHIFT_BIAS, "MapShiftBias", Kind::ENUM, 2, "2"},
      {P::GLIDER_POSITION, "GliderScreenPosition", Kind::INT, 45, "45"},
      {P::MAX_AUTO_ZOOM_DISTANCE, "MaxAutoZoomDistance", Kind::FLOAT, 120, "120000"},
      {P::DISTINCT_ZOOM, "PagesDistinctZoom", Kind::BOOL, 1, "1"},
    }, "Orientation");
  }
  {
    PagesFixture f;
    MapOverlaysConfigPanel page;
    using P = MapOverlaysConfigPanel;
    CheckKeys(f, page, {
      {P::THERMAL_BAND, "EnableThermalProfile", Kind::BOOL, 1, "1"},
      {P::FINAL_GLIDE_BAR, "FinalGlideBarDisplayMode", Kind::ENUM, 0, "0"},
      {P::FINAL_GLIDE_BAR_MC0, "EnableFinalGlideBarMC0", Kind::BOOL, 0, "0"},
      {P::VARIO_BAR, "EnableVarioBar", Kind::BOOL, 1, "1"},
    }, "Overlays");
  }
  {
    PagesFixture f;
    GlideComputerConfigPanel page;
    using P = GlideComputerConfigPanel;
    CheckKeys(f, page, {
      {P::AUTO_MC_MODE, "AutoMcMode", Kind::ENUM, 2, "2"},
      {P::WAVE_ASSISTANT, "WaveAssistant", Kind::BOOL, 0, "0"},
      {P::BLOCK_STF, "BlockSpeedToFly", Kind::BOOL, 1, "1"},
      {P::PREDICT_WIND_DRIFT, "PredictWindDrift", Kind::BOOL, 0, "0"},
      {P::NAV_BARO_ALTITUDE, "EnableNavBaroAltitude", Kind::BOOL, 0, "0"},
      {P::AVERAGE_EFF_TIME, "AverEffTime", Kind::ENUM, 0, "0"},
      {P::SPEED_COMMAND_SWITCH, "SpeedCommandSwitch", Kind::ENUM, 2, "2"},
    }, "Glide Computer");
  }
  {
    PagesFixture f;
    GaugesConfigPanel page;
    CheckKeys(f, page, {
      {GaugesConfigPanel::POSITION, "TAPosition", Kind::ENUM, 9, "9"},
    }, "Thermal Assistant");
  }
  {
    PagesFixture f;
    VarioDisplayConfigPanel page;
    using P = VarioDisplayConfigPanel;
    CheckKeys(f, page, {
      {P::CIRCLING_CENTER, "VarioDisplayCirclingCenter", Kind::ENUM, 4, "4"},
      {P::CIRCLING_INFO1, "VarioDisplayCirclingInfo1", Kind::ENUM, 16, "16"},
      {P::CIRCLING_INFO2, "VarioDisplayCirclingInfo2", Kind::ENUM, 17, "17"},
      {P::CIRCLING_INFO3, "VarioDisplayCirclingInfo3", Kind::ENUM, 2, "2"},
      {P::STRAIGHT_CENTER, "VarioDisplayStraightCenter", Kind::ENUM, 3, "3"},
      {P::STRAIGHT_INFO1, "VarioDisplayStraightInfo1", Kind::ENUM, 15, "15"},
      {P::STRAIGHT_INFO2, "VarioDisplayStraightInfo2", Kind::ENUM, 17, "17"},
      {P::STRAIGHT_INFO3, "VarioDisplayStraightInfo3", Kind::ENUM, 1, "1"},
    }, "Vario Display");
  }
  {
    PagesFixture f;
    const VarioSettings &v = GetUISettings().vario;
    auto flip = [](bool b) { return b ? 0. : 1.; };
    auto text = [](bool b) { return b ? "0" : "1"; };
    VarioConfigPanel page;
    using P = VarioConfigPanel;
    CheckKeys(f, page, {
      {P::SPEED_ARROWS, "AppGaugeVarioSpeedToFly", Kind::BOOL, flip(v.show_speed_to_fly), text(v.show_speed_to_fly)},
      {P::SHOW_AVERAGE, "AppGaugeVarioAvgText", Kind::BOOL, flip(v.show_average), text(v.show_average)},
      {P::SHOW_MC, "AppGaugeVarioMc", Kind::BOOL, flip(v.show_mc), text(v.show_mc)},
      {P::SHOW_GROSS, "AppGaugeVarioGross", Kind::BOOL, flip(v.show_gross), text(v.show_gross)},
      {P::AVERAGE_NEEDLE, "AppAveNeedle", Kind::BOOL, flip(v.show_average_needle), text(v.show_average_needle)},
      {P::SHOW_BUGS, "AppGaugeVarioBugs", Kind::BOOL, flip(v.show_bugs), text(v.show_bugs)},
      {P::SHOW_BALLAST, "AppGaugeVarioBallast", Kind::BOOL, flip(v.show_ballast), text(v.show_ballast)},
      {P::THERMAL_AVERAGE_NEEDLE, "AppAveThermalNeedle", Kind::BOOL, flip(v.show_thermal_average_needle), text(v.show_thermal_average_needle)},
    }, "Vario");
  }
  {
    PagesFixture f;
    const auto &items = GetUISettings().map.item_list;
    MapItemListSettingsPanel page;
    CheckKeys(f, page, {
      {MapItemListSettingsPanel::LOCATION, "EnableLocationMapItem", Kind::BOOL, items.add_location ? 0. : 1., items.add_location ? "0" : "1"},
      {MapItemListSettingsPanel::ARRIVAL_ALTITUDE, "EnableArrivalAltitudeMapItem", Kind::BOOL, items.add_arrival_altitude ? 0. : 1., items.add_arrival_altitude ? "0" : "1"},
    }, "Map item list");
  }
  {
    PagesFixture f;
    LayoutConfigPanel page;
    using P = LayoutConfigPanel;
    CheckKeys(f, page, {
      {P::DARK_MODE, "DarkMode", Kind::ENUM, 1, "1"},
      {P::TEXT_SIZE, "UIScale", Kind::INT, 150, "150"},
      {P::VIEWING_DISTANCE, "ViewingDistance", Kind::ENUM, 2, "2"},
      {P::TAB_STYLE, "AppDialogTabStyle", Kind::ENUM, 0, "0"},
      {P::GEOMETRY, "InfoBoxGeometry", Kind::ENUM, 19, "19"},
      {P::TITLE_SCALE, "InfoBoxTitleScale", Kind::INT, 70, "70"},
      {P::INFOBOX_COLORS, "AppInfoBoxColors", Kind::BOOL, 0, "0"},
      {P::INFOBOX_THEME, "AppInfoBoxTheme", Kind::ENUM, 2, "2"},
      {P::INFOBOX_BORDER, "AppInfoBoxBorder", Kind::ENUM, 3, "3"},
      {P::MESSAGE_ALIGNMENT, "AppStatusMessageAlignment", Kind::ENUM, 0, "0"},
      {P::MENU_BUTTON, "ShowMenuButton", Kind::BOOL, 0, "0"},
      {P::ZOOM_BUTTON, "ShowZoomButton", Kind::BOOL, 0, "0"},
      {P::QUICK_MENU_BUTTON, "ShowQuickMenuButton", Kind::BOOL, 0, "0"},
    }, "Layout");
    /* the text size needs a restart */
    EXPECT_TRUE(GetConfigChanges().restart_required);
    EXPECT_EQ(unsigned(GetUISettings().info_boxes.geometry), 19u);
  }
}

TEST(SettingsPages, RowsFollowTheRowsTheyDependOn)
{
  PagesFixture f;

  SymbolsConfigPanel symbols;
  f.Prepare(symbols);
  for (unsigned length : {0u, 2u, 0u, 1u}) {
    symbols.LoadValueEnum(SymbolsConfigPanel::TRAIL_LENGTH, length);
    symbols.UpdateAvailability();
    EXPECT_EQ(symbols.GetRow(SymbolsConfigPanel::TRAIL_TYPE).available, length != 0);
    EXPECT_EQ(symbols.GetRow(SymbolsConfigPanel::TRAIL_SCALED).available, length != 0);
  }
  symbols.Unprepare();

  MapDisplayConfigPanel orientation;
  f.Prepare(orientation);
  for (unsigned o : {0u, 1u, 2u, 3u, 4u}) {
    orientation.LoadValueEnum(MapDisplayConfigPanel::CRUISE_ORIENTATION, o);
    orientation.UpdateAvailability();
    EXPECT_EQ(orientation.GetRow(MapDisplayConfigPanel::SHIFT_BIAS).available,
              o == 1 || o == 4) << o;
  }
  orientation.Unprepare();

  MapOverlaysConfigPanel overlays;
  f.Prepare(overlays);
  for (unsigned mode : {0u, 1u, 2u}) {
    overlays.LoadValueEnum(MapOverlaysConfigPanel::FINAL_GLIDE_BAR, mode);
    overlays.UpdateAvailability();
    EXPECT_EQ(overlays.GetRow(MapOverlaysConfigPanel::FINAL_GLIDE_BAR_MC0).available,
              mode != 0);
  }
  overlays.Unprepare();

  ScoringConfigPanel scoring;
  f.Prepare(scoring);
  for (bool on : {false, true}) {
    scoring.LoadValue(ScoringConfigPanel::FAI_AREAS, on);
    scoring.UpdateAvailability();
    EXPECT_EQ(scoring.GetRow(ScoringConfigPanel::FAI_THRESHOLD).available, on);
  }
  scoring.Unprepare();

  /* greyed, not hidden */
  TrafficConfigPanel traffic;
  f.Prepare(traffic);
  for (int location : {TrafficConfigPanel::RADAR_OFF, 3, TrafficConfigPanel::RADAR_OFF}) {
    traffic.LoadValueEnum(TrafficConfigPanel::RADAR, unsigned(location));
    traffic.UpdateEnabled();
    const auto &row = traffic.GetRow(TrafficConfigPanel::NO_POSITION_TARGET);
    EXPECT_TRUE(row.available);
    EXPECT_EQ(row.window->IsEnabled(), location != TrafficConfigPanel::RADAR_OFF);
  }
  traffic.Unprepare();
}

TEST(SettingsPages, TerrainPercentsAndSwitches)
{
  static constexpr struct {
    int percent, stored;
  } percents[] = {{0, 1}, {50, 128}, {100, 256}, {5, 14}};
  for (const auto &p : percents) {
    EXPECT_EQ(TerrainStoredValue(p.percent), p.stored) << p.percent;
    EXPECT_EQ(TerrainPercent(p.stored), p.percent) << p.stored;
  }
  EXPECT_EQ(TerrainPercent(255), 100);

  PagesFixture f;
  using P = TerrainDisplayConfigPanel;
  GetUISettings().map.terrain.contrast = 255;
  {
    TerrainDisplayConfigPanel page;
    f.Prepare(page);
    EXPECT_EQ(page.GetValueInteger(P::CONTRAST), 100);
    /* no terrain loaded: no preview rows */
    EXPECT_FALSE(page.HasPreview());
    EXPECT_EQ(page.GetRowCount(), unsigned(P::PREVIEW_SPACER));

    /* only "Contours": all six keys */
    static_cast<DataFieldEnum &>(page.GetDataField(P::CONTOURS)).ModifyValue(5);
    bool changed = false;
    EXPECT_TRUE(page.Save(changed));
    EXPECT_TRUE(changed);
    const auto &t = GetUISettings().map.terrain;
    EXPECT_EQ(Stored("TerrainContours"), "5");
    EXPECT_EQ(Stored("DrawTerrain"), t.enable ? "1" : "0");
    EXPECT_EQ(Stored("TerrainRamp"), std::to_string(t.ramp));
    EXPECT_EQ(Stored("SlopeShadingType"), std::to_string(t.slope_shading));
    /* the row showed 100 %: stored back as 256 */
    EXPECT_EQ(Stored("TerrainContrast"), "256");
    EXPECT_EQ(Stored("TerrainBrightness"), std::to_string(t.brightness));
    EXPECT_EQ(Stored("DrawTopology"), "(none)");
    page.Unprepare();
  }

  Profile::Clear();
  /* no percent gives 64 back: untouched, it is not rewritten */
  GetUISettings().map.terrain.contrast = 64;
  {
    TerrainDisplayConfigPanel page;
    f.Prepare(page);
    auto modify = [&](unsigned row, bool value) {
      static_cast<DataFieldBoolean &>(page.GetDataField(row)).ModifyValue(value);
    };
    const bool topography = GetUISettings().map.topography_enabled;

    /* topography twice: back where it was, nothing written */
    for (bool value : {!topography, topography}) {
      modify(P::TOPOGRAPHY, value);
      EXPECT_EQ(GetUISettings().map.topography_enabled, value);
    }

    /* terrain off acts at once and hides the terrain rows */
    modify(P::ENABLE, false);
    EXPECT_FALSE(GetUISettings().map.terrain.enable);
    for (unsigned row = P::SPACER; row < page.GetRowCount(); ++row)
      EXPECT_FALSE(page.GetRow(row).available) << row;
    EXPECT_TRUE(Profile::GetMap().empty());

    modify(P::ENABLE, true);
    bool changed = false;
    EXPECT_TRUE(page.Save(changed));
    EXPECT_FALSE(changed);
    EXPECT_TRUE(Profile::GetMap().empty());
    EXPECT_EQ(GetUISettings().map.terrain.contrast, 64);
    page.Unprepare();
  }
}

TEST(SettingsPages, OrientationDistanceInTheUsersUnit)
{
  PagesFixture f;
  UnitSetting units = Units::GetUserUnits();
  units.distance_unit = Unit::NAUTICAL_MILES;
  Units::SetUserUnits(units);

  MapDisplayConfigPanel page;
  f.Prepare(page);
  auto &df = static_cast<DataFieldFloat &>(
    page.GetDataField(MapDisplayConfigPanel::MAX_AUTO_ZOOM_DISTANCE));
  EXPECT_DOUBLE_EQ(df.GetMin(), 20);
  EXPECT_DOUBLE_EQ(df.GetMax(), 250);
  page.LoadValue(MapDisplayConfigPanel::MAX_AUTO_ZOOM_DISTANCE, 100.);
  bool changed = false;
  EXPECT_TRUE(page.Save(changed));
  EXPECT_TRUE(changed);
  EXPECT_NEAR(std::atof(Stored("MaxAutoZoomDistance").c_str()), 185200, 0.01);
  EXPECT_NEAR(GetUISettings().map.max_auto_zoom_distance, 185200, 0.01);
  page.Unprepare();
}

TEST(SettingsPages, SafetyFactors)
{
  PagesFixture f;
  using P = SafetyFactorsConfigPanel;

  /* no plane: no glide ratio */
  GetComputerSettings().polar.glide_polar_task = GlidePolar::Invalid();
  {
    SafetyFactorsConfigPanel page;
    f.Prepare(page);
    EXPECT_EQ(page.GetControl(P::SAFETY_MC_GR).GetText(), "Unknown");
    const std::string help = page.GetSafetyMCHelp();
    EXPECT_TRUE(help.ends_with("Select a plane first.")) << help;
    bool changed = false;
    EXPECT_TRUE(page.Save(changed));
    EXPECT_FALSE(changed);
    EXPECT_TRUE(Profile::GetMap().empty());
    page.Unprepare();
  }

  ComputerSettings &s = GetComputerSettings();
  GlidePolar &polar = s.polar.glide_polar_task;
  polar.SetIdealPolar({0.00157, -0.0734, 1.48});
  polar.SetReferenceMass(400);
  polar.SetDryMass(300);
  polar.SetCrewMass(90);
  polar.SetVMax(75);
  polar.Update();
  s.plane.type = "LS 8";
  ASSERT_TRUE(polar.IsValid());

  SafetyFactorsConfigPanel page;
  f.Prepare(page);
  EXPECT_TRUE(std::string(page.GetSafetyMCHelp()).ends_with("Active polar: LS 8"));
  const std::string clean = page.GetControl(P::SAFETY_MC_GR).GetText().c_str();
  EXPECT_TRUE(clean.ends_with(":1")) << clean;

  /* 10 % degradation: the ratio row follows at once */
  static_cast<DataFieldFloat &>(page.GetDataField(P::POLAR_DEGRADATION)).SetAsFloat(10);
  const std::string degraded = page.GetControl(P::SAFETY_MC_GR).GetText().c_str();
  EXPECT_LT(std::atof(degraded.c_str()), std::atof(clean.c_str())) << degraded;

  page.LoadValue(P::TASK_MC, 1.5);
  bool changed = false;
  EXPECT_TRUE(page.Save(changed));
  EXPECT_TRUE(changed);
  EXPECT_DOUBLE_EQ(std::atof(Stored("PolarDegradation").c_str()), 0.9);
  EXPECT_DOUBLE_EQ(s.polar.degradation_factor, 0.9);
  EXPECT_NEAR(polar.GetBugs(), 0.9 * s.polar.bugs, 1e-9);
  EXPECT_GE(f.pushed, 1u);
  EXPECT_EQ(Stored("TaskMacCready"), "15");
  EXPECT_DOUBLE_EQ(polar.GetMC(), 1.5);
  /* nothing else moved */
  for (const char *key : {"SafetyAltitudeArrival", "SafetyAltitudeTerrain",
                          "AbortTaskMode", "AutoBugs", "SafetyMacCready",
                          "RiskGamma", "TurnBackMarkerEnabled"})
    EXPECT_EQ(Stored(key), "(none)") << key;
  page.Unprepare();

  /* reopened: 10 again */
  SafetyFactorsConfigPanel again;
  f.Prepare(again);
  EXPECT_DOUBLE_EQ(again.GetValueFloat(P::POLAR_DEGRADATION), 10);
  Profile::Clear();
  for (const KeyCase &c : std::vector<KeyCase>{
         {P::ARRIVAL_HEIGHT, "SafetyAltitudeArrival", Kind::FLOAT, 450, "450"},
         {P::TERRAIN_HEIGHT, "SafetyAltitudeTerrain", Kind::FLOAT, 120, "120"},
         {P::ALTERNATES_MODE, "AbortTaskMode", Kind::ENUM, 2, "2"},
         {P::AUTO_BUGS, "AutoBugs", Kind::BOOL, s.polar.auto_bugs ? 0. : 1., s.polar.auto_bugs ? "0" : "1"},
         {P::SAFETY_MC, "SafetyMacCready", Kind::FLOAT, 2.5, "25"},
         {P::RISK_GAMMA, "RiskGamma", Kind::FLOAT, 0.3, "3"},
         {P::TURN_BACK_MARKER, "TurnBackMarkerEnabled", Kind::BOOL, s.task.turnback_marker ? 0. : 1., s.task.turnback_marker ? "0" : "1"},
       })
    Load(again, c);
  EXPECT_TRUE(again.Save(changed));
  for (const auto &[key, text] : std::vector<std::pair<const char *, const char *>>{
         {"SafetyAltitudeArrival", "450"}, {"SafetyAltitudeTerrain", "120"},
         {"AbortTaskMode", "2"}, {"SafetyMacCready", "25"}, {"RiskGamma", "3"}})
    EXPECT_EQ(Stored(key), text) << key;
  EXPECT_NE(Stored("AutoBugs"), "(none)");
  EXPECT_NE(Stored("TurnBackMarkerEnabled"), "(none)");
  EXPECT_EQ(Stored("PolarDegradation"), "(none)");
  again.Unprepare();
}

/* The ratio fits the row's 16 characters with its ":1", or shows "---":
   a polar with next to no sink never shows a number cut short. */
TEST(SettingsPages, GlideRatioFitsItsField)
{
  struct Case { double scale; const char *wanted; };
  for (const Case &c : {Case{1, "%.1f:1"}, Case{1e-3, "%.0f:1"}, Case{1e-14, "---"}}) {
    SCOPED_TRACE(c.scale);
    GlidePolar polar{0};
    polar.SetIdealPolar({0.00157 * c.scale, -0.0734 * c.scale, 1.48 * c.scale});
    polar.SetReferenceMass(400);
    polar.SetDryMass(300);
    polar.SetCrewMass(90);
    polar.SetVMax(75);
    polar.Update();
    ASSERT_TRUE(polar.IsValid());
    char text[16];
    FormatGlideRatio(text, sizeof(text), polar, 0);
    char wanted[64];
    std::snprintf(wanted, sizeof(wanted), c.wanted, polar.GetBestLD());
    EXPECT_STREQ(text, wanted);
  }
}

TEST(SettingsPages, GlideComputerRestartOnlyForTheAveragePeriod)
{
  static constexpr struct {
    unsigned row;
    bool restart;
  } cases[] = {
    {GlideComputerConfigPanel::CRUISE_TO_CIRCLING, false},
    {GlideComputerConfigPanel::CIRCLING_TO_CRUISE, false},
    {GlideComputerConfigPanel::AVERAGE_EFF_TIME, true},
  };
  for (const auto &c : cases) {
    PagesFixture f;
    GlideComputerConfigPanel page;
    f.Prepare(page);
    if (c.row == GlideComputerConfigPanel::AVERAGE_EFF_TIME)
      page.LoadValueEnum(c.row, 5);
    else
      page.LoadValue(c.row, std::chrono::seconds(17));
    bool changed = false;
    EXPECT_TRUE(page.Save(changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(GetConfigChanges().restart_required, c.restart) << c.row;
    page.Unprepare();
  }

  PagesFixture f;
  GlideComputerConfigPanel page;
  f.Prepare(page);
  page.LoadValue(GlideComputerConfigPanel::CRUISE_TO_CIRCLING,
                 std::chrono::seconds(12));
  bool changed = false;
  page.Save(changed);
  EXPECT_EQ(Stored("CruiseToCirclingModeSwitchThreshold"), "12");
  EXPECT_DOUBLE_EQ(GetComputerSettings().circling.cruise_to_circling_mode_switch_threshold, 12);
  page.Unprepare();
}

TEST(SettingsPages, TrafficRadarPositions)
{
  PagesFixture f;
  using P = TrafficConfigPanel;
  auto &t = GetUISettings().traffic;
  t.enable_gauge = true;
  t.gauge_location = 4;

  TrafficConfigPanel page;
  f.Prepare(page);
  EXPECT_EQ(page.GetValueEnum(P::RADAR), 4u);

  /* off: only the switch, the place stays */
  page.LoadValueEnum(P::RADAR, unsigned(P::RADAR_OFF));
  bool changed = false;
  EXPECT_TRUE(page.Save(changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(Stored("EnableFLARMGauge"), "0");
  EXPECT_EQ(Profile::GetMap().size(), 1u);
  EXPECT_EQ(t.gauge_location, 4);

  /* a place again: both keys */
  Profile::Clear();
  page.LoadValueEnum(P::RADAR, 7);
  EXPECT_TRUE(page.Save(changed));
  EXPECT_EQ(Stored("EnableFLARMGauge"), "1");
  EXPECT_EQ(Stored("FlarmLocation"), "7");
  EXPECT_TRUE(t.enable_gauge);
  page.Unprepare();

  Profile::Clear();
  TrafficConfigPanel reopened;
  f.Prepare(reopened);
  const bool spoken = t.spoken_alerts;
  reopened.LoadValue(P::AUTO_CLOSE, !t.auto_close_dialog);
  reopened.LoadValue(P::NO_POSITION_TARGET, !t.no_position_target_distance_ring);
  reopened.LoadValue(P::SPOKEN_ALERTS, !spoken);
  EXPECT_TRUE(reopened.Save(changed));
  EXPECT_EQ(Profile::GetMap().size(), 3u);
  EXPECT_EQ(Stored("FlarmSpokenAlerts"), spoken ? "0" : "1");
  reopened.Unprepare();
}

TEST(SettingsPages, ScoringContestNumbering)
{
  {
    /* a stored contest without the marker: marked on the first save */
    PagesFixture f;
    Profile::Set("OLCRules", "2");
    GetComputerSettings().contest.contest = 2;
    ScoringConfigPanel page;
    f.Prepare(page);
    bool changed = false;
    EXPECT_TRUE(page.Save(changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(Stored("ContestEnumLayout"), "2");
    EXPECT_EQ(Stored("OLCRules"), "2");
    /* once marked, the next save leaves it */
    changed = false;
    EXPECT_TRUE(page.Save(changed));
    EXPECT_FALSE(changed);
    page.Unprepare();
  }
  {
    PagesFixture f;
    ScoringConfigPanel page;
    f.Prepare(page);

    /* 13 choices, without Sprint and the two WeGlide variants */
    const auto &df = static_cast<DataFieldEnum &>(page.GetDataField(ScoringConfigPanel::CONTEST));
    EXPECT_EQ(df.Count(), 13u);
    for (unsigned missing : {0u, 10u, 11u})
      EXPECT_FALSE(HasChoice(df, missing)) << missing;

    bool changed = false;
    EXPECT_TRUE(page.Save(changed));
    EXPECT_FALSE(changed);
    EXPECT_TRUE(Profile::GetMap().empty());

    page.LoadValueEnum(ScoringConfigPanel::CONTEST, 15);
    page.LoadValue(ScoringConfigPanel::FAI_AREAS, !GetUISettings().map.show_fai_triangle_areas);
    page.LoadValueEnum(ScoringConfigPanel::FAI_THRESHOLD, 1);
    EXPECT_TRUE(page.Save(changed));
    EXPECT_EQ(Stored("OLCRules"), "15");
    EXPECT_EQ(Stored("ContestEnumLayout"), "2");
    EXPECT_EQ(Stored("FAITriangleThreshold"), "1");
    EXPECT_NE(Stored("ShowFAITriangleAreas"), "(none)");
    page.Unprepare();
  }
}

TEST(SettingsPages, InfoBoxSetsAndLayoutGeometry)
{
  PagesFixture f;
  InfoBoxSetsConfigPanel sets;
  f.Prepare(sets);
  for (unsigned p = 0; p < InfoBoxSettings::MAX_PANELS; ++p)
    EXPECT_EQ(sets.GetRow(p).expert, p >= 3) << p;
  sets.LoadValue(InfoBoxSetsConfigPanel::USE_FINAL_GLIDE,
                 !GetUISettings().info_boxes.use_final_glide);
  bool changed = false;
  EXPECT_TRUE(sets.Save(changed));
  /* alone a change, so that the dialog saves the profile */
  EXPECT_TRUE(changed);
  EXPECT_NE(Stored("UseFinalGlideDisplayMode"), "(none)");
  sets.Unprepare();

  /* leaving the page lends the geometry to the set editor; not saved,
     it goes back */
  const auto before = GetUISettings().info_boxes.geometry;
  const unsigned other = unsigned(before) == 19 ? 9 : 19;
  {
    LayoutConfigPanel layout;
    f.Prepare(layout);
    layout.LoadValueEnum(LayoutConfigPanel::GEOMETRY, other);
    EXPECT_TRUE(layout.CanLeave());
    EXPECT_EQ(unsigned(GetUISettings().info_boxes.geometry), other);
    layout.Unprepare();
  }
  EXPECT_EQ(GetUISettings().info_boxes.geometry, before);
}

TEST(SettingsPages, VarioDisplayChoices)
{
  EXPECT_EQ(VarioDisplayDialogCaption(true), "Vario Display (circling)");
  EXPECT_EQ(VarioDisplayDialogCaption(false), "Vario Display (straight flight)");

  PagesFixture f;
  VarioDisplayConfigPanel page;
  f.Prepare(page);
  using P = VarioDisplayConfigPanel;
  auto choices = [&](unsigned row) -> const DataField & {
    return page.GetDataField(row);
  };
  for (unsigned row : {P::CIRCLING_INFO1, P::STRAIGHT_INFO1}) {
    EXPECT_FALSE(HasChoice(choices(row), 17));
    EXPECT_FALSE(HasChoice(choices(row), 18));
  }
  for (unsigned row : {P::CIRCLING_INFO2, P::STRAIGHT_INFO2}) {
    EXPECT_TRUE(HasChoice(choices(row), 17));
    EXPECT_TRUE(HasChoice(choices(row), 18));
  }
  page.Unprepare();
}

TEST(SettingsPages, CustomTextStoredAsTyped)
{
  static constexpr struct {
    const char *typed, *stored;
  } texts[] = {
    {"Club \"A\"", "Club A"},
    {"abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvw"},
    {"line\nbreak\r", "linebreak"},
    /* 22 bytes, then a two-byte character across the cut */
    {"abcdefghijklmnopqrstuv\xc3\xa4x", "abcdefghijklmnopqrstuv"},
    /* 21 bytes and the whole two-byte character fit */
    {"abcdefghijklmnopqrstu\xc3\xa4x", "abcdefghijklmnopqrstu\xc3\xa4"},
    /* a three-byte character cut after its second byte */
    {"abcdefghijklmnopqrstu\xe2\x82\xac", "abcdefghijklmnopqrstu"},
  };
  for (const auto &t : texts)
    EXPECT_EQ(CleanCustomText(t.typed), t.stored) << t.typed;

  PagesFixture f;
  GetUISettings().info_boxes.panels[0].texts[3].title = "Old";
  CustomTextEditPanel page(3);
  f.Prepare(page);
  auto &title = static_cast<DataFieldString &>(page.GetDataField(CustomTextEditPanel::TITLE));
  EXPECT_EQ(title.GetValue(), "Old");

  /* typed: in the set and the profile at once */
  title.ModifyValue("Ne\"w");
  const auto &texts3 = GetUISettings().info_boxes.panels[0].texts[3];
  EXPECT_STREQ(texts3.title.c_str(), "New");
  EXPECT_EQ(Stored("InfoBoxPanel0Title3"), "New");
  bool changed = false;
  EXPECT_TRUE(page.Save(changed));
  EXPECT_FALSE(changed);
  page.Unprepare();
}

/* Both pages show the turn-back marker; saved in table order, the
   "Safety Factors" page has the last word. */
TEST(SettingsPages, SafetyFactorsWinTheTurnBackMarker)
{
  PagesFixture f;
  bool &marker = GetComputerSettings().task.turnback_marker;
  const bool before = marker;

  SymbolsConfigPanel elements;
  SafetyFactorsConfigPanel safety;
  f.Prepare(elements);
  f.Prepare(safety);
  elements.LoadValue(SymbolsConfigPanel::TURN_BACK_MARKER, !before);
  safety.LoadValue(SafetyFactorsConfigPanel::TURN_BACK_MARKER, before);

  bool changed = false;
  EXPECT_TRUE(elements.Save(changed));
  EXPECT_TRUE(safety.Save(changed));
  EXPECT_EQ(marker, before);
  EXPECT_EQ(Stored("TurnBackMarkerEnabled"), before ? "1" : "0");
  elements.Unprepare();
  safety.Unprepare();
}
