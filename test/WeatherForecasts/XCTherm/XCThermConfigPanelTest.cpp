#include "WeatherForecasts/XCTherm/XCThermConfigPanel.hpp"
#include "WeatherForecasts/XCTherm/XCThermAPI.hpp"
#include "Weather/Selection.hpp"
#include "FlightData/Profile/CredentialStore.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/DataField/String.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "support/UiTestDriver.hpp"
#include "support/LogWatch.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

constexpr const char *SECRET = "xct-s3cret!";

struct XCThermPanel : ::testing::Test {
  TestUtil::TempDir config{"xctherm-panel"}, data{"xctherm-panel-data"};
  std::string saved_config;
  bool had_config = false;

  UiTest::Driver ui;
  DialogSettings dialog_settings{};
  decltype(get_dialog_settings)::Scoped settings_hook{
    get_dialog_settings, [this]() -> const DialogSettings & {
      return dialog_settings;
    }};
  ComputerSettings computer;
  decltype(WeatherMapOverlay::get_computer_settings)::Scoped computer_hook{
    WeatherMapOverlay::get_computer_settings, [this] { return &computer; }};

  XCThermConfigPanel panel{ui.GetLook()};

  void SetUp() override {
    /* the credential store goes to a folder of the test */
    if (const char *old = std::getenv("XDG_CONFIG_HOME")) {
      had_config = true;
      saved_config = old;
    }
    ::setenv("XDG_CONFIG_HOME", config.Get().c_str(), 1);
    SetSingleDataPath(Path{data.Get().c_str()});
    InitialiseDataPath();
    dialog_settings.SetDefaults();
    dialog_settings.expert = true;
    computer.SetDefaults();
    Profile::Clear();
  }

  void TearDown() override {
    panel.Hide();
    panel.Unprepare();
    Profile::Clear();
    XCThermAPI::Instance().ApplySettings(XCThermSettings{});
    if (had_config)
      ::setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
  }

  void Prepare() {
    panel.Initialise(ui.GetMainWindow(), {0, 0, 600, 400});
    panel.Prepare(ui.GetMainWindow(), {0, 0, 600, 400});
    panel.Show({0, 0, 600, 400});
  }

  void SetText(unsigned row, const char *text) {
    static_cast<DataFieldString &>(panel.GetDataField(row)).ModifyValue(text);
  }

  bool Save() {
    bool changed = false;
    EXPECT_TRUE(panel.Save(changed));
    return changed;
  }
};

} // namespace

TEST_F(XCThermPanel, RowsShowTheSettingsWithTheRegionsAndTheirHelp)
{
  computer.weather.xctherm.email = "pilot@example.org";
  computer.weather.xctherm.password = SECRET;
  computer.weather.xctherm.model = 1;
  computer.weather.xctherm.auto_switch = false;
  Prepare();

  EXPECT_STREQ(panel.GetDataField(XCThermConfigPanel::EMAIL).GetAsString(),
               "pilot@example.org");
  /* the password is masked on screen */
  const char *shown =
    panel.GetDataField(XCThermConfigPanel::PASSWORD).GetAsDisplayString();
  EXPECT_EQ(std::string{shown}.find(SECRET), std::string::npos);

  auto &region = static_cast<DataFieldEnum &>(
    panel.GetDataField(XCThermConfigPanel::REGION));
  ASSERT_EQ(region.Count(), 2u);
  EXPECT_EQ(region[0].name, "CH (Alps)");
  EXPECT_EQ(region[1].name, "UKV Model");
  EXPECT_EQ(region[1].help, std::optional<std::string>{"United Kingdom. UKV model."});
  EXPECT_EQ(region.GetValue(), 1u);
  EXPECT_FALSE(static_cast<DataFieldBoolean &>(
    panel.GetDataField(XCThermConfigPanel::AUTO_SWITCH)).GetValue());

  /* nothing touched: nothing changed */
  EXPECT_FALSE(Save());
}

TEST_F(XCThermPanel, ThePasswordGoesOnlyToTheCredentialStore)
{
  const TestUtil::LogWatch log;
  Prepare();
  SetText(XCThermConfigPanel::EMAIL, "pilot@example.org");
  SetText(XCThermConfigPanel::PASSWORD, SECRET);
  static_cast<DataFieldEnum &>(panel.GetDataField(XCThermConfigPanel::REGION))
    .ModifyValue(1u);
  static_cast<DataFieldBoolean &>(
    panel.GetDataField(XCThermConfigPanel::AUTO_SWITCH)).ModifyValue(false);
  EXPECT_TRUE(Save());

  const auto &s = computer.weather.xctherm;
  EXPECT_STREQ(s.email.c_str(), "pilot@example.org");
  EXPECT_STREQ(s.password.c_str(), SECRET);
  EXPECT_EQ(s.model, 1u);
  EXPECT_FALSE(s.auto_switch);

  EXPECT_STREQ(Profile::Get("XCThermEmail", ""), "pilot@example.org");
  EXPECT_STREQ(Profile::Get("XCThermModel", ""), "1");
  EXPECT_STREQ(Profile::Get("XCThermAutoSwitch", ""), "0");

  /* the profile holds a reference, never the password */
  const std::string stored = Profile::Get("XCThermPassword", "");
  EXPECT_TRUE(CredentialStore::IsReference(stored)) << stored;
  EXPECT_EQ(stored.find(SECRET), std::string::npos);
  EXPECT_EQ(CredentialStore::Lookup(stored), std::optional<std::string>{SECRET});
  char buffer[64] = "";
  ASSERT_TRUE(Profile::GetAccountPassword(Profile::GetMap(), "XCThermPassword",
                                          buffer, sizeof(buffer)));
  EXPECT_STREQ(buffer, SECRET);

  /* the client follows: the region is now its model */
  EXPECT_EQ(XCThermAPI::Instance().GetModelName(), "met-ukv");

  /* saved as they are: nothing changed */
  EXPECT_FALSE(Save());
  EXPECT_EQ(log.Count(SECRET), 0u);
}
