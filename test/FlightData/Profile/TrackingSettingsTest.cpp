#include "ProfileTestUtil.hpp"
#include "FlightData/Profile/CredentialStore.hpp"
#include "FlightData/Profile/ProfileFile.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "FlightData/Profile/SettingsLoaders.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/TrackingSettings.hpp"

#include <functional>
#include <initializer_list>
#include <utility>

using namespace ProfileTest;

namespace {

TrackingSettings
Load(std::initializer_list<std::pair<const char *, const char *>> entries)
{
  ProfileMap map;
  for (const auto &[key, value] : entries)
    map.Set(key, value);
  ComputerSettings settings;
  Profile::LoadComputerSettings(map, settings);
  return settings.tracking;
}

} // namespace

TEST(TrackingSettings, Defaults)
{
  const TrackingSettings t = Load({});
  EXPECT_FALSE(t.skylines.enabled);
  EXPECT_TRUE(t.skylines.roaming);
  EXPECT_EQ(t.skylines.interval, 5u);
  EXPECT_EQ(t.cloud.enabled, 2);
  EXPECT_TRUE(t.cloud.show_traffic);
  EXPECT_EQ(t.cloud.key, 0u);
  EXPECT_STREQ(t.cloud.host.c_str(), DEFAULT_CLOUD_HOST);
  EXPECT_EQ(t.cloud.port, 5597u);
  EXPECT_TRUE(t.cloud.own_flarm_ids.empty());
  EXPECT_STREQ(t.livetrack24.server.c_str(), LIVETRACK24_SERVERS[0]);
  EXPECT_EQ(t.livetrack24.interval, 60u);
}

/* the keys move to the credential store: one of the test */
class TrackingLoad : public Fixture {};

TEST_F(TrackingLoad, LoadRules)
{
  struct Case {
    const char *key, *value;
    std::function<void(const TrackingSettings &)> check;
  };
  const Case cases[] = {
    {"CloudEnabled", "0", [](const TrackingSettings &t) { EXPECT_EQ(t.cloud.enabled, 0); }},
    {"CloudEnabled", "1", [](const TrackingSettings &t) { EXPECT_EQ(t.cloud.enabled, 1); }},
    {"CloudKey", "3abc", [](const TrackingSettings &t) { EXPECT_EQ(t.cloud.key, 0x3abcu); }},
    {"CloudKey", "xyz", [](const TrackingSettings &t) { EXPECT_EQ(t.cloud.key, 0u); }},
    {"SkyLinesTrackingKey", "ABC", [](const TrackingSettings &t) { EXPECT_EQ(t.skylines.key, 0xabcu); }},
    {"CloudHost", "", [](const TrackingSettings &t) { EXPECT_STREQ(t.cloud.host.c_str(), DEFAULT_CLOUD_HOST); }},
    {"CloudHost", "127.0.0.1", [](const TrackingSettings &t) { EXPECT_STREQ(t.cloud.host.c_str(), "127.0.0.1"); }},
    {"CloudPort", "0", [](const TrackingSettings &t) { EXPECT_EQ(t.cloud.port, 5597u); }},
    {"CloudPort", "70000", [](const TrackingSettings &t) { EXPECT_EQ(t.cloud.port, 5597u); }},
    {"CloudPort", "x", [](const TrackingSettings &t) { EXPECT_EQ(t.cloud.port, 5597u); }},
    {"CloudPort", "6000", [](const TrackingSettings &t) { EXPECT_EQ(t.cloud.port, 6000u); }},
    {"CloudOwnFlarmId", "dd1234,ABC", [](const TrackingSettings &t) {
      EXPECT_EQ(t.cloud.own_flarm_ids.count, 2u);
    }},
    {"LiveTrack24Server", LIVETRACK24_OLD_SERVER, [](const TrackingSettings &t) {
      EXPECT_STREQ(t.livetrack24.server.c_str(), LIVETRACK24_SERVERS[2]);
    }},
    {"TrackingVehicleType", "3", [](const TrackingSettings &t) { EXPECT_EQ(t.livetrack24.vehicle_type, 3); }},
    {"SkyLinesTrackingInterval", "30", [](const TrackingSettings &t) { EXPECT_EQ(t.skylines.interval, 30u); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    c.check(Load({{c.key, c.value}}));
  }
}

TEST(TrackingSettings, OwnFlarmIdList)
{
  /* a lower-case id with blanks, a zero, the same id in upper case, a
     token that is not hexadecimal and one of 16 digits */
  const OwnFlarmIdList list =
    ParseFlarmIdList(" dd1234 ,0,DD1234,xyz,0123456789abcdef");
  ASSERT_EQ(list.count, 1u);
  EXPECT_EQ(list.ids[0], FlarmId(0xdd1234));

  const OwnFlarmIdList nine = ParseFlarmIdList("1,2,3,4,5,6,7,8,9");
  EXPECT_EQ(nine.count, 8u);
  EXPECT_STREQ(FormatFlarmIdList(nine).c_str(), "1,2,3,4,5,6,7,8");
  EXPECT_STREQ(FormatFlarmIdList(ParseFlarmIdList("abc, DD1234")).c_str(),
               "ABC,DD1234");
  EXPECT_TRUE(ParseFlarmIdList("   ").empty());

  /* the 72-byte buffer stops before an id that would not fit */
  const OwnFlarmIdList big = ParseFlarmIdList(
    "ffffffff,fffffffe,fffffffd,fffffffc,fffffffb,fffffffa,fffffff9,fffffff8");
  ASSERT_EQ(big.count, 8u);
  EXPECT_EQ(FormatFlarmIdList(big).size(), 71u);
}

class TrackingPasswordTest : public Fixture {};

TEST_F(TrackingPasswordTest, LiveTrack24PasswordMovesToTheStore)
{
  ProfileMap map;
  map.Set("LiveTrack24Password", "lt24-pass");
  map.SetModified(false);
  ComputerSettings settings;
  Profile::LoadComputerSettings(map, settings);
  EXPECT_STREQ(settings.tracking.livetrack24.password.c_str(), "lt24-pass");
  EXPECT_TRUE(CredentialStore::IsReference(map.GetView("LiveTrack24Password")));
  EXPECT_TRUE(map.IsModified());
  EXPECT_EQ(NewLog().find("lt24-pass"), std::string::npos);
}

/* An old profile with the tracking keys and the LiveTrack24 login in the
   clear: the settings read them, the store takes them over and the saved
   file holds only references, from which the next start reads the same
   settings. */
TEST_F(TrackingPasswordTest, OldProfileSecretsMoveOutOfTheFile)
{
  const struct {
    const char *key, *plain;
  } secrets[] = {
    {"SkyLinesTrackingKey", "ABC123"},
    {"CloudKey", "3a1b2c3d4e5f607"},
    {"LiveTrack24Username", "glider-pilot"},
    {"LiveTrack24Password", "lt24-pass"},
  };

  const fs::path path = data / "old.prf";
  {
    std::string text = "LiveTrack24Enabled=\"1\"\n";
    for (const auto &s : secrets)
      text += std::string{s.key} + "=\"" + s.plain + "\"\n";
    WriteFile(path, text);
  }

  const auto check = [](const TrackingSettings &t) {
    EXPECT_EQ(t.skylines.key, 0xabc123u);
    EXPECT_EQ(t.cloud.key, 0x3a1b2c3d4e5f607u);
    EXPECT_STREQ(t.livetrack24.username.c_str(), "glider-pilot");
    EXPECT_STREQ(t.livetrack24.password.c_str(), "lt24-pass");
    EXPECT_TRUE(t.livetrack24.enabled);
  };

  ProfileMap map;
  Profile::LoadFile(map, Path{path.c_str()});
  ComputerSettings settings;
  Profile::LoadComputerSettings(map, settings);
  check(settings.tracking);
  EXPECT_TRUE(map.IsModified());
  for (const auto &s : secrets) {
    const std::string_view value = map.GetView(s.key);
    EXPECT_TRUE(CredentialStore::IsReference(value)) << s.key;
    EXPECT_EQ(CredentialStore::Lookup(value).value_or(""), s.plain) << s.key;
  }

  Profile::SaveFile(map, Path{path.c_str()});
  const std::string saved = ReadFile(path.c_str());
  for (const auto &s : secrets) {
    EXPECT_NE(saved.find(s.key), std::string::npos) << s.key;
    EXPECT_EQ(saved.find(s.plain), std::string::npos) << s.key;
  }

  ProfileMap again;
  Profile::LoadFile(again, Path{path.c_str()});
  again.SetModified(false);
  ComputerSettings settings2;
  Profile::LoadComputerSettings(again, settings2);
  check(settings2.tracking);
  /* nothing left to move */
  EXPECT_FALSE(again.IsModified());

  const std::string log = NewLog();
  for (const auto &s : secrets)
    EXPECT_EQ(log.find(s.plain), std::string::npos) << s.key;
}
