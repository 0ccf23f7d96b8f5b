// The real registry behind the device slots: every row opens a slot,
// and the slot's lines reach the driver before the generic parser.

#include "Device/Descriptor/SlotTestUtil.hpp"
#include "Device/Driver/Registry.hpp"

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
