#include "Dialogs/NOTAM/NOTAMConfigPanel.hpp"
#include "Dialogs/NOTAM/NOTAMMessageListener.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Shell/Components.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/DataField/Number.hpp"
#include "Forms/DataField/String.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/Units/Units.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = NOTAMConfigPanel::Rows;

/** The page over the live settings, with no NOTAM service running. */
struct PanelFixture {
  UiTest::Driver ui;
  DialogSettings dialog_settings{};
  decltype(get_dialog_settings)::Scoped settings_hook{
    get_dialog_settings, [this]() -> const DialogSettings & {
      return dialog_settings;
    }};
  ComputerSettings saved = GetComputerSettings();
  UnitSetting saved_units = Units::GetUserUnits();
  NOTAMConfigPanel panel{ui.GetLook()};

  PanelFixture() {
    dialog_settings.SetDefaults();
    Profile::Clear();
    Settings().SetDefaults();
  }

  ~PanelFixture() {
    panel.Hide();
    panel.Unprepare();
    Profile::Clear();
    GetComputerSettings() = saved;
    Units::SetUserUnits(saved_units);
  }

  static NOTAMSettings &Settings() {
    return GetComputerSettings().airspace.notam;
  }

  void Prepare() {
    panel.Initialise(ui.GetMainWindow(), {0, 0, 600, 400});
    panel.Prepare(ui.GetMainWindow(), {0, 0, 600, 400});
    panel.Show({0, 0, 600, 400});
  }

  DataFieldFloat &Distance(unsigned row) {
    return static_cast<DataFieldFloat &>(panel.GetDataField(row));
  }

  bool Save() {
    bool changed = false;
    EXPECT_TRUE(panel.Save(changed));
    return changed;
  }
};

} // namespace

TEST(NOTAMConfigPanel, RadiusRoundedToWholeKilometresWithinLimits)
{
  struct Case { double metres; std::uint32_t km; };
  for (const Case c : {Case{0, 1}, Case{-5000, 1}, Case{499, 1}, Case{1499, 1},
                       Case{1500, 2}, Case{30000, 30}, Case{92600, 93},
                       Case{185499, 185}, Case{185500, 185}, Case{1e9, 185}})
    EXPECT_EQ(NOTAMRadiusToKm(c.metres), c.km) << c.metres;
}

TEST(NOTAMConfigPanel, RadiusRowInNauticalMilesStoresWholeKilometres)
{
  PanelFixture f;
  UnitSetting units = Units::GetUserUnits();
  units.distance_unit = Unit::NAUTICAL_MILES;
  Units::SetUserUnits(units);
  PanelFixture::Settings().radius_km = 30;
  f.Prepare();

  auto &radius = f.Distance(Rows::RADIUS);
  EXPECT_NEAR(radius.GetStep(), 10000 / 1852., 1e-6);
  EXPECT_NEAR(radius.GetMin(), 1000 / 1852., 1e-6);
  EXPECT_NEAR(radius.GetMax(), 185000 / 1852., 1e-6);
  EXPECT_STREQ(radius.GetAsDisplayString(), "16 NM");
  EXPECT_DOUBLE_EQ(f.Distance(Rows::MAX_RADIUS).GetMin(), 0);

  /* 50 NM = 92.6 km */
  radius.SetAsFloat(50);
  EXPECT_TRUE(f.Save());
  EXPECT_EQ(PanelFixture::Settings().radius_km, 93u);
  EXPECT_EQ(Profile::Get("NOTAMRadius", ""), std::string_view{"93"});

  /* the top of the row is the largest radius a fetch may ask */
  radius.SetAsFloat(1000);
  EXPECT_TRUE(f.Save());
  EXPECT_EQ(PanelFixture::Settings().radius_km, 185u);

  /* unchanged: nothing rewritten */
  EXPECT_FALSE(f.Save());
}

TEST(NOTAMConfigPanel, RowsStoredAndFiltersHiddenWhileSwitchedOff)
{
  PanelFixture f;
  PanelFixture::Settings().enabled = true;
  f.Prepare();

  /* no NOTAM service: every count is 0 */
  for (unsigned row : {Rows::IFR_COUNT, Rows::EFFECTIVE_COUNT,
                       Rows::RADIUS_COUNT, Rows::QCODE_COUNT})
    EXPECT_EQ(f.panel.GetControl(row).GetText(), "0 filtered") << row;

  static_cast<DataFieldString &>(f.panel.GetDataField(Rows::HIDDEN_QCODES))
    .ModifyValue("QA QK");
  static_cast<DataFieldBoolean &>(f.panel.GetDataField(Rows::SHOW_IFR))
    .ModifyValue(true);
  f.Distance(Rows::MAX_RADIUS).SetAsFloat(20);
  static_cast<DataFieldString &>(f.panel.GetDataField(Rows::API_URL))
    .ModifyValue("https://proxy.example/notam.php");
  EXPECT_TRUE(f.Save());

  const NOTAMSettings &s = PanelFixture::Settings();
  EXPECT_EQ(s.hidden_qcodes, "QA QK");
  EXPECT_TRUE(s.show_ifr);
  EXPECT_EQ(s.max_radius_m, 20000u);
  EXPECT_EQ(s.api_base_url, "https://proxy.example/notam.php");
  EXPECT_EQ(Profile::Get("NOTAMHiddenQCodes", ""), std::string_view{"QA QK"});
  EXPECT_EQ(Profile::Get("NOTAMShowIFR", ""), std::string_view{"1"});
  EXPECT_EQ(Profile::Get("NOTAMMaxRadius", ""), std::string_view{"20000"});
  EXPECT_EQ(Profile::Get("NOTAMApiUrl", ""),
            std::string_view{"https://proxy.example/notam.php"});

  /* switching off hides every other row at once; switching on brings
     them back */
  auto &enabled = static_cast<DataFieldBoolean &>(f.panel.GetDataField(Rows::ENABLED));
  enabled.ModifyValue(false);
  for (unsigned row = Rows::NOTICE; row <= Rows::QCODE_COUNT; ++row)
    EXPECT_FALSE(f.panel.GetRow(row).available) << row;
  enabled.ModifyValue(true);
  for (unsigned row = Rows::NOTICE; row <= Rows::QCODE_COUNT; ++row)
    EXPECT_TRUE(f.panel.GetRow(row).available) << row;
}

TEST(NOTAMMessages, OnlyAskedForCountsAndReportedFailures)
{
  struct Case {
    NOTAMLoadNotification n;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
    {{.success = true, .report_success = true, .count = 1}, {"Loaded 1 NOTAM"}},
    {{.success = true, .report_success = true, .count = 12}, {"Loaded 12 NOTAMs"}},
    {{.success = true, .report_success = true, .count = 0}, {"Loaded 0 NOTAMs"}},
    /* an automatic refresh says nothing */
    {{.success = true, .report_success = false, .count = 12}, {}},
    {{.success = false, .report_success = true, .count = 3}, {}},
    {{.success = false, .report_success = true, .report_failure = true},
     {"Failed to load NOTAMs"}},
    /* a failure already told is not told again */
    {{.success = false, .report_success = false, .report_failure = false}, {}},
  };

  for (const Case &c : cases) {
    std::vector<std::string> shown;
    decltype(add_status_message)::Scoped hook{
      add_status_message, [&](const char *text, const char *) {
        shown.emplace_back(text);
      }};
    ReportNOTAMLoad(c.n);
    EXPECT_EQ(shown, c.messages) << c.n.count << " " << c.n.success;
  }
}
