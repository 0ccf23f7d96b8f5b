#include "Dialogs/Airspace/AirspaceSettingsDialog.hpp"
#include "Dialogs/Airspace/AirspaceConfigPanels.hpp"
#include "Dialogs/Config/ConfigChanges.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/DataField/DataField.hpp"
#include "Forms/UIGlobals.hpp"
#include "Shell/Components.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SettingsFixture {
  UiTest::Driver ui;
  decltype(get_dialog_settings)::Scoped settings_hook{
    get_dialog_settings, []() -> const DialogSettings & {
      return GetUISettings().dialog;
    }};

  SettingsFixture() {
    Profile::Clear();
    GetUISettings().SetDefaults();
    GetComputerSettings().SetDefaults();
    GetUISettings().dialog.expert = true;
    ResetChangeFlags();
  }

  ~SettingsFixture() {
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

std::string
ProfileValue(const char *key)
{
  const char *v = Profile::GetMap().Get(key, nullptr);
  return v != nullptr ? v : "(none)";
}

} // namespace

TEST(AirspaceClassSettings, KeyboardCycleAndStoredKeys)
{
  using F = AirspaceClassFlags;
  static const struct {
    F from, to;
  } cycle[] = {
    {{false, false, false}, {true, false, false}},
    {{true, false, false}, {true, true, false}},
    {{true, true, false}, {true, true, true}},
    {{true, true, true}, {true, false, true}},
    {{true, false, true}, {false, false, false}},
    /* outside the cycle */
    {{false, true, false}, {true, true, true}},
    {{false, false, true}, {true, true, true}},
    {{false, true, true}, {true, true, true}},
  };
  for (const auto &c : cycle)
    EXPECT_EQ(NextAirspaceClassFlags(c.from), c.to);

  SettingsFixture f;
  SetAirspaceClassFlags(5, {true, false, true});
  EXPECT_EQ(ProfileValue("AirspaceDisplay5"), "1");
  EXPECT_EQ(ProfileValue("AirspaceWarning5"), "0");
  EXPECT_EQ(ProfileValue("AirspaceClearance5"), "1");
  EXPECT_TRUE(GetUISettings().map.airspace.classes[5].display);
  EXPECT_FALSE(GetComputerSettings().airspace.class_warnings[5]);
  EXPECT_TRUE(GetComputerSettings().airspace.class_clearances[5]);
  EXPECT_EQ(GetAirspaceClassFlags(5), (F{true, false, true}));
}

TEST(AirspaceClassSettings, LookPageStoresChangedValues)
{
  SettingsFixture f;
  AirspaceClassRendererSettingsPanel panel(3);
  f.Prepare(panel);

  bool changed = false;
  EXPECT_TRUE(panel.Save(changed));
  EXPECT_FALSE(changed);
  EXPECT_EQ(ProfileValue("AirspaceFillColor3"), "(none)");

  const int width = GetUISettings().map.airspace.classes[3].border_width == 0 ? 2 : 0;
  panel.SetFillColor(RGB8Color(0x12, 0xab, 0x0c));
  panel.LoadValue(AirspaceClassRendererSettingsPanel::BORDER_WIDTH, width);
  EXPECT_TRUE(panel.Save(changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(ProfileValue("AirspaceFillColor3"), "#12AB0C");
  EXPECT_EQ(ProfileValue("AirspaceBorderColor3"), "(none)");
  const auto &stored = GetUISettings().map.airspace.classes[3];
  EXPECT_EQ(stored.fill_color, RGB8Color(0x12, 0xab, 0x0c));
  EXPECT_EQ(ProfileValue("AirspaceBorderWidth3"), std::to_string(width));
  EXPECT_EQ(stored.border_width, unsigned(width));
  EXPECT_EQ(ProfileValue("AirspaceFillMode3"), "(none)");
  panel.Unprepare();
}

TEST(AirspaceDisplayPages, RowsFollowTheirSwitches)
{
  SettingsFixture f;
  AirspaceConfigPanel page;
  f.Prepare(page);
  using P = AirspaceConfigPanel;

  const auto available = [&](unsigned row) {
    return page.GetRow(row).available;
  };

  static const struct {
    unsigned mode;
    bool clip, margin;
  } modes[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, false, true}};
  for (const auto &m : modes) {
    page.LoadValueEnum(P::DISPLAY_MODE, m.mode);
    page.UpdateAvailability();
    EXPECT_EQ(available(P::CLIP_ALTITUDE), m.clip) << m.mode;
    EXPECT_EQ(available(P::ALTITUDE_MARGIN), m.margin) << m.mode;
  }

  for (bool on : {false, true}) {
    page.LoadValue(P::WARNINGS, on);
    page.UpdateAvailability();
    for (unsigned row : {P::WARNINGS_DIALOG, P::WARNING_TIME, P::REPETITIVE_SOUND,
                         P::ACK_TIME})
      EXPECT_EQ(available(row), on) << row;
  }

  /* only the warning time changed: "60" and a restart */
  page.LoadValue(P::WARNING_TIME, std::chrono::seconds(60));
  bool changed = false;
  EXPECT_TRUE(page.Save(changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(ProfileValue("WarnTime"), "60");
  EXPECT_EQ(GetComputerSettings().airspace.warning_time, 60u);
  EXPECT_TRUE(GetConfigChanges().restart_required);
  EXPECT_EQ(ProfileValue("AcknowledgementTime"), "(none)");
  page.Unprepare();

  WaypointDisplayConfigPanel waypoints;
  f.Prepare(waypoints);
  using W = WaypointDisplayConfigPanel;
  for (bool on : {false, true}) {
    waypoints.LoadValue(W::DETAILED_LANDABLES, on);
    waypoints.UpdateAvailability();
    EXPECT_EQ(waypoints.GetRow(W::LANDABLE_SCALE).available, on);
    EXPECT_EQ(waypoints.GetRow(W::SCALE_RUNWAY).available, on);
    EXPECT_TRUE(waypoints.GetRow(W::ICON_SCALE).available);
  }
  waypoints.LoadValueEnum(W::LABEL_FORMAT, 3u);
  changed = false;
  EXPECT_TRUE(waypoints.Save(changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(ProfileValue("DisplayText"), "3");
  waypoints.Unprepare();
}
