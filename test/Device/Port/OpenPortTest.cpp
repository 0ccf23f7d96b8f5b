#include "PortTestUtil.hpp"
#include "../FakePort.hpp"
#include "Device/Config/DeviceConfig.hpp"
#include "Device/Port/NullPort.hpp"
#include "Device/Port/OpenPort.hpp"
#include "Device/Port/Port.hpp"

#include <gtest/gtest.h>

#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

using namespace PortTest;

namespace {

struct OpenPortTest : ::testing::Test {
  IoThread io;
  LocalDns dns{io};
  RecordingHandler handler;
  RecordingListener listener;

  std::unique_ptr<Port> Open(const DeviceConfig &config) {
    return OpenPort(io.GetLoop(), io.GetChannel(), config, &listener, handler);
  }

  std::string OpenError(const DeviceConfig &config) {
    try {
      Open(config);
    } catch (const std::runtime_error &e) {
      return e.what();
    }
    return "opened";
  }
};

DeviceConfig
MakeConfig(PortType type, const char *path = "")
{
  DeviceConfig config;
  config.port_type = type;
  config.path = path;
  return config;
}

} // namespace

TEST_F(OpenPortTest, RefusedTypes)
{
  const struct {
    PortType type;
    const char *error;
  } cases[] = {
    {PortType::Disabled, "Port is disabled"},
    {PortType::Serial, "No port path configured"},
    {PortType::Bluetooth, "Bluetooth not available"},
    {PortType::BluetoothServer, "Bluetooth not available"},
    {PortType::IoioUart, "IOIO driver not available"},
    {PortType::DroidSoarV2, "No port path configured"},
    {PortType::Nunchuck, "No port path configured"},
    {PortType::IoioI2cPressureSensor, "No port path configured"},
    {PortType::IoioVoltageSensor, "No port path configured"},
    {PortType::BuiltInSensors, "No port path configured"},
    {PortType::PseudoTerminal, "Pty not available"},
    {PortType::BleSensor, "No port path configured"},
    {PortType::BlePort, "Bluetooth not available"},
    {PortType::GliderLinkReceiver, "No port path configured"},
    {PortType::UsbSerial, "Android USB serial not available"},
    /* a damaged profile value */
    {PortType(19), "No port path configured"},
    {PortType(255), "No port path configured"},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(int(c.type));
    auto config = MakeConfig(c.type);
    config.k6bt = true;
    EXPECT_EQ(OpenError(config), c.error);
  }

  EXPECT_EQ(listener.GetStateChanges(), 0u);
}

TEST_F(OpenPortTest, PortErrorsPassThrough)
{
  EXPECT_TRUE(OpenError(MakeConfig(PortType::Serial, "/dev/zeplor-no-such-device"))
              .starts_with("Failed to open serial port: "));

  auto occupant = BindLoopback(SOCK_DGRAM);
  auto config = MakeConfig(PortType::UdpPort);
  config.tcp_port = GetLocalPort(occupant);
  EXPECT_TRUE(OpenError(config).starts_with("Failed to bind socket: "));
}

TEST_F(OpenPortTest, SocketPorts)
{
  /* UDP takes its number from the TCP port field */
  auto config = MakeConfig(PortType::UdpPort);
  config.tcp_port = FindFreePort(SOCK_DGRAM);
  auto udp = Open(config);
  EXPECT_EQ(udp->GetStatus(), PortStatus::Ready);
  udp->StartRxThread();
  auto sender = CreateSocket(SOCK_DGRAM);
  ASSERT_TRUE(sender.Connect(StaticSocketAddress::IPv4Loopback(config.tcp_port)));
  Send(sender, "udp\n");
  EXPECT_TRUE(handler.WaitFor("udp\n"));

  config = MakeConfig(PortType::TcpPort);
  config.tcp_port = FindFreePort(SOCK_STREAM);
  auto server = Open(config);
  EXPECT_EQ(server->GetStatus(), PortStatus::Connecting);
  auto client = ConnectLoopback(config.tcp_port);
  EXPECT_TRUE(WaitUntil([&]{ return server->GetStatus() == PortStatus::Ready; }));

  /* the client port returns at once and connects in the background */
  auto listening = BindLoopback(SOCK_STREAM);
  ASSERT_TRUE(listening.Listen(1));
  config = MakeConfig(PortType::TcpClient);
  config.ip_address = "device.zeplor.test";
  config.tcp_port = GetLocalPort(listening);
  auto tcp_client = Open(config);
  TestEnvironment env;
  env.CancelAfter(10s);
  EXPECT_TRUE(tcp_client->WaitUntilReady(env));

  EXPECT_TRUE(listener.GetErrors().empty());
}

TEST_F(OpenPortTest, SerialPortOnAPseudoTerminal)
{
  int master, slave;
  char name[256];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  close(slave);

  auto config = MakeConfig(PortType::Serial, name);
  config.baud_rate = 38400;
  auto port = Open(config);
  EXPECT_EQ(port->GetStatus(), PortStatus::Ready);
  EXPECT_EQ(port->GetBaudrate(), 38400u);
  EXPECT_EQ(listener.GetStateChanges(), 1u);

  port.reset();
  close(master);
}

TEST_F(OpenPortTest, SpectateFileThroughTheDriversFactory)
{
  auto config = MakeConfig(PortType::SpectateFile);
  config.port_name = "KO";

  /* nothing installed */
  EXPECT_EQ(OpenError(config), "SpectateFilePort not available");

  std::string path, competition_id;
  PortListener *given_listener = nullptr;
  DataHandler *given_handler = nullptr;
  const decltype(create_spectate_file_port)::Scoped fake{
    create_spectate_file_port,
    [&](const char *p, const char *id, PortListener *l, DataHandler &h) {
      path = p;
      competition_id = id;
      given_listener = l;
      given_handler = &h;
      return std::make_unique<NullPort>(h);
    }};

  EXPECT_NE(Open(config), nullptr);
  EXPECT_EQ(path, "c:\\condor3\\logs\\spectate.json");
  EXPECT_EQ(competition_id, "KO");
  EXPECT_EQ(given_listener, &listener);
  EXPECT_EQ(given_handler, &handler);

  config.path = "/home/pilot/spectate.json";
  Open(config);
  EXPECT_EQ(path, "/home/pilot/spectate.json");
}
