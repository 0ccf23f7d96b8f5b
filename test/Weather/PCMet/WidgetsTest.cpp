#include "PCMetTestUtil.hpp"
#include "Weather/PCMet/ConfigPanel.hpp"
#include "Weather/PCMet/ImageWidget.hpp"
#include "Weather/PCMet/Images.hpp"
#include "Weather/PCMet/PCMetWidgets.hpp"
#include "Weather/Selection.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Profile/CredentialStore.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/DataField/DataField.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/DataField/String.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Toolkit/Image/Bitmap.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "support/UiTestDriver.hpp"

#include <SDL_keycode.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct PCMetWidgets : ::testing::Test {
  PCMetTest::ScopedCache cache;
  UiTest::Driver ui;
  UIBlackboard blackboard;
  Hook<UIBlackboard *()>::Scoped bb_hook{WeatherMapOverlay::get_ui_blackboard,
                                          [this] { return &blackboard; }};
  Hook<ComputerSettings *()>::Scoped settings_hook{
    WeatherMapOverlay::get_computer_settings,
    [this] { return &blackboard.SetComputerSettings(); }};

  void SetUp() override {
    setenv("XDG_CONFIG_HOME", (cache.root / "config").c_str(), 1);
    blackboard.SetComputerSettings().SetDefaults();
    blackboard.SetBasic().Reset();
    Profile::Clear();
  }

  void TearDown() override {
    Profile::Clear();
  }

  WeatherSettings::PCMet &PCMetSettings() {
    return blackboard.SetComputerSettings().weather.pcmet;
  }

  static std::vector<std::string> Captions(const RowFormWidget &form) {
    std::vector<std::string> captions;
    for (unsigned i = 0; i < form.GetRowCount(); ++i)
      captions.emplace_back(form.GetControl(i).GetCaption());
    return captions;
  }
};

} // namespace

/* Zoom stays within 1..32 and the buttons follow; the arrow keys pan
   only while zoomed in. */
TEST_F(PCMetWidgets, ZoomLimitsAndKeys)
{
  Bitmap bitmap;
  const PixelRect rc{0, 0, 320, 240};
  const auto &look = ui.GetLook();
  Button plus{ui.GetMainWindow(), look.button, "+", {0, 250, 40, 280}, {}};
  Button minus{ui.GetMainWindow(), look.button, "-", {50, 250, 90, 280}, {}};

  PCMetImageWidget w{bitmap, nullptr};
  w.SetButtons(plus, minus);
  w.Prepare(ui.GetMainWindow(), rc);
  w.Show(rc);
  w.UpdateButtons();

  EXPECT_EQ(w.GetZoom(), 1);
  EXPECT_TRUE(plus.IsEnabled());
  EXPECT_FALSE(minus.IsEnabled());
  for (unsigned key : {SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN}) {
    EXPECT_FALSE(w.KeyPress(key)) << key;
    EXPECT_FALSE(w.GetFrame().OnKeyCheck(key)) << key;
  }
  EXPECT_FALSE(w.KeyPress(SDLK_a));

  EXPECT_TRUE(w.KeyPress(SDLK_F2));
  EXPECT_EQ(w.GetZoom(), 2);
  EXPECT_TRUE(minus.IsEnabled());
  EXPECT_TRUE(w.KeyPress(SDLK_RIGHT));
  EXPECT_TRUE(w.GetFrame().OnKeyCheck(SDLK_UP));

  for (unsigned i = 0; i < 6; ++i)
    EXPECT_TRUE(w.KeyPress(SDLK_F2));
  EXPECT_EQ(w.GetZoom(), 32);
  EXPECT_FALSE(plus.IsEnabled());
  EXPECT_TRUE(minus.IsEnabled());

  for (unsigned i = 0; i < 6; ++i)
    EXPECT_TRUE(w.KeyPress(SDLK_F3));
  EXPECT_EQ(w.GetZoom(), 1);
  EXPECT_TRUE(plus.IsEnabled());
  EXPECT_FALSE(minus.IsEnabled());

  w.SetZoom(1000);
  EXPECT_EQ(w.GetZoom(), 32);
  w.SetZoom(0.01);
  EXPECT_EQ(w.GetZoom(), 1);

  /* no georeference: no timer */
  EXPECT_FALSE(w.IsTimerActive());
  w.Hide();
  w.Unprepare();
}

/* The update timer runs only while a georeferenced picture is shown. */
TEST_F(PCMetWidgets, UpdateTimerWhileShown)
{
  Bitmap bitmap;
  const PixelRect rc{0, 0, 320, 240};
  PCMetImageWidget w{bitmap, PCMet::FindGeoreference("rad/index.htm", "rx")};
  w.Prepare(ui.GetMainWindow(), rc);
  EXPECT_FALSE(w.IsTimerActive());
  w.Show(rc);
  EXPECT_TRUE(w.IsTimerActive());
  w.Hide();
  EXPECT_FALSE(w.IsTimerActive());
  w.Unprepare();
}

/* The account rows; the plain-FTP row only for an "ftp://" address
   with an FTP password. */
TEST_F(PCMetWidgets, ConfigPanelRows)
{
  struct Case {
    const char *ftp_url, *ftp_password;
    bool forecast_row;
    std::vector<std::string> captions;
  };
  const Case cases[] = {
    {"ftp://ftp.example", "x", true,
     {"pc_met Username", "pc_met Password", "Max. temp. from forecast", "Vertical wind"}},
    {"ftps://ftp.example", "x", true,
     {"pc_met Username", "pc_met Password", "Max. temp. from forecast"}},
    {"ftp://ftp.example", "", true,
     {"pc_met Username", "pc_met Password", "Max. temp. from forecast"}},
    {"ftp://ftp.example", "x", false,
     {"pc_met Username", "pc_met Password", "Vertical wind"}},
    {"ftps://ftp.example", "x", false, {"pc_met Username", "pc_met Password"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string{c.ftp_url} + " '" + c.ftp_password + "'");
    PCMetSettings().ftp_url = c.ftp_url;
    PCMetSettings().ftp_password = c.ftp_password;
    auto w = CreatePCMetConfigPanel(c.forecast_row);
    w->Initialise(ui.GetMainWindow(), {0, 0, 400, 300});
    w->Prepare(ui.GetMainWindow(), {0, 0, 400, 300});
    const auto &form = static_cast<RowFormWidget &>(*w);
    EXPECT_EQ(Captions(form), c.captions);
    if (c.captions.back() == "Vertical wind") {
      EXPECT_EQ(form.GetControl(3 - !c.forecast_row).GetText(),
                "FTP login not encrypted");
    }
    w->Unprepare();
  }
}

/* Save: the user name into the profile, the password only as a
   reference into the credential store; the switch as "1". */
TEST_F(PCMetWidgets, ConfigPanelSave)
{
  PCMetSettings().username = "old";
  auto w = CreatePCMetConfigPanel(true);
  w->Initialise(ui.GetMainWindow(), {0, 0, 400, 300});
  w->Prepare(ui.GetMainWindow(), {0, 0, 400, 300});
  auto &form = static_cast<RowFormWidget &>(*w);
  EXPECT_STREQ(form.GetDataField(0).GetAsString(), "old");

  bool changed = false;
  ASSERT_TRUE(w->Save(changed));
  EXPECT_FALSE(changed);
  EXPECT_FALSE(Profile::Exists("PCMetUsername"));

  static_cast<DataFieldString &>(form.GetDataField(0)).SetValue("pilot");
  static_cast<DataFieldString &>(form.GetDataField(1)).SetValue("geheim");
  static_cast<DataFieldBoolean &>(form.GetDataField(2)).SetValue(true);
  /* the password row masks its value */
  EXPECT_STREQ(form.GetDataField(1).GetAsDisplayString(), "******");
  EXPECT_FALSE(HasPCMetCredentials());
  ASSERT_TRUE(w->Save(changed));
  EXPECT_TRUE(changed);
  EXPECT_STREQ(PCMetSettings().username.c_str(), "pilot");
  EXPECT_STREQ(PCMetSettings().password.c_str(), "geheim");
  EXPECT_TRUE(HasPCMetCredentials());
  EXPECT_EQ(Profile::Get("PCMetUsername", ""), std::string_view{"pilot"});
  const std::string stored{Profile::Get("PCMetPassword", "")};
  EXPECT_NE(stored, "geheim");
  EXPECT_TRUE(CredentialStore::IsReference(stored));
  EXPECT_EQ(CredentialStore::Lookup(stored), "geheim");
  EXPECT_TRUE(blackboard.GetComputerSettings().weather.mosmix_forecast_temperature);
  EXPECT_EQ(Profile::Get("MosmixForecastTemperature", ""), std::string_view{"1"});
  w->Unprepare();
}
