#include "SlotTestUtil.hpp"
#include "Device/Descriptor/DeviceBorrowGuard.hpp"
#include "Foundation/Geo/AtmosphericPressure.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "TaskGlide/GlidePolar.hpp"

#include <thread>

using namespace SlotTest;

namespace {

class SendTest : public SlotTestBase {
protected:
  NullOperationEnvironment null_env;
  DeviceDescriptor device{0, blackboard, nullptr, ports, nullptr, Clock()};

  void TearDown() override {
    device.Close();
    SlotTestBase::TearDown();
  }

  void Start(DeviceConfig config = MakeConfig(FAKE)) {
    device.SetConfig(config);
    device.Open(env);
    WaitForOpen(device);
    ASSERT_EQ(device.GetPortStatus(), PortStatus::Ready);
    world.ClearCalls();
  }
};

} // namespace

TEST_F(SendTest, OnlyChangedValuesAreSent)
{
  Start();

  EXPECT_TRUE(device.PutMacCready(1.5, null_env));
  EXPECT_TRUE(device.PutMacCready(1.5, null_env));
  EXPECT_TRUE(device.PutMacCready(1.54, null_env)) << "within the tolerance";
  EXPECT_TRUE(device.PutMacCready(1.56, null_env));

  EXPECT_EQ(world.GetCalls(), (std::vector<std::string>{
        "Fake:PutMacCready 1.5", "Fake:EnableNMEA",
        "Fake:PutMacCready 1.56", "Fake:EnableNMEA",
      })) << "each send ends with NMEA mode enabled again";
  EXPECT_FALSE(device.IsBorrowed());
}

TEST_F(SendTest, SyncToDeviceOffSendsNothingButRequests)
{
  DeviceConfig config = MakeConfig(FAKE);
  config.sync_to_device = false;
  Start(config);

  EXPECT_TRUE(device.PutMacCready(1.5, null_env));
  EXPECT_TRUE(device.PutBugs(0.9, null_env));
  EXPECT_TRUE(device.PutQNH(AtmosphericPressure::HectoPascal(1013), null_env));
  EXPECT_TRUE(device.PutMaxTakeoffMass(600, null_env));
  EXPECT_TRUE(device.PutPilotEvent(null_env));
  EXPECT_TRUE(world.GetCalls().empty());

  EXPECT_TRUE(device.RequestElevation(null_env));
  EXPECT_EQ(world.Count("Fake:RequestElevation"), 1u);
}

TEST_F(SendTest, BusySlotRefusesAndTriesAgainLater)
{
  Start();
  ASSERT_TRUE(device.Reserve());
  EXPECT_FALSE(device.Reserve()) << "one borrower at a time";

  EXPECT_TRUE(device.PutMaxTakeoffMass(0, null_env)) << "nothing to send";
  EXPECT_FALSE(device.PutMaxTakeoffMass(600, null_env));
  EXPECT_FALSE(device.PutMacCready(1.5, null_env));
  EXPECT_TRUE(world.GetCalls().empty());

  /* the refused value was not recorded as sent */
  device.Release();
  EXPECT_TRUE(device.PutMacCready(1.5, null_env));
  EXPECT_EQ(world.Count("Fake:PutMacCready 1.5"), 1u);
}

TEST_F(SendTest, PolarOnlyWhenSentToTheDevice)
{
  const GlidePolar polar{0};

  DeviceConfig config = MakeConfig(FAKE);
  config.polar_sync = DeviceConfig::PolarSync::ReceiveFromDevice;
  Start(config);
  EXPECT_TRUE(device.PutPolar(polar, null_env));
  EXPECT_EQ(world.Count("Fake:PutPolar"), 0u);
  device.Close();

  config.polar_sync = DeviceConfig::PolarSync::SendToDevice;
  Start(config);
  EXPECT_TRUE(device.PutPolar(polar, null_env));
  EXPECT_TRUE(device.PutPolar(polar, null_env));
  EXPECT_EQ(world.Count("Fake:PutPolar"), 2u) << "never counted as unchanged";
}

TEST_F(SendTest, FailingDriverIsLoggedReleasedAndRetried)
{
  Start();
  LogCapture log;

  world.throws.insert("Fake:PutBugs");
  EXPECT_FALSE(device.PutBugs(0.9, null_env));
  EXPECT_EQ(log.Count("PutBugs() failed: boom"), 1u);
  EXPECT_FALSE(device.IsBorrowed());
  EXPECT_EQ(world.Count("Fake:EnableNMEA"), 1u);

  /* a refusal without an exception is not logged, and not recorded */
  world.throws.clear();
  world.results["Fake:PutBugs"] = false;
  EXPECT_FALSE(device.PutBugs(0.9, null_env));
  EXPECT_EQ(log.Count("failed"), 1u);

  world.results.clear();
  EXPECT_TRUE(device.PutBugs(0.9, null_env));
  EXPECT_TRUE(device.PutBugs(0.9, null_env));
  EXPECT_EQ(world.Count("Fake:PutBugs 0.9"), 3u);
}

TEST_F(SendTest, NoDriverObjectMeansNothingToSend)
{
  Start(MakeConfig("NmeaOut"));
  EXPECT_TRUE(device.PutMacCready(1.5, null_env));
  EXPECT_TRUE(device.RequestElevation(null_env));
  EXPECT_FALSE(device.Reserve());
  EXPECT_TRUE(device.EnableNMEA(null_env));
}

TEST_F(SendTest, BorrowFlagAcrossThreads)
{
  Start();

  /* the reservation ends on a job thread while this thread watches */
  for (unsigned i = 0; i < 50; ++i) {
    ASSERT_TRUE(device.Reserve());
    std::thread job{[this]{
      const DeviceBorrowGuard guard{device, null_env};
      std::this_thread::sleep_for(100us);
    }};

    while (device.IsOccupied()) {
      device.OnSysTicker();
      EXPECT_EQ(device.GetPortStatus(), PortStatus::Ready);
      device.AutoReopen(null_env);
    }

    job.join();
  }

  EXPECT_EQ(world.Count("Fake:EnableNMEA"), 50u);
  EXPECT_TRUE(device.Reserve());
  device.Release();
}
