#include "Shell/Audio/AudioConfigPanel.hpp"
#include "Shell/Components.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/DataField/Number.hpp"
#include "Foundation/Units/Units.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using P = AudioConfigPanel;

struct PanelFixture {
  UiTest::Driver ui;
  const UnitSetting units = Units::GetUserUnits();
  decltype(get_dialog_settings)::Scoped settings_hook{
    get_dialog_settings, []() -> const DialogSettings & {
      return GetUISettings().dialog;
    }};

  PanelFixture() {
    Profile::Clear();
    GetUISettings().SetDefaults();
    GetUISettings().dialog.expert = true;
  }

  ~PanelFixture() {
    Profile::Clear();
    GetUISettings().SetDefaults();
    Units::SetUserUnits(units);
  }

  void Prepare(AudioConfigPanel &panel) {
    const PixelRect rc{0, 0, 640, 480};
    panel.Initialise(ui.GetMainWindow(), rc);
    panel.Prepare(ui.GetMainWindow(), rc);
  }
};

std::string
ProfileValue(const char *key)
{
  const char *v = Profile::GetMap().Get(key, nullptr);
  return v != nullptr ? v : "(none)";
}

void
Switch(AudioConfigPanel &panel, unsigned row, bool on)
{
  /* as the pilot does: the field tells its listener */
  static_cast<DataFieldBoolean &>(panel.GetDataField(row)).ModifyValue(on);
}

} // namespace

TEST(AudioConfigPanel, RowsFollowTheirSwitches)
{
  PanelFixture f;
  AudioConfigPanel panel{UiTest::GetTestDialogLook()};
  f.Prepare(panel);
  ASSERT_EQ(panel.GetRowCount(), 13u);
  for (unsigned row : {P::SPACER2, P::MIN_FREQUENCY, P::ZERO_FREQUENCY,
                       P::MAX_FREQUENCY, P::SPACER3, P::MIN_DEAD, P::MAX_DEAD})
    EXPECT_TRUE(panel.GetRow(row).expert) << row;

  static constexpr struct {
    bool vario, dead_band;
    bool vario_rows, dead_band_rows;
  } cases[] = {
    {false, false, false, false},
    {false, true, false, false},
    {true, false, true, false},
    {true, true, true, true},
    {false, true, false, false},
  };

  for (const auto &c : cases) {
    Switch(panel, P::DEAD_BAND_ENABLED, c.dead_band);
    Switch(panel, P::ENABLED, c.vario);
    for (unsigned row = P::VOLUME; row <= P::MAX_FREQUENCY; ++row)
      EXPECT_EQ(panel.GetRow(row).available, c.vario_rows) << row;
    for (unsigned row = P::SPACER3; row <= P::MAX_DEAD; ++row)
      EXPECT_EQ(panel.GetRow(row).available, c.dead_band_rows) << row;
    EXPECT_TRUE(panel.GetRow(P::MASTER_VOLUME).available);
    EXPECT_TRUE(panel.GetRow(P::ENABLED).available);
  }
  panel.Unprepare();
}

TEST(AudioConfigPanel, SavesOnlyWhatChanged)
{
  /* in feet per minute, so that the dead band goes through a unit
     conversion both ways */
  for (const Unit unit : {Unit::METER_PER_SECOND, Unit::FEET_PER_MINUTE,
                          Unit::KNOTS}) {
    PanelFixture f;
    auto units = Units::GetUserUnits();
    units.vertical_speed_unit = unit;
    Units::SetUserUnits(units);
    GetUISettings().vario_sound.min_dead = -0.37;
    GetUISettings().vario_sound.max_dead = 0.13;

    AudioConfigPanel panel{UiTest::GetTestDialogLook()};
    f.Prepare(panel);
    bool changed = false;
    EXPECT_TRUE(panel.Save(changed));
    EXPECT_FALSE(changed) << int(unit);
    EXPECT_EQ(Profile::GetMap().size(), 0u) << int(unit);
    EXPECT_EQ(GetUISettings().vario_sound.min_dead, -0.37);
    EXPECT_EQ(GetUISettings().vario_sound.max_dead, 0.13);
    panel.Unprepare();
  }

  PanelFixture f;
  AudioConfigPanel panel{UiTest::GetTestDialogLook()};
  f.Prepare(panel);

  /* above 100 %: the mixer then runs at full volume */
  panel.LoadValue(P::MASTER_VOLUME, 150);
  Switch(panel, P::ENABLED, true);
  panel.LoadValue(P::VOLUME, 65);
  panel.LoadValueEnum(P::SWITCHING_MODE, 1u);
  panel.LoadValue(P::MIN_FREQUENCY, 3000);  /* not checked against the others */
  panel.LoadValue(P::MAX_DEAD, 0.5);

  bool changed = false;
  EXPECT_TRUE(panel.Save(changed));
  EXPECT_TRUE(changed);
  const auto &ui = GetUISettings();
  EXPECT_EQ(ui.sound.master_volume, 150);
  EXPECT_EQ(ProfileValue("MasterAudioVolume"), "150");
  EXPECT_TRUE(ui.vario_sound.enabled);
  EXPECT_EQ(ProfileValue("AudioVario2"), "1");
  EXPECT_EQ(ui.vario_sound.volume, 65);
  EXPECT_EQ(ProfileValue("SoundVolume"), "65");
  EXPECT_EQ(ui.vario_sound.switching_mode, 1);
  EXPECT_EQ(ProfileValue("VarioSoundSwitchingMode"), "1");
  EXPECT_EQ(ui.vario_sound.min_frequency, 3000u);
  EXPECT_EQ(ProfileValue("VarioMinFrequency"), "3000");
  EXPECT_DOUBLE_EQ(ui.vario_sound.max_dead, 0.5);
  EXPECT_NE(ProfileValue("VarioDeadBandMax"), "(none)");
  for (const char *key : {"VarioDeadBandEnabled", "VarioZeroFrequency",
                          "VarioMaxFrequency", "VarioDeadBandMin",
                          "VarioMinPeriod", "VarioMaxPeriod"})
    EXPECT_EQ(ProfileValue(key), "(none)") << key;
  panel.Unprepare();
}
