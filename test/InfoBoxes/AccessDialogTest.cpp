#include "InfoBoxes/AccessDialog.hpp"
#include "InfoBoxes/AccessDialogPlacement.hpp"
#include "InfoBoxes/InfoBoxesHooks.hpp"
#include "InfoBoxes/InfoBoxFactory.hpp"
#include "InfoBoxes/Content/Base.hpp"
#include "InfoBoxes/Content/Panels.hpp"
#include "InfoBoxes/Panels/AccessPanels.hpp"
#include "InfoBoxes/Panels/OffsetButtonsWidget.hpp"

#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "FlightDataBlackboard/FakeDeviceSettingsPort.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/InfoBoxSettings.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Widget/BasicWidgets.hpp"
#include "Forms/Widget/TabWidget.hpp"
#include "Foundation/Units/UnitPresets.hpp"
#include "Foundation/Units/Units.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/** The user's units for one test, then back. */
struct UserUnits {
  const UnitSetting saved = Units::GetUserUnits();

  explicit UserUnits(Unit vertical, Unit altitude = Unit::METER,
                     Unit speed = Unit::KILOMETER_PER_HOUR) {
    UnitSetting s = saved;
    s.vertical_speed_unit = vertical;
    s.altitude_unit = altitude;
    s.speed_unit = speed;
    Units::SetUserUnits(s);
  }

  ~UserUnits() { Units::SetUserUnits(saved); }
};

/** The main window, the settings and the instruments of one test. */
struct Fixture {
  UiTest::Driver ui;
  FakeDeviceSettingsPort port;
  UIBlackboard blackboard;
  InfoBoxSettings infobox_settings;
  int margin = -1;
  bool simulator = false;

  decltype(InfoBoxHooks::get_ui_blackboard)::Scoped blackboard_hook{
    InfoBoxHooks::get_ui_blackboard,
    [this]() -> UIBlackboard & { return blackboard; }};
  decltype(InfoBoxHooks::get_computer_settings)::Scoped settings_hook{
    InfoBoxHooks::get_computer_settings,
    [this]() -> ComputerSettings & { return blackboard.SetComputerSettings(); }};
  decltype(InfoBoxHooks::get_settings)::Scoped infobox_hook{
    InfoBoxHooks::get_settings,
    [this]() -> InfoBoxSettings & { return infobox_settings; }};
  decltype(InfoBoxHooks::get_map_area)::Scoped area_hook{
    InfoBoxHooks::get_map_area, []{ return PixelRect{0, 0, 640, 400}; }};
  decltype(InfoBoxHooks::get_map_view)::Scoped view_hook{
    InfoBoxHooks::get_map_view, []{
      return std::optional<InfoBoxHooks::MapView>{
        {{0, 0, 640, 400}, {0, 0, 640, 480}, false}};
    }};
  decltype(InfoBoxHooks::set_map_bottom_margin)::Scoped margin_hook{
    InfoBoxHooks::set_map_bottom_margin, [this](int m){ margin = m; }};
  decltype(is_simulator_mode)::Scoped simulator_hook{
    is_simulator_mode, [this]{ return simulator; }};
  Hook<DeviceSettingsPort *()>::Scoped port_hook{
    SettingsActions::GetDeviceSettingsPort, [this] { return &port; }};
  Hook<void(const ComputerSettings &)>::Scoped push_hook{
    SettingsActions::PushComputerSettings, [](const ComputerSettings &) {}};

  Fixture() {
    blackboard.SetComputerSettings().SetDefaults();
    infobox_settings.SetDefaults();
  }

  ComputerSettings &Settings() {
    return blackboard.SetComputerSettings();
  }

  /** Box @p id of the set in effect shows @p type. */
  void SetType(unsigned id, unsigned type) {
    infobox_settings.panels[0].contents[id] = type;
  }

  WidgetDialog &Top() {
    return *dynamic_cast<WidgetDialog *>(ui.GetMainWindow().GetTopDialog());
  }

  TabWidget &Tabs() {
    return static_cast<TabWidget &>(Top().GetWidget());
  }

  std::vector<std::string> TabCaptions() {
    std::vector<std::string> captions;
    const TabDisplay &display = Tabs().GetDisplay();
    for (unsigned i = 0; i < display.GetTabCount(); ++i)
      captions.push_back(display.GetTabCaption(i));
    return captions;
  }

  /** Selects the last tab, "Close". */
  void ClickClose() {
    Tabs().ClickPage(Tabs().GetSize() - 1);
  }

  /** Opens the access dialog of @p id, runs what was queued. */
  void Show(unsigned id, const InfoBoxPanel *panels) {
    ui.RunModal([&]{
      dlgInfoBoxAccessShowModeless(id, panels);
      return 0;
    });
    EXPECT_FALSE(ui.TimedOut());
  }
};

/** A page that a configuration panel would make. */
std::unique_ptr<Widget>
FakeConfigPage(InfoBoxHooks::ConfigPage, unsigned)
{
  return std::make_unique<TextWidget>();
}

} // namespace

TEST(InfoBoxAccessDialog, Tabs)
{
  using V = std::vector<std::string>;
  const struct {
    const InfoBoxPanel *panels;
    unsigned type;
    bool simulator, config_pages;
    V tabs;
  } cases[] = {
    {InfoBoxPanels::altitude, 0, false, true, V{"Info", "Setup", "Close"}},
    {InfoBoxPanels::altitude, 0, true, true,
     V{"Simulator", "Info", "Setup", "Close"}},
    /* pages that cannot be made are left out */
    {InfoBoxPanels::altitude, 0, false, false, V{"Close"}},
    {InfoBoxPanels::maccready, 10, false, false, V{"Edit", "Setup", "Close"}},
    {InfoBoxPanels::simulator, 6, true, false, V{"Simulator", "Close"}},
    {InfoBoxPanels::atc_radial, 103, false, true,
     V{"Reference", "Setup", "Close"}},
  };

  for (const auto &c : cases) {
    Fixture f;
    f.simulator = c.simulator;
    f.SetType(2, c.type);
    std::optional<decltype(InfoBoxHooks::load_config_page)::Scoped> config;
    if (c.config_pages)
      config.emplace(InfoBoxHooks::load_config_page, FakeConfigPage);

    V tabs;
    std::string caption;
    PixelRect position{};
    int margin_while_open = -1;
    f.ui.Then([&]{
      tabs = f.TabCaptions();
      caption = f.Top().GetCaption();
      position = f.Top().GetPosition();
      margin_while_open = f.margin;
      f.ClickClose();
    });
    f.Show(2, c.panels);

    SCOPED_TRACE(c.type);
    EXPECT_EQ(tabs, c.tabs);
    EXPECT_EQ(caption, InfoBoxFactory::GetName(c.type));
    /* docked at the bottom of the map area, over its whole width */
    EXPECT_EQ(position.bottom, 400);
    EXPECT_EQ(position.left, 0);
    EXPECT_EQ(position.right, 640);
    EXPECT_EQ(margin_while_open, 400 - position.top);
    /* closed: the map is whole again and no dialog is registered */
    EXPECT_EQ(f.margin, 0);
    EXPECT_FALSE(CloseInfoBoxAccessDialogUnless(7));
  }
}

/* Ground speed and track have pages only in the simulator; MacCready
   has its own. */
TEST(InfoBoxAccessDialog, ContentPages)
{
  Fixture f;
  for (const unsigned type : {6u, 23u}) {
    f.simulator = false;
    EXPECT_EQ(InfoBoxFactory::Create(type)->GetDialogContent(), nullptr);
    f.simulator = true;
    EXPECT_EQ(InfoBoxFactory::Create(type)->GetDialogContent(),
              InfoBoxPanels::simulator);
  }
  EXPECT_EQ(InfoBoxFactory::Create(10)->GetDialogContent(),
            InfoBoxPanels::maccready);
}

/* A dialog for another box closes the first one, which waits below
   hidden and ends with 3 once the second has closed. */
TEST(InfoBoxAccessDialog, SecondDialogReplacesTheFirst)
{
  Fixture f;
  f.SetType(1, 10);
  f.SetType(4, 0);
  f.simulator = true;

  WndForm *first = nullptr;
  bool first_visible = true;
  std::string second_caption;
  f.ui.Then([&]{
    first = &f.Top();
    dlgInfoBoxAccessShowModeless(4, InfoBoxPanels::altitude);
  });
  f.ui.Then([&]{
    first_visible = first->IsVisible();
    second_caption = f.Top().GetCaption();
    f.ClickClose();
  });
  f.Show(1, InfoBoxPanels::maccready);

  EXPECT_FALSE(first_visible);
  EXPECT_EQ(second_caption, "Altitude GPS");
  EXPECT_EQ(f.margin, 0);
}

TEST(InfoBoxAccessPanels, OffsetsAndLabels)
{
  using L = std::array<std::string, 4>;
  const struct {
    Unit unit;
    std::array<double, 4> offsets;
    L labels;
  } cases[] = {
    {Unit::METER_PER_SECOND, {-0.5, -0.1, 0.1, 0.5},
     L{"-0.5", "-0.1", "+0.1", "+0.5"}},
    {Unit::KNOTS, {-1, -0.2, 0.2, 1}, L{"-1.0", "-0.2", "+0.2", "+1.0"}},
    {Unit::FEET_PER_MINUTE, {-50, -10, 10, 50}, L{"-50", "-10", "+10", "+50"}},
  };

  Fixture f;
  for (const auto &c : cases) {
    UserUnits units(c.unit);
    auto widget = CreateMacCreadyEditPanel(0);
    auto &buttons = dynamic_cast<OffsetButtonsWidget &>(*widget);
    for (unsigned k = 0; k < 4; ++k)
      EXPECT_NEAR(buttons.GetOffsets()[k], c.offsets[k], 1e-9) << k;
    EXPECT_EQ(buttons.GetLabels(), c.labels);
  }

  /* the simulator's altitude, in whatever unit */
  EXPECT_EQ(CreateAltitudeSimulatorPanel(0), nullptr);
  f.simulator = true;
  auto altitude = CreateAltitudeSimulatorPanel(0);
  ASSERT_NE(altitude, nullptr);
  EXPECT_EQ(dynamic_cast<OffsetButtonsWidget &>(*altitude).GetLabels(),
            (L{"-100", "-10", "+10", "+100"}));

  EXPECT_EQ(FormatOffsetLabel("%+.1f", 1e20), "?");
  EXPECT_EQ(FormatOffsetLabel("%+.0f", -10), "-10");
}

/* 4.8 + 0.5 = 5.0; a further +0.1 changes and sends nothing.  A button
   switches automatic MacCready off, in the settings and the profile. */
TEST(InfoBoxAccessPanels, MacCreadyButtons)
{
  UserUnits units(Unit::METER_PER_SECOND);
  Fixture f;
  f.Settings().polar.glide_polar_task.SetMC(4.8);
  f.Settings().task.auto_mc = true;
  f.SetType(0, 10);

  f.ui.Then([&]{
    auto &edit = static_cast<OffsetButtonsWidget &>(f.Tabs().GetWidget(0));
    f.ui.ClickOn(edit.GetButton(3));
    f.ui.Then([&]{
      EXPECT_NEAR(f.Settings().polar.glide_polar_task.GetMC(), 5.0, 1e-9);
      EXPECT_EQ(f.port.sent, std::vector<std::string>{"mc=5"});
      f.ui.ClickOn(edit.GetButton(2));
      f.ui.Then([&]{ f.ClickClose(); });
    });
  });
  f.Show(0, InfoBoxPanels::maccready);

  EXPECT_NEAR(f.Settings().polar.glide_polar_task.GetMC(), 5.0, 1e-9);
  EXPECT_EQ(f.port.sent, std::vector<std::string>{"mc=5"});
  EXPECT_FALSE(f.Settings().task.auto_mc);
  EXPECT_STREQ(Profile::Get("AutoMc", ""), "0");
}

TEST(InfoBoxAccessPanels, MacCreadyOffsetUnitsAndAbort)
{
  Fixture f;
  {
    UserUnits units(Unit::FEET_PER_MINUTE);
    f.Settings().polar.glide_polar_task.SetMC(1);
    ApplyMacCreadyOffset(50);
    EXPECT_NEAR(f.Settings().polar.glide_polar_task.GetMC(),
                1 + 50 * 0.3048 / 60, 1e-6);
  }

  /* in an abort task the safety value moves, up to 10 m/s */
  UserUnits units(Unit::METER_PER_SECOND);
  f.blackboard.SetCalculated().task_mode = 2;
  f.Settings().polar.glide_polar_task.SetMC(2);
  f.Settings().task.safety_mc = 9.8;
  ApplyMacCreadyOffset(0.5);
  EXPECT_NEAR(f.Settings().task.safety_mc, 10, 1e-9);
  ApplyMacCreadyOffset(0.1);
  EXPECT_NEAR(f.Settings().task.safety_mc, 10, 1e-9);
  EXPECT_NEAR(f.Settings().polar.glide_polar_task.GetMC(), 2, 1e-9);
}

TEST(InfoBoxAccessPanels, AutoMacCreadyCheckBox)
{
  Fixture f;
  SetAutoMacCready(true);
  EXPECT_TRUE(f.Settings().task.auto_mc);
  EXPECT_STREQ(Profile::Get("AutoMc", ""), "1");
  SetAutoMacCready(false);
  EXPECT_FALSE(f.Settings().task.auto_mc);
  EXPECT_STREQ(Profile::Get("AutoMc", ""), "0");
}

/* The simulator's buttons move its fix, in the user's units; the speed
   stops at 0; outside the simulator they do nothing. */
TEST(InfoBoxAccessPanels, SimulatorButtons)
{
  UserUnits units(Unit::METER_PER_SECOND, Unit::FEET);
  Fixture f;
  DeviceBlackboard device;
  decltype(InfoBoxHooks::get_device_blackboard)::Scoped device_hook{
    InfoBoxHooks::get_device_blackboard, [&]{ return &device; }};

  MoreData &basic = f.blackboard.SetBasic();
  basic.gps_altitude = 1000;
  basic.ground_speed = 1;
  basic.track = Angle::Degrees(358);

  ApplyAltitudeSimulatorOffset(100);
  EXPECT_NE(device.GetSimulatorData().gps_altitude, 1000 + 30.48);

  f.simulator = true;
  ApplyAltitudeSimulatorOffset(100);
  EXPECT_NEAR(device.GetSimulatorData().gps_altitude, 1000 + 30.48, 1e-6);
  ApplySimulatorSpeedOffset(-2.7);
  EXPECT_EQ(device.GetSimulatorData().ground_speed, 0);
  ApplySimulatorTrackOffset(5);
  EXPECT_NEAR(device.GetSimulatorData().track.AsBearing().Degrees(), 3, 1e-6);
}

TEST(InfoBoxAccessPanels, SimulatorLabels)
{
  UserUnits units(Unit::METER_PER_SECOND, Unit::METER,
                  Unit::KILOMETER_PER_HOUR);
  EXPECT_EQ(FormatSimulatorButtonLabel(false, -5), "Brg -5°");
  EXPECT_EQ(FormatSimulatorButtonLabel(false, 5), "Brg +5°");
  const double x = Units::ToSysUnit(10, Unit::KILOMETER_PER_HOUR);
  EXPECT_EQ(FormatSimulatorButtonLabel(true, -x), "Spd -10 km/h");
  EXPECT_EQ(FormatSimulatorButtonLabel(true, x), "Spd +10 km/h");
}

/* "Close" reached with the arrow keys ends the dialog too. */
TEST(InfoBoxAccessDialog, CloseTabByKeys)
{
  Fixture f;
  f.SetType(0, 10);
  int result = -1;
  f.ui.Then([&]{
    /* Edit, Setup, Close */
    f.Tabs().NextPage();
    f.Tabs().NextPage();
    result = f.Top().GetModalResult();
  });
  f.Show(0, InfoBoxPanels::maccready);
  EXPECT_EQ(result, 2);
}
