#include "WeatherForecasts/SkySight/SkySightClient.hpp"
#include "WeatherForecasts/SkySight/SkySightWidgets.hpp"
#include "Weather/OverlayRegistry.hpp"
#include "Weather/Selection.hpp"
#include "FlightData/Profile/CredentialStore.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/DataField/String.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "NetClient/Curl/Global.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/Event/AsioThread.hpp"
#include "support/UiTestDriver.hpp"
#include "support/LogWatch.hpp"
#include "support/TempDir.hpp"

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace WeatherMapOverlay;

namespace {

struct ConfigPanelFixture : ::testing::Test {
  TestUtil::TempDir config{"skysight-config"};
  TestUtil::TempDir cache{"skysight-panel-cache"};
  TestUtil::TempDir data{"skysight-panel-data"};
  std::string saved_config;
  bool had_config = false;

  ComputerSettings computer;
  decltype(get_computer_settings)::Scoped settings_hook{
    get_computer_settings, [this] { return &computer; }};

  std::optional<UiTest::Driver> ui;
  std::unique_ptr<Widget> panel;

  void SetUp() override {
    if (const char *c = std::getenv("XDG_CONFIG_HOME")) {
      had_config = true;
      saved_config = c;
    }
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    /* the settings folder is looked up with the data path */
    SetSingleDataPath(data.c_str());
    InitialiseDataPath();
    Profile::Clear();
    ui.emplace();
  }

  void TearDown() override {
    if (panel != nullptr) {
      panel->Hide();
      panel->Unprepare();
      panel.reset();
    }
    SetSkySightClient(nullptr);
    ui.reset();
    Profile::Clear();
    if (had_config)
      ::setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
  }

  RowFormWidget &Open() {
    panel = CreateSkySightConfigPanel();
    const PixelRect rc{0, 0, 600, 400};
    panel->Initialise(ui->GetMainWindow(), rc);
    panel->Prepare(ui->GetMainWindow(), rc);
    panel->Show(rc);
    return static_cast<RowFormWidget &>(*panel);
  }

  static void SetText(RowFormWidget &form, unsigned row, const char *text) {
    static_cast<DataFieldString &>(form.GetDataField(row)).ModifyValue(text);
  }

  static std::string Region(RowFormWidget &form) {
    const char *s = form.GetDataField(2).GetAsString();
    return s != nullptr ? s : "";
  }
};

} // namespace

TEST_F(ConfigPanelFixture, PasswordOnlyInTheCredentialStore)
{
  TestUtil::LogWatch log;
  auto &form = Open();
  SetText(form, 0, "pilot@example.org");
  SetText(form, 1, "s3cret-Sky!");
  bool changed = false;
  EXPECT_TRUE(panel->Save(changed));
  EXPECT_TRUE(changed);

  const auto &s = computer.weather.skysight;
  EXPECT_STREQ(s.email.c_str(), "pilot@example.org");
  EXPECT_STREQ(s.password.c_str(), "s3cret-Sky!");
  EXPECT_STREQ(Profile::Get("SkySightEmail", ""), "pilot@example.org");

  /* the profile holds a reference, the store the password */
  const std::string_view stored = Profile::Get("SkySightPassword", "");
  EXPECT_TRUE(CredentialStore::IsReference(stored));
  EXPECT_EQ(stored.find("s3cret"), std::string_view::npos);
  EXPECT_EQ(CredentialStore::Lookup(stored), std::optional<std::string>{"s3cret-Sky!"});
  EXPECT_EQ(log.Count("s3cret-Sky!"), 0u);

  /* saved again unchanged: nothing changes */
  changed = false;
  EXPECT_TRUE(panel->Save(changed));
  EXPECT_FALSE(changed);
}

TEST_F(ConfigPanelFixture, RegionsWithoutAClient)
{
  struct Case { const char *stored, *expected; };
  const Case cases[] = {
    {"NZ", "NZ"},
    {"", "EUROPE"},
    {"MARS", "EUROPE"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.stored);
    computer.weather.skysight.region = c.stored;
    auto &form = Open();
    EXPECT_EQ(Region(form), c.expected);
    EXPECT_EQ(static_cast<DataFieldEnum &>(form.GetDataField(2)).Count(), 10u);
    panel->Hide();
    panel->Unprepare();
    panel.reset();
  }

  /* the choice is saved under "SkySightRegion" */
  auto &form = Open();
  static_cast<DataFieldEnum &>(form.GetDataField(2)).SetValue(3u);
  bool changed = false;
  EXPECT_TRUE(panel->Save(changed));
  EXPECT_TRUE(changed);
  EXPECT_STREQ(Profile::Get("SkySightRegion", ""), "EAST_US");
}

TEST_F(ConfigPanelFixture, RegionsOfTheClient)
{
  InitialiseAsioThread();
  CreateCurlGlobal(asio_thread->GetEventLoop());
  {
    /* no account: the client makes no request */
    computer.weather.skysight.region = "ALPS";
    auto client = std::make_shared<SkySightClient>(*global_curl,
                                                   Path{cache.c_str()},
                                                   SkySight::ApiSettings{},
                                                   SkySightClient::Hooks{});
    client->GetAPI().OnRegions(boost::json::parse(
      R"([{"id":"EUROPE","name":"Europe"},{"id":"ALPS","name":"Alps"}])"));
    SetSkySightClient(client);

    auto &form = Open();
    EXPECT_EQ(Region(form), "ALPS");
    EXPECT_EQ(static_cast<DataFieldEnum &>(form.GetDataField(2)).Count(), 2u);
    panel->Hide();
    panel->Unprepare();
    panel.reset();

    /* a stored region the catalog does not offer: the client's own */
    computer.weather.skysight.region = "MARS";
    auto &form2 = Open();
    EXPECT_EQ(Region(form2), client->GetAPI().GetRegionId());

    /* the tab with a client; without one it is a notice only */
    RegisterSkySightOverlay();
    const auto *tab = FindDialogTab(WeatherOverlayKind::SKYSIGHT);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->name, "skysight");
    EXPECT_FALSE(tab->has_credentials());
    computer.weather.skysight.email = "a@b.c";
    computer.weather.skysight.password = "x";
    EXPECT_TRUE(tab->has_credentials());
    auto widget = tab->create();
    ASSERT_NE(widget, nullptr);
    const PixelRect rc{0, 0, 600, 400};
    widget->Initialise(ui->GetMainWindow(), rc);
    widget->Prepare(ui->GetMainWindow(), rc);
    widget->Show(rc);
    widget->Hide();
    widget->Unprepare();
    ClearRegistry();

    panel->Hide();
    panel->Unprepare();
    panel.reset();
    SetSkySightClient(nullptr);
    client->Stop();
  }
  DrainCurl();
  DeinitialiseAsioThread();
}

TEST_F(ConfigPanelFixture, TabOptionsAutoUpdateAndCache)
{
  InitialiseAsioThread();
  CreateCurlGlobal(asio_thread->GetEventLoop());
  {
    computer.weather.skysight.auto_update = false;
    TestUtil::WriteFile(std::filesystem::path{cache.c_str()} /
                        "EUROPE-wstar-2026-06-01-1200.v2.tif",
                        std::string(2048, 'x'));
    auto client = std::make_shared<SkySightClient>(*global_curl,
                                                   Path{cache.c_str()},
                                                   SkySight::ApiSettings{},
                                                   SkySightClient::Hooks{});
    SetSkySightClient(client);

    auto widget = CreateSkySightWidget();
    const PixelRect rc{0, 0, 600, 400};
    widget->Initialise(ui->GetMainWindow(), rc);
    widget->Prepare(ui->GetMainWindow(), rc);
    widget->Show(rc);
    auto &options = static_cast<RowFormWidget &>(
      static_cast<TwoWidgets &>(*widget).GetSecond());

    /* the cache row: the folder's size and files */
    EXPECT_NE(options.GetControl(1).GetText().find("in 1 files"), std::string::npos)
      << options.GetControl(1).GetText();

    /* the switch goes to the setting and the profile */
    static_cast<DataFieldBoolean &>(options.GetDataField(0)).ModifyValue(true);
    EXPECT_TRUE(computer.weather.skysight.auto_update);
    bool stored = false;
    EXPECT_TRUE(Profile::GetBool("SkySightAutoUpdate", stored));
    EXPECT_TRUE(stored);
    static_cast<DataFieldBoolean &>(options.GetDataField(0)).ModifyValue(false);
    EXPECT_FALSE(computer.weather.skysight.auto_update);
    EXPECT_TRUE(Profile::GetBool("SkySightAutoUpdate", stored));
    EXPECT_FALSE(stored);

    widget->Hide();
    widget->Unprepare();
    widget.reset();
    SetSkySightClient(nullptr);
    client->Stop();
  }
  DrainCurl();
  DeinitialiseAsioThread();
}
