// The real registry behind the device slots: every row opens a slot,
// and the slot's lines reach the driver before the generic parser.

#include "Device/Descriptor/SlotTestUtil.hpp"
#include "DeviceDriver/Registry.hpp"
#include "Device/Manager/MultipleDevices.hpp"

using namespace SlotTest;

namespace {

class RegistrySlotTest : public SlotTestBase {
  /* installed after the base's fake registry, so it wins */
  decltype(find_driver_by_name)::Scoped real_registry{
    find_driver_by_name,
    [](std::string_view name) -> const DriverRegistryEntry & {
      return FindDriverInRegistry(name);
    }};
};

} // namespace

TEST_F(RegistrySlotTest, EveryRowOpensASlot)
{
  for (unsigned i = 0; const auto *entry = GetDriverByIndex(i); ++i) {
    SCOPED_TRACE(entry->name);
    DeviceDescriptor slot{0, blackboard, nullptr, ports, nullptr, Clock()};
    slot.SetConfig(MakeConfig(entry->name));
    slot.Open(env);
    WaitForOpen(slot);
    EXPECT_EQ(slot.GetPortStatus(), PortStatus::Ready);
    slot.Close();
  }
  EXPECT_EQ(ports.alive, 0);
}

TEST_F(RegistrySlotTest, LinesReachTheDriverThenTheGenericParser)
{
  DeviceDescriptor slot{0, blackboard, nullptr, ports, nullptr, Clock()};
  slot.SetConfig(MakeConfig("XCTracer"));
  slot.Open(env);
  WaitForOpen(slot);
  ASSERT_EQ(slot.GetPortStatus(), PortStatus::Ready);

  ports.Last().Receive(Sentence("XCTRC,2025,6,14,12,30,15,50,47.5,8.25,1520.5,12.5,271,1.8,,,,950.25,87"));
  ports.Last().Receive(Sentence("PGRMZ,3000,F,2"));

  NMEAInfo info;
  {
    const std::lock_guard lock{blackboard.mutex};
    info = blackboard.RealState(0);
  }
  EXPECT_TRUE(info.total_energy_vario_available);
  EXPECT_DOUBLE_EQ(info.total_energy_vario, 1.8);
  EXPECT_NEAR(info.location.latitude.Degrees(), 47.5, 1e-9);
  /* the generic parser took what the driver left */
  EXPECT_TRUE(info.baro_altitude_available || info.pressure_altitude_available);

  slot.Close();
}

TEST_F(RegistrySlotTest, NmeaOutRepeatsTheOtherSlotsLines)
{
  MultipleDevices devices{blackboard, nullptr, ports, Clock()};

  devices[0].SetConfig(MakeConfig("NmeaOut", "/dev/ttyOUT"));
  devices[0].Open(env);
  WaitForOpen(devices[0]);
  SlotPort &out = ports.Last();

  devices[1].SetConfig(MakeConfig("Condor3", "/dev/ttySIM"));
  devices[1].Open(env);
  WaitForOpen(devices[1]);
  SlotPort &in = ports.Last();
  ASSERT_NE(&in, &out);

  const std::string fix = Sentence("GPRMC,120000,A,4700.000,N,00800.000,E,50,90,140625,,");
  in.Receive(fix);
  EXPECT_EQ(out.GetWritten(), fix);

  /* its own input is dropped: not parsed, not repeated */
  const auto written_by_in = in.GetWritten();
  out.Receive(Sentence("GPGGA,120001,4800.000,N,00900.000,E,1,08,1.0,500.0,M,48.0,M,,"));
  EXPECT_EQ(in.GetWritten(), written_by_in);
  EXPECT_EQ(out.GetWritten(), fix);
  {
    const std::lock_guard lock{blackboard.mutex};
    EXPECT_FALSE(blackboard.RealState(0).location_available);
  }

  devices.Close();
}
