#include "Dialogs/System/TimeConfigPanel.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/DataField/Time.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Foundation/Time/TimeZone.hpp"
#include "Shell/Components.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

struct TimeFixture {
  UiTest::Driver ui;
  DialogSettings settings{};
  decltype(get_dialog_settings)::Scoped settings_hook{
    get_dialog_settings, [this]() -> const DialogSettings & {
      return settings;
    }};
  decltype(GetTimeZoneOffset)::Scoped zones{GetTimeZoneOffset,
                                            GetZoneUTCOffset};
  ComputerSettings saved = GetComputerSettings();
  TimeConfigPanel panel{ui.GetLook()};

  explicit TimeFixture(bool expert = false) {
    settings.SetDefaults();
    settings.expert = expert;
    Profile::Clear();
    GetComputerSettings().utc_offset.mode = 0;
    GetComputerSettings().utc_offset.time_zone = "UTC";
    GetComputerSettings().utc_offset.offset = RoughTimeDelta(0);
  }

  ~TimeFixture() {
    panel.Hide();
    panel.Unprepare();
    Profile::Clear();
    GetComputerSettings() = saved;
  }

  void Prepare() {
    panel.Initialise(ui.GetMainWindow(), {0, 0, 600, 400});
    panel.Prepare(ui.GetMainWindow(), {0, 0, 600, 400});
    panel.Show({0, 0, 600, 400});
  }

  DataFieldEnum &Enum(unsigned row) {
    return static_cast<DataFieldEnum &>(panel.GetDataField(row));
  }

  std::string Text(unsigned row) {
    return panel.GetControl(row).GetText();
  }
};

} // namespace

TEST(TimeConfigPanel, LocalTimeRowFormat)
{
  EXPECT_EQ(FormatLocalTimeRow(0, RoughTimeDelta(120)), "02:00 (UTC+02:00)");
  EXPECT_EQ(FormatLocalTimeRow(23 * 3600 + 59 * 60 + 59, RoughTimeDelta(90)),
            "01:29 (UTC+01:30)");
  EXPECT_EQ(FormatLocalTimeRow(60, RoughTimeDelta(-210)), "20:31 (UTC-03:30)");
  EXPECT_EQ(FormatLocalTimeRow(12 * 3600, RoughTimeDelta(0)),
            "12:00 (UTC+00:00)");
  EXPECT_EQ(FormatLocalTimeRow(0, RoughTimeDelta(-780)), "11:00 (UTC-13:00)");
}

TEST(TimeConfigPanel, LegacyOffsetLoadsSigned)
{
  struct Case {
    const char *key, *value;
    int minutes;
  };
  for (const Case c : {
         /* the old key kept a negative offset as its complement */
         Case{"UTCOffset", "82800", -60},
         Case{"UTCOffset", "3600", 60},
         Case{"UTCOffsetSigned", "-12600", -210},
         /* out of range: the running offset */
         Case{"UTCOffsetSigned", "54000", 45},
       }) {
    SCOPED_TRACE(c.value);
    TimeFixture f;
    GetComputerSettings().utc_offset.offset = RoughTimeDelta(45);
    Profile::Set(c.key, c.value);
    f.Prepare();
    EXPECT_EQ(f.panel.GetManualOffset(), c.minutes);
    EXPECT_EQ(f.panel.EffectiveUTCOffset(2), RoughTimeDelta(c.minutes));
  }
}

TEST(TimeConfigPanel, ManualChoiceFollowsExpertMode)
{
  TimeFixture f;
  f.Prepare();
  EXPECT_EQ(f.Enum(TimeConfigPanel::SOURCE).Count(), 2u);
  EXPECT_FALSE(f.panel.GetControl(TimeConfigPanel::TIME_ZONE).IsEnabled());
  EXPECT_FALSE(f.panel.GetControl(TimeConfigPanel::MANUAL_OFFSET).IsEnabled());

  /* the dialog moves its page when Expert mode changes */
  f.settings.expert = true;
  f.panel.Move({0, 0, 600, 400});
  EXPECT_EQ(f.Enum(TimeConfigPanel::SOURCE).Count(), 3u);
  EXPECT_EQ(f.Enum(TimeConfigPanel::SOURCE).GetValue(), 0u);

  f.Enum(TimeConfigPanel::SOURCE).ModifyValue(2);
  EXPECT_TRUE(f.panel.GetControl(TimeConfigPanel::MANUAL_OFFSET).IsEnabled());

  /* the current choice stays even without Expert mode */
  f.settings.expert = false;
  f.panel.Move({0, 0, 600, 400});
  EXPECT_EQ(f.Enum(TimeConfigPanel::SOURCE).Count(), 3u);
  EXPECT_EQ(f.Enum(TimeConfigPanel::SOURCE).GetValue(), 2u);
}

TEST(TimeConfigPanel, ZoneChoiceSaves)
{
  TimeFixture f;
  f.Prepare();
  auto &zone = f.Enum(TimeConfigPanel::TIME_ZONE);
  EXPECT_EQ(zone.Count(), TIME_ZONE_COUNT);
  EXPECT_STREQ(zone.GetAsString(), "UTC");

  f.Enum(TimeConfigPanel::SOURCE).ModifyValue(1);
  EXPECT_TRUE(f.panel.GetControl(TimeConfigPanel::TIME_ZONE).IsEnabled());
  ASSERT_TRUE(zone.ModifyValueByName("Asia/Kathmandu"));
  EXPECT_EQ(f.panel.EffectiveUTCOffset(1), RoughTimeDelta(345));
  EXPECT_NE(f.Text(TimeConfigPanel::LOCAL_TIME).find("(UTC+05:45)"),
            std::string::npos) << f.Text(TimeConfigPanel::LOCAL_TIME);

  bool changed = false;
  EXPECT_TRUE(f.panel.Save(changed));
  EXPECT_TRUE(changed);
  const auto &utc = GetComputerSettings().utc_offset;
  EXPECT_EQ(utc.mode, 1);
  EXPECT_STREQ(utc.time_zone.c_str(), "Asia/Kathmandu");
  EXPECT_EQ(utc.offset, RoughTimeDelta(345));
  EXPECT_STREQ(Profile::Get("TimeZone", ""), "Asia/Kathmandu");
  EXPECT_STREQ(Profile::Get("LocalTimeSource", ""), "1");
  /* not edited: the manual offset is not written */
  EXPECT_FALSE(Profile::Exists("UTCOffsetSigned"));
}

TEST(TimeConfigPanel, ManualOffsetSaves)
{
  TimeFixture f(true);
  f.Prepare();
  f.Enum(TimeConfigPanel::SOURCE).ModifyValue(2);
  static_cast<DataFieldTime &>(
    f.panel.GetDataField(TimeConfigPanel::MANUAL_OFFSET)).ModifyValue(-9000s);
  EXPECT_EQ(f.panel.GetManualOffset(), -150);
  EXPECT_NE(f.Text(TimeConfigPanel::LOCAL_TIME).find("(UTC-02:30)"),
            std::string::npos) << f.Text(TimeConfigPanel::LOCAL_TIME);

  bool changed = false;
  EXPECT_TRUE(f.panel.Save(changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(GetComputerSettings().utc_offset.mode, 2);
  EXPECT_EQ(GetComputerSettings().utc_offset.offset, RoughTimeDelta(-150));
  EXPECT_STREQ(Profile::Get("UTCOffsetSigned", ""), "-9000");
  EXPECT_STREQ(Profile::Get("LocalTimeSource", ""), "2");
}

TEST(TimeConfigPanel, LocalTimeRowRefreshesEverySecond)
{
  TimeFixture f;
  f.Prepare();
  EXPECT_FALSE(f.Text(TimeConfigPanel::LOCAL_TIME).empty());

  f.panel.SetText(TimeConfigPanel::LOCAL_TIME, "");
  f.ui.Advance(1100ms);
  f.ui.Drain();
  EXPECT_NE(f.Text(TimeConfigPanel::LOCAL_TIME).find("(UTC"), std::string::npos);

  /* hidden: no more refreshes */
  f.panel.Hide();
  f.panel.SetText(TimeConfigPanel::LOCAL_TIME, "");
  f.ui.Advance(1100ms);
  f.ui.Drain();
  EXPECT_TRUE(f.Text(TimeConfigPanel::LOCAL_TIME).empty());
}

TEST(TimeConfigPanel, StoredZoneSelected)
{
  for (const auto &[stored, shown] : {
         std::pair{"Europe/Berlin", "Europe/Berlin"},
         std::pair{"Africa/Abidjan", "Africa/Abidjan"},
         std::pair{"Europe/Nowhere", "UTC"},
         std::pair{"", "UTC"},
       }) {
    SCOPED_TRACE(stored);
    TimeFixture f;
    GetComputerSettings().utc_offset.time_zone = stored;
    f.Prepare();
    EXPECT_STREQ(f.Enum(TimeConfigPanel::TIME_ZONE).GetAsString(), shown);
  }
}
