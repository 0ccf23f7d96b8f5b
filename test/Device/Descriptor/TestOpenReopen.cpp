#include "SlotTestUtil.hpp"
#include "../Port/PortTestUtil.hpp"
#include "DeviceDriver/Peer/Pty.hpp"
#include "Device/Descriptor/DeviceHooks.hpp"
#include "Device/Descriptor/PortServices.hpp"
#include "Device/Port/PortState.hpp"
#include "TestUtil/TempDir.hpp"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>

using namespace SlotTest;

namespace {

class OpenReopenTest : public SlotTestBase {
protected:
  DeviceDescriptor device{0, blackboard, nullptr, ports, nullptr, Clock()};

  unsigned restart_events = 0;
  decltype(queue_glide_computer_event)::Scoped events{
    queue_glide_computer_event, [this](unsigned event){
      if (event == GCE_COMMPORT_RESTART)
        ++restart_events;
    }};

  void TearDown() override {
    device.Close();
    SlotTestBase::TearDown();
  }

  /** One tick of the program's timer: reopen check, then link watch. */
  void Tick() {
    device.AutoReopen(env);
    WaitForOpen(device);
    device.OnSysTicker();
  }

  std::size_t Attempts() const {
    return ports.GetOpened().size();
  }
};

} // namespace

TEST_F(OpenReopenTest, RetriesThirtyThenSixtySecondsApartWithQuietSummaries)
{
  LogCapture log;
  ports.fail_with = "No such device";

  device.SetConfig(MakeConfig(FAKE));
  device.Open(env);
  WaitForOpen(device);
  EXPECT_EQ(device.GetFailures(), 1u);
  EXPECT_EQ(device.GetErrorMessage(), "No such device");
  EXPECT_EQ(device.GetPortStatus(), PortStatus::Failed);
  EXPECT_EQ(env.Get(), std::vector<std::string>{
      "error Unable to open port: /dev/ttyFAKE0 (No such device)"});

  /* 30 s apart for the first retries */
  Advance(29s);
  Tick();
  EXPECT_EQ(Attempts(), 1u);
  Advance(1s);
  Tick();
  EXPECT_EQ(Attempts(), 2u);
  Advance(30s);
  Tick();
  EXPECT_EQ(Attempts(), 3u);
  EXPECT_EQ(device.GetFailures(), 3u);
  EXPECT_EQ(log.Count("Reconnecting to device: /dev/ttyFAKE0"), 2u);
  EXPECT_EQ(restart_events, 2u);

  /* from the third failure on, a minute apart, in quiet mode */
  Advance(30s);
  Tick();
  EXPECT_EQ(Attempts(), 3u);
  Advance(30s);
  Tick();
  EXPECT_EQ(Attempts(), 4u);
  EXPECT_EQ(log.Count("Device /dev/ttyFAKE0 failed 3 times in a row (No such device); "
                      "retrying once a minute and logging a summary once an hour"), 1u);

  /* an hour of quiet retries: one summary, no other lines */
  const auto before = log.Lines().size();
  for (unsigned i = 0; i < 60; ++i) {
    Advance(60s);
    Tick();
  }
  EXPECT_EQ(Attempts(), 64u);
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), before + 1);
  EXPECT_EQ(lines.back(),
            "Device /dev/ttyFAKE0 still unavailable: 61 attempts in the last hour (No such device)");
  EXPECT_EQ(log.Count("Reconnecting to device"), 2u);
  EXPECT_EQ(log.Count("Opening device"), 3u) << "quiet attempts are not logged";

  /* the device is back: logged once */
  ports.fail_with.clear();
  Advance(60s);
  Tick();
  EXPECT_EQ(device.GetPortStatus(), PortStatus::Ready);
  EXPECT_EQ(device.GetFailures(), 0u);
  EXPECT_EQ(log.Count("Device /dev/ttyFAKE0 is available again after 1 attempts in quiet retry mode"), 1u);

  /* an open port is not reopened, however long */
  Advance(10min);
  Tick();
  Tick();
  EXPECT_EQ(Attempts(), 65u);
  EXPECT_EQ(log.Count("is available again"), 1u);
}

TEST_F(OpenReopenTest, SlotsThatNeverOpen)
{
  const struct {
    const char *name;
    PortType type;
    bool simulator;
  } cases[] = {
    {"built-in sensors", PortType::BuiltInSensors, false},
    {"simulator mode", PortType::Serial, true},
    {"disabled", PortType::Disabled, false},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    decltype(is_simulator_mode)::Scoped simulator{
      is_simulator_mode, [&c]{ return c.simulator; }};

    DeviceConfig config = MakeConfig(FAKE);
    config.port_type = c.type;
    device.SetConfig(config);

    device.Open(env);
    for (unsigned i = 0; i < 5; ++i) {
      Advance(60s);
      device.AutoReopen(env);
      DispatchPending();
    }

    EXPECT_EQ(Attempts(), 0u);
    EXPECT_EQ(device.GetFailures(), 0u);
    EXPECT_FALSE(device.IsOccupied());
  }
}

/* A port that is not on this system (a new profile's default slot) is
   not opened and shows no error; it opens once it is plugged in. */
TEST_F(OpenReopenTest, AbsentPortStaysClosedWithoutErrorUntilItAppears)
{
  LogCapture log;
  ports.present = false;
  device.SetConfig(MakeConfig(FAKE));
  device.Open(env);
  for (unsigned i = 0; i < 4; ++i) {
    Advance(60s);
    Tick();
  }
  EXPECT_EQ(Attempts(), 0u);
  EXPECT_EQ(device.GetFailures(), 0u);
  EXPECT_TRUE(device.GetErrorMessage().empty());
  EXPECT_TRUE(env.Get().empty()) << "no message for the pilot";
  EXPECT_EQ(log.Count("the port is not on this system"), 1u);
  EXPECT_EQ(log.Count("Reconnecting to device"), 0u);

  ports.present = true;
  Advance(60s);
  Tick();
  EXPECT_EQ(Attempts(), 1u);
  EXPECT_EQ(device.GetPortStatus(), PortStatus::Ready);
}

TEST_F(OpenReopenTest, OpenCreatesTheDriverAndEnablesNMEA)
{
  device.SetConfig(MakeConfig(FAKE));
  device.Open(env);
  EXPECT_EQ(device.GetPortStatus(), PortStatus::Connecting);
  WaitForOpen(device);

  EXPECT_EQ(device.GetPortStatus(), PortStatus::Ready);
  EXPECT_EQ(world.alive, 1);
  EXPECT_EQ(world.GetCalls(), std::vector<std::string>{"Fake:EnableNMEA"});
  EXPECT_TRUE(ports.Last().IsRunning()) << "the receive thread runs";

  device.Close();
  EXPECT_EQ(world.alive, 0);
  EXPECT_EQ(ports.alive, 0);
  EXPECT_EQ(device.GetPortStatus(), PortStatus::Failed);
}

TEST_F(OpenReopenTest, PendingReopenReportsConnectingAndWaitsForAFreeSlot)
{
  device.SetConfig(MakeConfig(FAKE));
  device.Open(env);
  WaitForOpen(device);

  device.ReopenAfterDelay();
  EXPECT_EQ(ports.alive, 0);
  EXPECT_EQ(device.GetPortStatus(), PortStatus::Connecting)
    << "a pending reopen is shown as connecting although there is no port";

  Advance(4s);
  DispatchPending();
  EXPECT_EQ(Attempts(), 1u);

  Advance(1s);
  DispatchPending();
  WaitForOpen(device);
  EXPECT_EQ(Attempts(), 2u);
  EXPECT_EQ(device.GetPortStatus(), PortStatus::Ready);

  /* a caller that keeps the slot borrowed: the timer waits for it */
  ASSERT_TRUE(device.Reserve());
  device.ReopenAfterDelayBorrowed();
  EXPECT_TRUE(device.IsBorrowed());
  Advance(5s);
  DispatchPending();
  EXPECT_EQ(Attempts(), 2u);

  device.Release();
  Advance(5s);
  DispatchPending();
  WaitForOpen(device);
  EXPECT_EQ(Attempts(), 3u);
  EXPECT_EQ(device.GetPortStatus(), PortStatus::Ready);
}

TEST_F(OpenReopenTest, SilentDeviceGetsOneLinkTimeout)
{
  device.SetConfig(MakeConfig(FAKE));
  device.Open(env);
  WaitForOpen(device);
  world.ClearCalls();

  ports.Last().Receive(Sentence("GPGGA,120000,4700.000,N,00800.000,E,1,08,1.0,500.0,M,48.0,M,,"));
  ASSERT_TRUE(device.IsAlive());

  for (unsigned i = 0; i < 4; ++i)
    device.OnSysTicker();
  EXPECT_EQ(world.Count("Fake:OnSysTicker"), 2u) << "every second tick";

  /* silence: the record's alive stamp expires */
  {
    auto slot = blackboard.LockSlot(0);
    slot->ExpireWallClock(slot->clock + 60);
  }
  ASSERT_FALSE(device.IsAlive());

  for (unsigned i = 0; i < 5; ++i)
    device.OnSysTicker();

  EXPECT_EQ(world.Count("Fake:LinkTimeout"), 1u);
  EXPECT_EQ(world.Count("Fake:EnableNMEA"), 1u);
  EXPECT_EQ(world.Count("Fake:OnSysTicker"), 2u);
  EXPECT_EQ(device.GetPortStatus(), PortStatus::Ready) << "a silent port stays open";
}

TEST_F(OpenReopenTest, FailedPortIsClosedAtTheNextTick)
{
  device.SetConfig(MakeConfig(FAKE));
  device.Open(env);
  WaitForOpen(device);

  /* the port's thread reports; the UI thread closes */
  std::thread([this]{ ports.Last().Fail("Device vanished"); }).join();
  EXPECT_EQ(device.GetPortStatus(), PortStatus::Failed);
  EXPECT_EQ(device.GetErrorMessage(), "Device vanished");
  EXPECT_EQ(ports.alive, 1);

  device.OnSysTicker();
  EXPECT_EQ(ports.alive, 0);
  EXPECT_EQ(world.alive, 0);

  Advance(30s);
  Tick();
  EXPECT_EQ(Attempts(), 2u);
  EXPECT_EQ(device.GetPortStatus(), PortStatus::Ready);
}


TEST_F(OpenReopenTest, UnpluggedSerialDeviceIsClosedAndReopened)
{
  LogCapture log;
  PortTest::IoThread io;
  EventLoopPortServices serial_ports{io.GetLoop(), io.GetChannel()};
  DeviceDescriptor serial{1, blackboard, nullptr, serial_ports, nullptr, Clock()};

  /* unplugging removes the link as well, so a reopen cannot reach
     another test's terminal that got the same number */
  TestUtil::TempDir dir{"pty"};
  DevicePeer::Pty pty{(dir.Get() / "ttyZ").string()};
  DeviceConfig config = MakeConfig(GENERIC, pty.GetSlavePath());
  config.baud_rate = 9600;
  serial.SetConfig(config);
  serial.Open(env);
  WaitForOpen(serial);
  ASSERT_EQ(serial.GetPortStatus(), PortStatus::Ready) << serial.GetErrorMessage();

  ASSERT_TRUE(pty.Send(Sentence("GPGGA,120000,4700.000,N,00800.000,E,1,08,1.0,500.0,M,48.0,M,,")));
  ASSERT_TRUE(WaitFor([&]{ return serial.IsAlive(); }));

  pty.Unplug();
  ASSERT_TRUE(WaitFor([&]{ return serial.GetPortStatus() == PortStatus::Failed; }));

  /* the next tick closes the slot: no port, the record reset */
  serial.OnSysTicker();
  EXPECT_FALSE(serial.IsAlive());
  EXPECT_EQ(world.alive, 0);

  /* the reopen looks on schedule: the port is gone from the system, so
     the slot stays closed without a new failure until it is back */
  Advance(29s);
  serial.AutoReopen(env);
  EXPECT_EQ(log.Count("Reconnecting to device"), 0u);
  Advance(1s);
  serial.AutoReopen(env);
  WaitForOpen(serial);
  EXPECT_EQ(log.Count(std::string{"Reconnecting to device: "} + pty.GetSlavePath()), 1u);
  EXPECT_EQ(log.Count("the port is not on this system"), 1u);
  EXPECT_EQ(serial.GetFailures(), 0u) << "no attempt on a missing port";
  EXPECT_FALSE(serial.IsAlive());

  serial.Close();
}
