#include "../Descriptor/SlotTestUtil.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "Device/Manager/MultipleDevicesSettingsPort.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "TaskGlide/GlidePolar.hpp"

#include <cstdio>
#include <utility>

using namespace SlotTest;

namespace {

class DeviceSettingsPortTest : public SlotTestBase {
protected:
  NullOperationEnvironment null_env;
  MultipleDevices devices{blackboard, nullptr, ports, Clock()};
  MultipleDevicesSettingsPort port{devices, null_env};
  DeviceConfigArray configs{};

  void TearDown() override {
    devices.Close();
    SlotTestBase::TearDown();
  }

  /** Every slot a fake instrument; slot i syncs its polar as given. */
  void OpenAll(std::initializer_list<std::pair<unsigned, DeviceConfig::PolarSync>> sync = {}) {
    for (unsigned i = 0; i < MultipleDevices::COUNT; ++i) {
      char path[32];
      std::snprintf(path, sizeof(path), "/dev/ttyFAKE%u", i);
      configs[i] = MakeConfig(FAKE, path);
    }
    for (const auto &[slot, mode] : sync)
      configs[slot].polar_sync = mode;

    devices.Configure(configs);
    devices.Open(env);
    for (unsigned i = 0; i < MultipleDevices::COUNT; ++i)
      WaitForOpen(devices[i]);
    world.ClearCalls();
  }
};

} // namespace

TEST_F(DeviceSettingsPortTest, ReceivingPolarFromAnySlot)
{
  using Sync = DeviceConfig::PolarSync;
  const struct {
    const char *name;
    std::initializer_list<std::pair<unsigned, Sync>> sync;
    bool receiving;
  } cases[] = {
    {"none", {}, false},
    {"only sending", {{0, Sync::SendToDevice}}, false},
    {"the last slot", {{0, Sync::SendToDevice}, {9, Sync::ReceiveFromDevice}}, true},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    configs = {};
    for (const auto &[slot, mode] : c.sync) {
      char path[32];
      std::snprintf(path, sizeof(path), "/dev/ttyFAKE%u", slot);
      configs[slot] = MakeConfig(GENERIC, path);
      configs[slot].polar_sync = mode;
    }
    devices.Configure(configs);
    EXPECT_EQ(port.IsAnyReceivingPolar(), c.receiving);
  }
}

TEST_F(DeviceSettingsPortTest, MacCreadyFromTheUserReachesEveryInstrumentOnce)
{
  OpenAll();

  ComputerSettings settings;
  settings.polar.glide_polar_task.SetIdealPolar({0.0016, -0.08, 1.6});
  settings.polar.glide_polar_task.SetVMax(75);
  settings.polar.glide_polar_task.Update();

  Hook<DeviceSettingsPort *()>::Scoped hook{
    SettingsActions::GetDeviceSettingsPort, [this] { return &port; }};

  SettingsActions::SetMacCready(settings, 1.5, true);
  EXPECT_EQ(world.Count("Fake:PutMacCready 1.5"), MultipleDevices::COUNT);

  /* a value an instrument reported is not echoed */
  SettingsActions::SetMacCready(settings, 2.0, false);
  EXPECT_EQ(world.Count("Fake:PutMacCready 2"), 0u);
  EXPECT_EQ(settings.polar.glide_polar_task.GetMC(), 2.0);
}

TEST_F(DeviceSettingsPortTest, PutOperationsReachTheSlots)
{
  OpenAll({{2, DeviceConfig::PolarSync::SendToDevice},
           {4, DeviceConfig::PolarSync::ReceiveFromDevice}});

  GlidePolar polar(0);
  polar.SetIdealPolar({0.0016, -0.08, 1.6});
  polar.SetVMax(75);
  polar.Update();

  port.PutQNH(AtmosphericPressure::HectoPascal(1020));
  port.PutBugs(0.9);
  port.PutMaxTakeoffMass(525);
  port.PutPolar(polar);

  EXPECT_EQ(world.Count("Fake:PutQNH"), MultipleDevices::COUNT);
  EXPECT_EQ(world.Count("Fake:PutBugs 0.9"), MultipleDevices::COUNT);
  EXPECT_EQ(world.Count("Fake:PutMaxTakeoffMass 525"), MultipleDevices::COUNT);
  /* only to the slot that sends its polar to the instrument */
  EXPECT_EQ(world.Count("Fake:PutPolar"), 1u);
}

TEST_F(DeviceSettingsPortTest, FrequencyExchangeKeepsDataThatArrivedMeanwhile)
{
  OpenAll();

  {
    const auto slot = blackboard.LockSlot(0);
    slot->settings.active_frequency = RadioFrequency::FromKiloHertz(122500);
    slot->settings.active_frequency_name = "Home";
    slot->settings.standby_frequency = RadioFrequency::FromKiloHertz(123450);
  }

  /* the first instrument's own data arrive while it is asked */
  world.during_exchange = [this, first = true]() mutable {
    if (!std::exchange(first, false))
      return;
    const auto slot = blackboard.LockSlot(0);
    slot->settings.mac_cready = 2.5;
    slot->settings.mac_cready_available.Update(100);
  };
  port.ExchangeRadioFrequencies();
  world.during_exchange = {};

  EXPECT_EQ(world.Count("Fake:ExchangeRadioFrequencies"), MultipleDevices::COUNT);
  const auto slot = blackboard.LockSlot(0);
  EXPECT_EQ(slot->settings.active_frequency.GetKiloHertz(), 123450u);
  EXPECT_EQ(slot->settings.standby_frequency.GetKiloHertz(), 122500u);
  EXPECT_STREQ(slot->settings.standby_frequency_name.c_str(), "Home");
  EXPECT_TRUE(slot->settings.mac_cready_available);
  EXPECT_EQ(slot->settings.mac_cready, 2.5);
}
