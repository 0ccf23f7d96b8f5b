#include "Dialogs/Tracking/TrackingConfigPanels.hpp"
#include "FlightData/Profile/CredentialStore.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/DataField/String.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Shell/Components.hpp"
#include "support/UiTestDriver.hpp"
#include "support/ScopedCredentialStore.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

/** What the profile key refers to in the credential store; "-" when it
    holds no reference. */
std::string
Stored(const char *key)
{
  const char *value = Profile::Get(key, "");
  if (!CredentialStore::IsReference(value))
    return "-";
  return CredentialStore::Lookup(value).value_or("?");
}

template<typename Panel>
struct PanelFixture {
  /* the credential store goes to a folder of the test */
  TestUtil::ScopedCredentialStore config_home;
  UiTest::Driver ui;
  DialogSettings dialog_settings{};
  decltype(get_dialog_settings)::Scoped settings_hook{
    get_dialog_settings, [this]() -> const DialogSettings & {
      return dialog_settings;
    }};
  ComputerSettings saved = GetComputerSettings();
  Panel panel{ui.GetLook()};

  PanelFixture() {
    dialog_settings.SetDefaults();
    dialog_settings.expert = true;
    Profile::Clear();
    GetComputerSettings().tracking.SetDefaults();
  }

  ~PanelFixture() {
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

  void SetText(unsigned row, const char *text) {
    static_cast<DataFieldString &>(panel.GetDataField(row)).ModifyValue(text);
  }

  void SetBool(unsigned row, bool value) {
    static_cast<DataFieldBoolean &>(panel.GetDataField(row)).ModifyValue(value);
  }

  bool Save() {
    bool changed = false;
    EXPECT_TRUE(panel.Save(changed));
    return changed;
  }

  std::string Text(unsigned row) {
    const char *s = panel.GetDataField(row).GetAsString();
    return s != nullptr ? s : "";
  }
};

} // namespace

TEST(TrackingPanels, IntervalRowNearestEntry)
{
  EXPECT_EQ(NearestTrackingInterval(7), 5u);
  EXPECT_EQ(NearestTrackingInterval(4), 3u);
  EXPECT_EQ(NearestTrackingInterval(0), 1u);
  EXPECT_EQ(NearestTrackingInterval(100000), 3600u);
  EXPECT_EQ(NearestTrackingInterval(90), 60u);

  PanelFixture<SkyLinesConfigPanel> f;
  GetComputerSettings().tracking.skylines.interval = 7;
  f.Prepare();
  auto &df = static_cast<DataFieldEnum &>(f.panel.GetDataField(SkyLinesConfigPanel::INTERVAL));
  EXPECT_EQ(df.GetValue(), 5u);
  EXPECT_EQ(df.Count(), 20u);
  EXPECT_STREQ(df.GetAsDisplayString(), "5 sec");
  df.SetValue(120);
  EXPECT_STREQ(df.GetAsDisplayString(), "2 min");
}

TEST(TrackingPanels, SkyLinesKeyAsTypedShownUpperCase)
{
  {
    PanelFixture<SkyLinesConfigPanel> f;
    f.Prepare();
    EXPECT_EQ(f.Text(SkyLinesConfigPanel::KEY), "");
    f.SetBool(SkyLinesConfigPanel::ENABLED, true);
    f.SetText(SkyLinesConfigPanel::KEY, "abc");
    EXPECT_TRUE(f.Save());
    EXPECT_EQ(GetComputerSettings().tracking.skylines.key, 0xabcu);
    /* the key is a secret: only its reference is in the profile */
    EXPECT_EQ(Stored("SkyLinesTrackingKey"), "abc");
    EXPECT_EQ(Profile::Get("SkyLinesTrackingEnabled", ""), std::string_view{"1"});
    /* nothing changed: nothing saved */
    EXPECT_FALSE(f.Save());
  }

  {
    PanelFixture<SkyLinesConfigPanel> g;
    GetComputerSettings().tracking.skylines.key = 0xabc;
    g.Prepare();
    EXPECT_EQ(g.Text(SkyLinesConfigPanel::KEY), "ABC");
  }

  EXPECT_EQ(ParseTrackingKey("12zz"), 0x12u);
  EXPECT_EQ(ParseTrackingKey("zz"), 0u);
}

TEST(TrackingPanels, CloudOptInMakesOneKey)
{
  PanelFixture<CloudConfigPanel> f;
  f.Prepare();

  /* untouched, an undecided opt-in stays undecided */
  EXPECT_FALSE(f.Save());
  EXPECT_EQ(GetComputerSettings().tracking.cloud.enabled, 2);

  f.SetBool(CloudConfigPanel::ENABLED, true);
  EXPECT_TRUE(f.Save());
  auto &cloud = GetComputerSettings().tracking.cloud;
  EXPECT_EQ(cloud.enabled, 1);
  const std::uint64_t key = cloud.key;
  EXPECT_EQ(key >> 56, 3u);
  char text[32];
  std::snprintf(text, sizeof(text), "%llx", (unsigned long long)key);
  EXPECT_EQ(Stored("CloudKey"), text);
  EXPECT_EQ(Profile::Get("CloudEnabled", ""), std::string_view{"1"});

  f.SetBool(CloudConfigPanel::ENABLED, false);
  EXPECT_TRUE(f.Save());
  EXPECT_EQ(cloud.enabled, 0);
  f.SetBool(CloudConfigPanel::ENABLED, true);
  EXPECT_TRUE(f.Save());
  EXPECT_EQ(cloud.key, key);
}

TEST(TrackingPanels, CloudOwnIdsHostAndPort)
{
  PanelFixture<CloudConfigPanel> f;
  GetComputerSettings().tracking.cloud.enabled = 1;
  GetComputerSettings().tracking.cloud.own_flarm_ids = ParseFlarmIdList("DD1234");
  f.Prepare();
  EXPECT_EQ(f.Text(CloudConfigPanel::OWN_FLARM_IDS), "DD1234");
  auto &cloud = GetComputerSettings().tracking.cloud;

  /* text without any id leaves the list */
  f.SetText(CloudConfigPanel::OWN_FLARM_IDS, "xyz");
  EXPECT_FALSE(f.Save());
  EXPECT_EQ(cloud.own_flarm_ids.count, 1u);

  f.SetText(CloudConfigPanel::OWN_FLARM_IDS, " abc , dd1234");
  EXPECT_TRUE(f.Save());
  EXPECT_EQ(Profile::Get("CloudOwnFlarmId", ""), std::string_view{"ABC,DD1234"});

  /* blanks clear it */
  f.SetText(CloudConfigPanel::OWN_FLARM_IDS, "   ");
  EXPECT_TRUE(f.Save());
  EXPECT_TRUE(cloud.own_flarm_ids.empty());
  EXPECT_TRUE(Profile::Exists("CloudOwnFlarmId"));
  EXPECT_EQ(Profile::Get("CloudOwnFlarmId", "-"), std::string_view{""});

  /* an empty host: the default for the setting, "" in the profile */
  f.SetText(CloudConfigPanel::HOST, "");
  EXPECT_TRUE(f.Save());
  EXPECT_STREQ(cloud.host.c_str(), DEFAULT_CLOUD_HOST);
  EXPECT_EQ(Profile::Get("CloudHost", "-"), std::string_view{""});
}

TEST(TrackingPanels, LiveTrack24LoginNotInTheProfile)
{
  PanelFixture<LiveTrack24ConfigPanel> f;
  f.Prepare();
  f.SetBool(LiveTrack24ConfigPanel::ENABLED, true);
  f.SetText(LiveTrack24ConfigPanel::USERNAME, "pilot");
  f.SetText(LiveTrack24ConfigPanel::PASSWORD, "lt24-secret");
  EXPECT_TRUE(f.Save());
  const auto &l = GetComputerSettings().tracking.livetrack24;
  EXPECT_STREQ(l.password.c_str(), "lt24-secret");
  EXPECT_STREQ(l.username.c_str(), "pilot");
  EXPECT_EQ(Stored("LiveTrack24Password"), "lt24-secret");
  EXPECT_EQ(Stored("LiveTrack24Username"), "pilot");

  /* the page says that the login goes over plain http */
  EXPECT_EQ(f.panel.GetControl(LiveTrack24ConfigPanel::PLAIN_HTTP_NOTICE).GetText(),
            "http login not encrypted");

  /* the server list: the configured entry is selected */
  auto &servers = static_cast<DataFieldEnum &>(f.panel.GetDataField(LiveTrack24ConfigPanel::SERVER));
  EXPECT_STREQ(servers.GetAsString(), LIVETRACK24_SERVERS[0]);
  servers.SetValue(1);
  EXPECT_TRUE(f.Save());
  EXPECT_STREQ(l.server.c_str(), LIVETRACK24_SERVERS[1]);
  EXPECT_EQ(Profile::Get("LiveTrack24Server", ""), std::string_view{LIVETRACK24_SERVERS[1]});
}
