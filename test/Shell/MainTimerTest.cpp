#include "Device/Descriptor/SlotTestUtil.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Shell/MainTimer.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct FakeSetter final : SystemClockSetter {
  bool right = true;
  unsigned sets = 0;
  BrokenDateTime last{};

  bool MaySetClock() noexcept override { return right; }
  bool SetClock(const BrokenDateTime &utc) noexcept override {
    ++sets;
    last = utc;
    return true;
  }
};

NMEAInfo
ConnectedFix(bool with_date)
{
  NMEAInfo basic;
  basic.Reset();
  const double now = 100;
  basic.alive.Update(now);
  basic.gps.real = true;
  basic.location_available.Update(now);
  if (with_date) {
    basic.time_available.Update(now);
    basic.date_time_utc = BrokenDateTime(2026, 7, 4, 12, 30, 15);
  }
  return basic;
}

struct FakePower final : PowerSource {
  PowerInfo info{PowerInfo::Source::BATTERY, 9};
  PowerInfo Read() noexcept override { return info; }
};

} // namespace

TEST(MainTimer, SystemClockOncePerConnection)
{
  MainTimerState state;
  FakeSetter setter;

  /* a fix without a date never sets the clock */
  state.UpdateSystemClock(ConnectedFix(false), true, false, setter);
  EXPECT_EQ(setter.sets, 0u);

  /* not in the simulator, not without the setting */
  state.UpdateSystemClock(ConnectedFix(true), true, true, setter);
  state.UpdateSystemClock(ConnectedFix(true), false, false, setter);
  EXPECT_EQ(setter.sets, 0u);

  /* not without the right, and nothing tried */
  setter.right = false;
  state.UpdateSystemClock(ConnectedFix(true), true, false, setter);
  EXPECT_EQ(setter.sets, 0u);
  setter.right = true;

  state.UpdateSystemClock(ConnectedFix(true), true, false, setter);
  state.UpdateSystemClock(ConnectedFix(true), true, false, setter);
  EXPECT_EQ(setter.sets, 1u);
  EXPECT_EQ(setter.last.year, 2026);
  EXPECT_EQ(setter.last.second, 15);

  /* a new connection sets it again */
  NMEAInfo lost;
  lost.Reset();
  state.UpdateSystemClock(lost, true, false, setter);
  state.UpdateSystemClock(ConnectedFix(true), true, false, setter);
  EXPECT_EQ(setter.sets, 2u);
}

TEST(MainTimer, GpsWaitEvents)
{
  std::vector<std::string> events;
  Hook<void(const char *)>::Scoped hook{queue_gce_event,
    [&](const char *e) { events.emplace_back(e); }};

  MainTimerState state;
  for (int i = 0; i < 5; ++i)
    state.UpdateGpsWait(false, false);
  EXPECT_EQ(events, std::vector<std::string>{"GPS_CONNECTION_WAIT"});

  events.clear();
  state.UpdateGpsWait(true, false);   /* connected, no fix */
  state.UpdateGpsWait(true, false);
  state.UpdateGpsWait(true, true);
  state.UpdateGpsWait(true, false);   /* fix lost */
  EXPECT_EQ(events, (std::vector<std::string>{"GPS_FIX_WAIT", "GPS_FIX_WAIT"}));

  events.clear();
  state.UpdateGpsWait(false, false);
  state.UpdateGpsWait(false, false);
  EXPECT_EQ(events, std::vector<std::string>{"GPS_CONNECTION_WAIT"});
}

TEST(MainTimer, BatteryLowEvery300s)
{
  unsigned shown = 0;
  Hook<void(const char *, const char *)>::Scoped hook{add_status_message,
    [&](const char *text, const char *) {
      EXPECT_STREQ(text, "Battery low");
      ++shown;
    }};

  using namespace std::chrono;
  FakePower power;
  steady_clock::time_point last{};
  const steady_clock::time_point t0{hours{1}};

  CheckBattery(last, power, t0);
  EXPECT_EQ(shown, 1u);
  CheckBattery(last, power, t0 + seconds{299});
  EXPECT_EQ(shown, 1u);
  CheckBattery(last, power, t0 + seconds{300});
  EXPECT_EQ(shown, 2u);

  /* 10 % resets; a new drop shows it at once */
  power.info.percent = 10;
  CheckBattery(last, power, t0 + seconds{301});
  power.info.percent = 9;
  CheckBattery(last, power, t0 + seconds{302});
  EXPECT_EQ(shown, 3u);

  /* on mains or undetermined: nothing */
  power.info = {PowerInfo::Source::MAINS, 5};
  CheckBattery(last, power, t0 + seconds{1000});
  power.info = {PowerInfo::Source::BATTERY, 255};
  CheckBattery(last, power, t0 + seconds{2000});
  EXPECT_EQ(shown, 3u);
}

TEST(MainTimer, AutoBugs)
{
  MainTimerState state;
  double bugs = 1;
  /* four hours of flight, ticking every 500 ms */
  for (double t = 0; t <= 4 * 3600; t += 0.5)
    if (const auto b = state.UpdateAutoBugs(true, t, true, bugs))
      bugs = *b;
  EXPECT_NEAR(bugs, 0.96, 1e-9);

  /* never below 0.7 */
  bugs = 0.705;
  for (double t = 4 * 3600; t <= 40 * 3600; t += 60)
    if (const auto b = state.UpdateAutoBugs(true, t, true, bugs))
      bugs = *b;
  EXPECT_DOUBLE_EQ(bugs, 0.7);

  /* with "AutoBugs" off the hour counts from the last off tick */
  MainTimerState off;
  EXPECT_FALSE(off.UpdateAutoBugs(true, 7200, false, 1));
  EXPECT_FALSE(off.UpdateAutoBugs(true, 7300, true, 1));
  EXPECT_TRUE(off.UpdateAutoBugs(true, 10800, true, 1));
  /* on the ground nothing happens */
  EXPECT_FALSE(off.UpdateAutoBugs(false, 99999, true, 1));
}

namespace {

/* the fly-mode tick's device watch over a real device manager on fake
   ports, with the test's clock */
class DeviceWatchTest : public SlotTest::SlotTestBase {
protected:
  MultipleDevices devices{blackboard, nullptr, ports, Clock()};
  MainTimerState state;

  void TearDown() override {
    devices.Close();
    SlotTest::SlotTestBase::TearDown();
  }

  static DeviceConfig TcpClient() {
    DeviceConfig c = SlotTest::MakeConfig(SlotTest::FAKE);
    c.port_type = PortType::TcpClient;
    c.ip_address = "127.0.0.1";
    c.tcp_port = 4353;
    return c;
  }

  void Tick(bool registered) {
    NMEAInfo basic;
    basic.Reset();
    WatchDevices(&devices, registered, basic, state, env);
    WaitForOpen(devices[0]);
  }
};

} // namespace

/* a TCP client that cannot connect is retried 30 s later, whether the
   start-up opened it or the device editor set it up afterwards */
TEST_F(DeviceWatchTest, FailedSlotIsRetriedHoweverItWasOpened)
{
  for (const bool from_editor : {false, true}) {
    SCOPED_TRACE(from_editor ? "device editor" : "start-up");
    SlotTest::LogCapture log;
    const std::size_t before = ports.GetOpened().size();
    ports.fail_with = "Connection refused";

    DeviceConfigArray configs{};
    if (!from_editor)
      configs[0] = TcpClient();
    devices.Configure(configs);
    const bool registered = devices.HasAvailable();
    EXPECT_EQ(registered, !from_editor);
    if (from_editor) {
      /* what the editor's OK does */
      devices[0].SetConfig(TcpClient());
      devices[0].Reopen(env);
    } else {
      devices.Open(env);
    }
    WaitForOpen(devices[0]);
    EXPECT_EQ(ports.GetOpened().size(), before + 1);

    Advance(29s);
    Tick(registered);
    EXPECT_EQ(ports.GetOpened().size(), before + 1);
    Advance(1s);
    Tick(registered);
    EXPECT_EQ(ports.GetOpened().size(), before + 2);
    EXPECT_EQ(log.Count("Reconnecting to device: TCP client 127.0.0.1:4353"), 1u)
      << ::testing::PrintToString(log.Lines());

    /* the peer is up: connected at the next retry */
    ports.fail_with.clear();
    Advance(30s);
    Tick(registered);
    EXPECT_EQ(devices[0].GetPortStatus(), PortStatus::Ready);

    devices.Close();
  }
}

/* with nothing configured the tick neither opens nor raises GPS waits */
TEST_F(DeviceWatchTest, NothingConfiguredIsNotWatched)
{
  std::vector<std::string> events;
  Hook<void(const char *)>::Scoped hook{queue_gce_event,
    [&](const char *e) { events.emplace_back(e); }};
  devices.Configure(DeviceConfigArray{});
  Advance(60s);
  Tick(false);
  EXPECT_TRUE(ports.GetOpened().empty());
  EXPECT_TRUE(events.empty());
  Tick(true);
  EXPECT_EQ(events, std::vector<std::string>{"GPS_CONNECTION_WAIT"});
}
