#include "../Descriptor/SlotTestUtil.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "Device/Manager/SharesPort.hpp"
#include "Foundation/Geo/AtmosphericPressure.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

using namespace SlotTest;

namespace {

class ManagerTest : public SlotTestBase {
protected:
  NullOperationEnvironment null_env;
  MultipleDevices devices{blackboard, nullptr, ports, Clock()};
  DeviceConfigArray configs{};

  void TearDown() override {
    devices.Close();
    SlotTestBase::TearDown();
  }

  void WaitForAll() {
    for (unsigned i = 0; i < MultipleDevices::COUNT; ++i)
      WaitForOpen(devices[i]);
  }
};

class CountingListener final : public PortListener {
public:
  std::atomic<unsigned> changes{0};
  std::vector<std::string> errors;

  void PortStatusChanged() noexcept override {
    ++changes;
  }

  void PortError(const char *msg) noexcept override {
    errors.emplace_back(msg);
  }
};

DeviceConfig
Network(PortType type, unsigned port, const char *host = "")
{
  DeviceConfig config;
  config.port_type = type;
  config.tcp_port = port;
  config.ip_address = host;
  config.driver_name = GENERIC;
  return config;
}

} // namespace

TEST(SharesPort, Table)
{
  DeviceConfig serial3 = MakeConfig(GENERIC, "COM3");
  DeviceConfig serial4 = MakeConfig(GENERIC, "COM4");
  DeviceConfig bt1, bt2;
  bt1.port_type = bt2.port_type = PortType::Bluetooth;
  bt1.bluetooth_mac = "00:11:22:33:44:55";
  bt2.bluetooth_mac = "00:11:22:33:44:66";
  DeviceConfig i2c1, i2c2;
  i2c1.port_type = i2c2.port_type = PortType::IoioI2cPressureSensor;
  i2c2.i2c_addr = 0x77;
  DeviceConfig internal1, internal2;
  internal1.port_type = internal2.port_type = PortType::BuiltInSensors;

  const struct {
    const char *name;
    DeviceConfig a, b;
    bool shared;
  } cases[] = {
    {"same serial path", serial3, serial3, true},
    {"other serial path", serial3, serial4, false},
    {"other port type", serial3, Network(PortType::TcpPort, 4353), false},
    {"TCP clients to different hosts", Network(PortType::TcpClient, 4353, "10.0.0.1"),
     Network(PortType::TcpClient, 4353, "10.0.0.2"), false},
    {"TCP clients to one host", Network(PortType::TcpClient, 4353, "10.0.0.1"),
     Network(PortType::TcpClient, 4353, "10.0.0.1"), true},
    {"UDP on one port, hosts ignored", Network(PortType::UdpPort, 10110, "a"),
     Network(PortType::UdpPort, 10110, "b"), true},
    {"TCP servers on two ports", Network(PortType::TcpPort, 4353),
     Network(PortType::TcpPort, 4354), false},
    {"Bluetooth addresses", bt1, bt2, false},
    {"I2C addresses", i2c1, i2c2, false},
    {"types without an address", internal1, internal2, true},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SharesPort(c.a, c.b), c.shared);
    EXPECT_EQ(SharesPort(c.b, c.a), c.shared);
  }
}

TEST_F(ManagerTest, FirstSlotOnAPortWins)
{
  configs[0] = MakeConfig(FAKE, "COM3");
  configs[2] = MakeConfig(GENERIC, "COM3");
  configs[3] = Network(PortType::TcpClient, 4353, "10.0.0.1");
  configs[4] = Network(PortType::TcpClient, 4353, "10.0.0.2");
  configs[5] = Network(PortType::UdpPort, 10110);
  configs[6] = Network(PortType::UdpPort, 10110);

  devices.Configure(configs);
  EXPECT_EQ(devices[0].GetConfig().port_type, PortType::Serial);
  EXPECT_EQ(devices[2].GetConfig().port_type, PortType::Disabled);
  EXPECT_EQ(devices[2].GetDisplayName(), nullptr);
  EXPECT_EQ(devices[3].GetConfig().port_type, PortType::TcpClient);
  EXPECT_EQ(devices[4].GetConfig().port_type, PortType::TcpClient);
  EXPECT_EQ(devices[5].GetConfig().port_type, PortType::UdpPort);
  EXPECT_EQ(devices[6].GetConfig().port_type, PortType::Disabled);

  devices.Open(env);
  WaitForAll();
  auto opened = ports.GetOpened();
  EXPECT_EQ(std::count(opened.begin(), opened.end(), "COM3"), 1);
  EXPECT_EQ(opened.size(), 4u);

  /* slot A moves away: C gets COM3 at the restart */
  configs[0].path = "COM4";
  devices.RestartCommPorts(configs);
  WaitForAll();
  opened = ports.GetOpened();
  EXPECT_EQ(std::count(opened.begin(), opened.end(), "COM4"), 1);
  EXPECT_EQ(std::count(opened.begin(), opened.end(), "COM3"), 2);
  EXPECT_EQ(devices[2].GetConfig().path, std::string_view{"COM3"});
  EXPECT_EQ(devices[2].GetPortStatus(), PortStatus::Ready);
  EXPECT_EQ(ports.alive, 5);
}

TEST_F(ManagerTest, SettingsReachEverySlot)
{
  for (unsigned i = 0; i < MultipleDevices::COUNT; ++i) {
    char path[32];
    std::snprintf(path, sizeof(path), "/dev/ttyFAKE%u", i);
    configs[i] = MakeConfig(FAKE, path);
  }

  devices.Configure(configs);
  devices.Open(env);
  WaitForAll();
  world.ClearCalls();

  /* slot A refuses: it is busy */
  ASSERT_TRUE(devices[0].Reserve());
  devices.PutQNH(AtmosphericPressure::HectoPascal(1020), null_env);
  EXPECT_EQ(world.Count("Fake:PutQNH"), 9u);
  devices[0].Release();

  devices.PutQNH(AtmosphericPressure::HectoPascal(1020), null_env);
  EXPECT_EQ(world.Count("Fake:PutQNH"), 10u) << "only A had not got it";

  devices.RequestElevation(null_env);
  EXPECT_EQ(world.Count("Fake:RequestElevation"), 10u);
}

TEST_F(ManagerTest, ListenersHearPortEvents)
{
  CountingListener listener;
  devices.AddPortListener(listener);
  devices.AddPortListener(listener);

  configs[1] = MakeConfig(FAKE);
  devices.Configure(configs);
  devices.Open(env);
  WaitForOpen(devices[1]);
  EXPECT_EQ(listener.changes, 4u) << "opening and opened, twice each";

  ports.Last().Fail("gone");
  EXPECT_EQ(listener.errors, (std::vector<std::string>{"gone", "gone"}));

  /* removing it once removes every entry */
  devices.RemovePortListener(listener);
  devices.Close();
  devices.Open(env);
  WaitForOpen(devices[1]);
  EXPECT_EQ(listener.changes, 4u);
}

TEST_F(ManagerTest, TickClosesFailedSlotsAndAutoReopenRetries)
{
  configs[0] = MakeConfig(FAKE);
  devices.Configure(configs);
  devices.Open(env);
  WaitForAll();

  ports.Last().Fail("gone");
  devices.Tick();
  EXPECT_EQ(ports.alive, 0);

  Advance(30s);
  devices.AutoReopen(env);
  WaitForAll();
  EXPECT_EQ(ports.GetOpened().size(), 2u);
  EXPECT_EQ(devices[0].GetPortStatus(), PortStatus::Ready);
}
