#include "Device/Config/PortList.hpp"
#include "Device/Serial/SerialPortDetection.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

/** A fake "/" with two USB serial ports in sysfs. */
class ScanRoot {
public:
  fs::path root;

  ScanRoot() {
    char t[] = "/tmp/port-list-XXXXXX";
    if (mkdtemp(t) == nullptr)
      throw std::runtime_error("mkdtemp failed");
    root = t;
    Tty("ttyUSB0", "pci0000:00/usb1/1-2/1-2:1.0/ttyUSB0");
    Tty("ttyUSB1", "pci0000:00/usb1/1-3/1-3:1.0/ttyUSB1");
  }

  ~ScanRoot() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  void Tty(const std::string &name, const std::string &device) const {
    const fs::path dir = root / "sys/class/tty" / name;
    fs::create_directories(dir);
    fs::create_directories(root / "sys/devices" / device);
    fs::create_directory_symlink(fs::path{"../../../devices"} / device,
                                 dir / "device");
  }
};

} // namespace

TEST(PortList, IdsAndTypes)
{
  PortList list;
  list.AddPortEntry(PortType::Disabled, "Disabled");
  list.AddPortEntry(PortType::TcpClient, "TCP client");
  list.AddPortEntry(PortType::TcpPort, "TCP port");
  EXPECT_EQ(list.AddPortEntry(PortType::Serial, "/dev/ttyUSB0"),
            (1u << 16) | 3);

  /* fixed ids 0..4 are read from the table, never by shifting */
  EXPECT_EQ(GetPortEntryType(1), PortType::TcpClient);
  EXPECT_EQ(GetPortEntryType(4), PortType::SpectateFile);
  EXPECT_EQ(GetPortEntryType((17u << 16) | 7), PortType::UsbSerial);
}

TEST(PortList, AddPortTwiceKeepsOneEntry)
{
  DeviceConfigArray slots{};
  PortList list;
  list.AddFixedEntries();
  list.AddPort(PortType::Serial, "/dev/ttyUSB0", "", slots);
  list.AddPort(PortType::Serial, "/dev/ttyUSB0", "Flarm", slots);
  ASSERT_EQ(list.GetEntries().size(), NUM_FIXED_PORTS + 1);
  EXPECT_EQ(list.GetEntries().back().display, "Flarm");
}

TEST(PortList, FillFromAScanRoot)
{
  ScanRoot fake;
  const SerialPortDetection detection = DetectSerialPorts(fake.root.string());
  ASSERT_EQ(detection.ports.size(), 2u);

  DeviceConfigArray slots{};
  slots[9].port_type = PortType::UsbSerial;
  slots[9].driver_name = "RotaryPanel";
  slots[9].path = detection.ports[1].port_name.c_str();

  DeviceConfig config;
  config.port_type = PortType::Serial;
  config.path = "/dev/ttyGone";        // configured but not present now

  const PortList list = FillPorts(config, detection, slots);
  const auto &e = list.GetEntries();
  ASSERT_EQ(e.size(), NUM_FIXED_PORTS + 2);
  EXPECT_EQ(e[0].name, "Disabled");
  EXPECT_EQ(e[4].name, "Condor 3 Spectate file");
  EXPECT_EQ(e[5].name, detection.ports[0].port_name);
  EXPECT_EQ(e[5].id, (1u << 16) | 5);
  /* the reserved slot's port is hidden; the configured one is kept */
  EXPECT_EQ(e[6].name, "/dev/ttyGone");
  EXPECT_EQ(list.GetSelectedIndex(), 6u);
  EXPECT_EQ(list.GetSelectedPortType(), PortType::Serial);

  EXPECT_TRUE(IsPortTakenByReservedSlot(detection.ports[1].port_name, slots));
  EXPECT_FALSE(IsPortTakenByReservedSlot(detection.ports[0].port_name, slots));
}

TEST(PortList, SetPortFromConfig)
{
  PortList list;
  list.AddFixedEntries();

  DeviceConfig c;
  c.port_type = PortType::UdpPort;
  list.SetPortFromConfig(c);
  EXPECT_EQ(list.GetSelectedPortType(), PortType::UdpPort);

  /* an IOIO UART that is not listed keeps the selection */
  c.port_type = PortType::IoioUart;
  c.ioio_uart_id = 2;
  list.SetPortFromConfig(c);
  EXPECT_EQ(list.GetSelectedPortType(), PortType::UdpPort);
  EXPECT_EQ(list.GetEntries().size(), NUM_FIXED_PORTS);

  c.port_type = PortType::BlePort;
  c.bluetooth_mac = "00:11:22:33:44:55";
  list.SetPortFromConfig(c);
  EXPECT_EQ(list.GetSelectedPortType(), PortType::BlePort);
  EXPECT_EQ(list.GetSelected()->name, "00:11:22:33:44:55");
}

TEST(PortList, BaudRatesPolarSyncAndLoading)
{
  const auto rates = GetBaudRateEntries();
  ASSERT_EQ(rates.size(), 14u);
  EXPECT_EQ(rates.front().id, 1200u);
  EXPECT_EQ(rates.back().name, "1000000");

  /* no name, or a driver without both polar flags: only "Off" */
  EXPECT_EQ(GetPolarSyncEntries("").size(), 1u);
  EXPECT_EQ(GetPolarSyncEntries("Generic").size(), 1u);
  EXPECT_EQ(GetPolarSyncEntries("Generic").front().name, "Off");

  DeviceConfig c;
  c.port_type = PortType::Disabled;
  c.enabled = false;
  EXPECT_TRUE(PrepareDeviceConfigForEditing(c).enabled);
  c.port_type = PortType::SpectateFile;
  c.path.clear();
  EXPECT_FALSE(PrepareDeviceConfigForEditing(c).path.empty());
}
