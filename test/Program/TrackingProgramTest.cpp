// Live tracking in the running program: the cloud client sends the fed
// fixes to a UDP server of the test, and the traffic it answers appears
// in the merged traffic list and the traffic dialog.

#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "NetClient/ConnectionState.hpp"
#include "Foundation/OS/Net/SocketAddress.hpp"
#include "Foundation/OS/Net/SocketDescriptor.hpp"
#include "NetTracking/SkyLines/SkyLinesProtocol.hpp"
#include "NetTracking/TrackingGlue.hpp"
#include "Device/FLARM/FlarmDetails.hpp"
#include "Dialogs/Traffic/TrafficTexts.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "Dialogs/Config/ConfigurationDialog.hpp"
#include "Dialogs/Tracking/TrackingConfigPanels.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/DataField/String.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Scroll/VScrollWidget.hpp"
#include "Forms/Widget/ArrowPagerWidget.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Profile/CredentialStore.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/Components.hpp"
#include "Shell/OnlineServiceGlue.hpp"
#include "NetTracking/TrackingTestUtil.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>

using namespace std::chrono_literals;

namespace {

using E2E::TopCaption;
using E2E::TopDialog;

using TrackingTest::Get16;
using TrackingTest::Get32;
using TrackingTest::HasValidCRC;
using TrackingTest::Put16;
using TrackingTest::Put32;
using TrackingTest::Seal;
using TrackingTest::UdpPeer;

std::vector<std::byte>
Packet(unsigned type, std::size_t size)
{
  return TrackingTest::MakeServerPacket(SkyLinesTracking::Type(type), size);
}

std::vector<std::byte>
TrafficResponse(std::uint32_t pilot, double lat, double lon, int altitude)
{
  auto p = Packet(5, 48);
  p[19] = std::byte{1};
  Put32(p.data() + 24, pilot);
  const auto location =
    SkyLinesTracking::PackGeoPoint(GeoPoint::FromDegrees(lon, lat));
  std::memcpy(p.data() + 32, location.data(), 8);
  Put16(p.data() + 40, unsigned(altitude));
  Put16(p.data() + 42, 0x4000);
  Seal(p);
  return p;
}

std::vector<std::byte>
UserNameResponse(std::uint32_t pilot, std::string_view name)
{
  auto p = Packet(7, 40 + name.size());
  Put32(p.data() + 16, pilot);
  p[28] = std::byte(name.size());
  std::memcpy(p.data() + 40, name.data(), name.size());
  Seal(p);
  return p;
}

/** A glider at 30 m/s heading east, one fix per 2 s of fix time. */
class Feeder {
  E2E::Program &program;
  std::atomic_bool stop{false};
  std::mutex mutex;
  double latitude = 48.27, longitude = 14.30;
  std::thread thread;

public:
  explicit Feeder(E2E::Program &_program)
    :program(_program), thread([this]{ Run(); }) {}

  ~Feeder() {
    Stop();
  }

  void Stop() {
    stop = true;
    if (thread.joinable())
      thread.join();
  }

  std::pair<double, double> Position() {
    const std::lock_guard lock{mutex};
    return {latitude, longitude};
  }

private:
  void Run() {
    unsigned time = 11 * 3600;
    E2E::IgcFix previous{time, latitude, longitude, 1500, 1500, true};
    unsigned n = 0;
    while (!stop) {
      time += 2;
      E2E::IgcFix fix;
      {
        const std::lock_guard lock{mutex};
        /* standing at first, then 60 m per fix */
        if (++n > 10)
          longitude += 0.0008;
        fix = {time, latitude, longitude, 1500, 1500, true};
      }
      for (const auto &s : E2E::FixSentences(fix, &previous, "180526"))
        program.SendNMEA(s);
      previous = fix;
      std::this_thread::sleep_for(100ms);
    }
  }
};

} // namespace

/* "CloudEnabled" with "CloudHost"/"CloudPort" naming the test's UDP
   server: the server receives sealed FIX packets with the fed position;
   the traffic and the user name it answers appear in the merged traffic
   (source "Cloud") and in the traffic list under that name; after
   quitting nothing more arrives. */
TEST(ProgramTracking, CloudFixesAndTraffic)
{
  const decltype(Net::query_internet_connection)::Scoped online{
    Net::query_internet_connection, []{ return true; }};
  Net::ResetInternetConnectionState();

  UdpPeer peer;
  E2E::Program program;
  program.ProfileUtc();
  program.Profile("CloudEnabled", "1");
  program.Profile("CloudKey", "3a1b2c3d4e5f607");
  program.Profile("CloudHost", "127.0.0.1");
  program.Profile("CloudPort", std::to_string(peer.GetPort()));
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  Feeder feeder{program};

  /* a FIX with the fed position (it is sent only while flying) */
  std::optional<std::vector<std::byte>> fix;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!fix && std::chrono::steady_clock::now() < deadline) {
    auto p = peer.Receive(1000ms);
    if (p && p->size() == 48 && Get16(*p, 6) == 3)
      fix = std::move(p);
  }
  ASSERT_TRUE(fix) << program.Log();
  EXPECT_TRUE(HasValidCRC(*fix));
  EXPECT_EQ(Get32(*fix, 8), 0x03a1b2c3u);
  EXPECT_EQ(Get32(*fix, 12), 0xd4e5f607u);
  const std::uint32_t flags = Get32(*fix, 16);
  EXPECT_EQ(flags & 0x11, 0x11u) << std::hex << flags;
  const auto [lat, lon] = feeder.Position();
  EXPECT_NEAR(std::int32_t(Get32(*fix, 24)) / 1e6, lat, 0.001);
  EXPECT_NEAR(std::int32_t(Get32(*fix, 28)) / 1e6, lon, 0.01);
  EXPECT_EQ(std::int16_t(Get16(*fix, 42)), 1500);

  /* OGN traffic from the cloud (a negative id): the glue asks the cloud
     for its name */
  constexpr std::uint32_t ogn = 0xffffff00;
  peer.SendToLastSender(TrafficResponse(ogn, lat - 0.01, lon, 1400));
  bool asked = false;
  for (unsigned i = 0; i < 100 && !asked; ++i) {
    auto p = peer.Receive(200ms);
    asked = p && Get16(*p, 6) == 6 && Get32(*p, 16) == ogn && HasValidCRC(*p);
  }
  EXPECT_TRUE(asked);

  /* a cloud pilot and the name the server tells */
  constexpr std::uint32_t pilot = 4711;
  peer.SendToLastSender(UserNameResponse(pilot, "Anna Berg"));
  peer.SendToLastSender(TrafficResponse(pilot, lat + 0.01, lon, 1600));

  const FlarmId id(pilot);
  FlarmTraffic merged{};
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    /* the server repeats its report */
    const auto [la, lo] = feeder.Position();
    peer.SendToLastSender(TrafficResponse(pilot, la + 0.01, lo, 1600));
    bool found = false;
    program.OnUI([&]{
      const FlarmTraffic *t = GetUIBlackboard().Basic().flarm.traffic.FindTraffic(id);
      if (t != nullptr) {
        merged = *t;
        found = std::strcmp(t->name.c_str(), "Anna Berg") == 0;
      }
    });
    std::this_thread::sleep_for(200ms);
    return found;
  }, 30s)) << program.Log();
  EXPECT_EQ(merged.source, 9);
  EXPECT_STREQ(GetTrafficSourceName(merged.source), "Cloud");
  EXPECT_TRUE(merged.location_available);
  EXPECT_NEAR(merged.relative_north, 1112, 20);
  EXPECT_EQ(merged.relative_altitude, 100);

  std::uint32_t looked_up = 0;
  program.OnUI([&]{
    if (auto *glue = GetTrackingGlue())
      looked_up = glue->GetPilotId(id);
  });
  EXPECT_EQ(looked_up, pilot);

  /* the traffic list shows it under the user name */
  program.Post([]{ InputEvents::FindEventHandler("FlarmDetails")(""); });
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program) == "Traffic"; }, 10s))
    << TopCaption(program);
  std::string title;
  unsigned rows = 0;
  program.OnUI([&]{
    auto &two = static_cast<TwoWidgets &>(TopDialog()->GetWidget());
    rows = static_cast<ListWidget &>(two.GetSecond()).GetList().GetLength();
    title = FormatTrafficTitle(id, FlarmDetails::LookupRecord(id),
                               GetUIBlackboard().Basic().flarm.traffic.FindTraffic(id));
  });
  EXPECT_GE(rows, 2u);
  EXPECT_EQ(title, "Anna Berg - 1267");
  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); }, 10s));

  feeder.Stop();
  EXPECT_EQ(program.Stop(), 0);

  /* after quitting: what was on its way, then nothing */
  while (peer.Receive(300ms)) {}
  EXPECT_FALSE(peer.Receive(2000ms));

  /* the key given in the clear went to the credential store and out of
     the saved profile */
  const auto profile = E2E::ReadProfile(program.DataPath() + "/profiles/default.prf");
  ASSERT_TRUE(profile.contains("CloudKey"));
  EXPECT_TRUE(CredentialStore::IsReference(profile.at("CloudKey")));
  EXPECT_EQ(CredentialStore::Lookup(profile.at("CloudKey")).value_or(""),
            "3a1b2c3d4e5f607");

  Net::ResetInternetConnectionState();
}

/* The "Zeplor Cloud" page of the running program: switching the cloud
   on makes a random key (top byte 0x03), stores it and applies the
   settings at once, so that the cloud client opens to the configured
   server before the next timer tick; the own-id row stores the list. */
TEST(ProgramTracking, CloudPageOptInAppliesAtOnce)
{
  const decltype(Net::query_internet_connection)::Scoped online{
    Net::query_internet_connection, []{ return true; }};
  Net::ResetInternetConnectionState();

  UdpPeer peer;
  E2E::Program program;
  program.ProfileUtc();
  program.Profile("CloudEnabled", "0");
  program.Profile("CloudHost", "127.0.0.1");
  program.Profile("CloudPort", std::to_string(peer.GetPort()));
  ASSERT_TRUE(program.Start()) << program.Log();

  const auto cloud_busy = [&]{
    bool busy = false;
    program.OnUI([&]{
      if (auto *glue = GetTrackingGlue())
        busy = glue->GetSkyLinesGlue().GetCloudClient().IsBusy();
    });
    return busy;
  };
  EXPECT_FALSE(cloud_busy());

  program.Post([] { InputEvents::FindEventHandler("Setup")("System"); });
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program) == "Configuration"; }))
    << program.Log();
  program.Post([] { OpenConfigurationPage(CreateCloudConfigPanel); });
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return TopCaption(program) == "Services > Zeplor Cloud";
  })) << TopCaption(program);

  bool saved = false;
  std::uint64_t key = 0;
  bool busy_at_once = false;
  program.OnUI([&]{
    auto &pager = static_cast<ArrowPagerWidget &>(TopDialog()->GetWidget());
    auto &scroll = static_cast<VScrollWidget &>(pager.GetCurrentWidget());
    auto &page = dynamic_cast<CloudConfigPanel &>(scroll.GetWidget());
    static_cast<DataFieldBoolean &>(page.GetDataField(CloudConfigPanel::ENABLED))
      .ModifyValue(true);
    static_cast<DataFieldString &>(page.GetDataField(CloudConfigPanel::OWN_FLARM_IDS))
      .ModifyValue(" dd1234 ,0,DD1234,xyz,0123456789abcdef");
    bool changed = false;
    saved = page.Save(changed) && changed;
    key = GetComputerSettings().tracking.cloud.key;
    /* applied by the save itself, before any timer tick */
    if (auto *glue = GetTrackingGlue())
      busy_at_once = glue->GetSkyLinesGlue().GetCloudClient().IsBusy();
  });
  EXPECT_TRUE(saved);
  EXPECT_EQ(key >> 56, 3u);
  EXPECT_TRUE(busy_at_once);

  /* back to the menu, then out */
  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program) == "Configuration"; }, 10s))
    << TopCaption(program);
  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); }, 10s))
    << TopCaption(program);

  EXPECT_EQ(program.Stop(), 0);
  const auto profile = E2E::ReadProfile(program.DataPath() + "/profiles/default.prf");
  ASSERT_TRUE(profile.contains("CloudEnabled"));
  EXPECT_EQ(profile.at("CloudEnabled"), "1");
  ASSERT_TRUE(profile.contains("CloudKey"));
  char text[32];
  std::snprintf(text, sizeof(text), "%llx", (unsigned long long)key);
  /* a secret: the profile holds only its reference */
  EXPECT_TRUE(CredentialStore::IsReference(profile.at("CloudKey")));
  EXPECT_EQ(CredentialStore::Lookup(profile.at("CloudKey")).value_or(""), text);
  ASSERT_TRUE(profile.contains("CloudOwnFlarmId"));
  EXPECT_EQ(profile.at("CloudOwnFlarmId"), "DD1234");

  Net::ResetInternetConnectionState();
}
