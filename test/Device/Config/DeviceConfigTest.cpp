#include "Device/Config/DeviceConfig.hpp"

#include <gtest/gtest.h>

#include <string>

TEST(DeviceConfigTest, PortTypeKeyTexts)
{
  const struct {
    PortType type;
    const char *text;
  } cases[] = {
    {PortType::Disabled, "disabled"},
    {PortType::Serial, "serial"},
    {PortType::Bluetooth, "rfcomm"},
    {PortType::BluetoothServer, "rfcomm_server"},
    {PortType::IoioUart, "ioio_uart"},
    {PortType::DroidSoarV2, "droidsoar_v2"},
    {PortType::Nunchuck, "nunchuck"},
    {PortType::IoioI2cPressureSensor, "i2c_baro"},
    {PortType::IoioVoltageSensor, "ioio_voltage"},
    {PortType::BuiltInSensors, "internal"},
    {PortType::TcpClient, "tcp_client"},
    {PortType::TcpPort, "tcp_listener"},
    {PortType::UdpPort, "udp_listener"},
    {PortType::PseudoTerminal, "pty"},
    {PortType::BleSensor, "ble_sensor"},
    {PortType::BlePort, "ble_hm10"},
    {PortType::GliderLinkReceiver, "glider_link"},
    {PortType::UsbSerial, "android_usb_serial"},
    {PortType::SpectateFile, "spectate_file"},
  };

  for (const auto &c : cases) {
    EXPECT_STREQ(PortTypeToString(c.type), c.text);
    EXPECT_EQ(StringToPortType(c.text), c.type) << c.text;
  }

  EXPECT_EQ(PortTypeToString(PortType(19)), nullptr);
  EXPECT_EQ(PortTypeToString(PortType(255)), nullptr);
  EXPECT_FALSE(StringToPortType("Serial"));
  EXPECT_FALSE(StringToPortType("serial "));
  EXPECT_FALSE(StringToPortType(""));
}

TEST(DeviceConfigTest, DefaultsAndStartupSlots)
{
  DeviceConfig config;
  config.port_type = PortType::TcpClient;
  config.ip_address = "10.0.0.2";
  config.tcp_port = 2000;
  config.enabled = false;
  config.driver_name = "LX";
  config.Clear();

  EXPECT_EQ(config.port_type, PortType::Disabled);
  EXPECT_EQ(config.baud_rate, 4800u);
  EXPECT_EQ(config.bulk_baud_rate, 0u);
  EXPECT_TRUE(config.path.empty());
  EXPECT_TRUE(config.ip_address.empty());
  EXPECT_TRUE(config.driver_name.empty());
  EXPECT_EQ(config.i2c_bus, 2u);
  EXPECT_EQ(config.pressure_use, 2);
  EXPECT_EQ(config.tcp_port, 4353u);
  EXPECT_TRUE(config.enabled);
  EXPECT_FALSE(config.k6bt);
  EXPECT_TRUE(config.sync_to_device);
  EXPECT_TRUE(config.sync_from_device);
  EXPECT_TRUE(config.send_position);
  EXPECT_EQ(config.polar_sync, DeviceConfig::PolarSync::Off);

  DeviceConfigArray slots;
  slots[3].driver_name = "Vega";
  SetDeviceConfigDefaults(slots);
  EXPECT_EQ(slots[0].port_type, PortType::Serial);
  EXPECT_EQ(slots[0].path, "COM1");
  EXPECT_EQ(slots[0].baud_rate, 4800u);
  EXPECT_EQ(slots[0].driver_name, "Generic");
  for (unsigned i = 1; i < NUMDEV; ++i) {
    EXPECT_EQ(slots[i].port_type, PortType::Disabled) << i;
    EXPECT_TRUE(slots[i].driver_name.empty()) << i;
  }
}

TEST(DeviceConfigTest, AvailabilityAndDrivers)
{
  for (unsigned t = 0; t <= MAX_PORT_TYPE; ++t) {
    const PortType type = PortType(t);
    DeviceConfig config;
    config.port_type = type;

    const bool available = type == PortType::Serial ||
      type == PortType::TcpClient || type == PortType::TcpPort ||
      type == PortType::UdpPort || type == PortType::SpectateFile;
    EXPECT_EQ(config.IsAvailable(), available) << t;

    config.enabled = false;
    EXPECT_FALSE(config.IsAvailable()) << t;

    const bool sensor = type == PortType::Disabled ||
      type == PortType::DroidSoarV2 || type == PortType::Nunchuck ||
      type == PortType::IoioI2cPressureSensor ||
      type == PortType::IoioVoltageSensor ||
      type == PortType::BuiltInSensors || type == PortType::BleSensor ||
      type == PortType::GliderLinkReceiver;
    EXPECT_EQ(config.UsesDriver(), !sensor) << t;
    EXPECT_EQ(config.IsRfcomm(), type == PortType::Bluetooth) << t;
  }
}

TEST(DeviceConfigTest, NormalizeComPortName)
{
  const struct {
    const char *path;
    const char *expected;
    bool changed;
  } cases[] = {
    {"\\\\.\\COM12", "COM12", true},
    {"\\\\.\\COM7", "COM7", true},
    {"COM7:", "COM7", true},
    {"\\\\.\\COM999:", "COM999", true},
    {"COM03", "COM3", true},
    {"COM3", "COM3", false},
    {"COM0", "COM0", false},
    {"COM000", "COM000", false},
    {"COM1234", "COM1234", false},
    {"LPT1", "LPT1", false},
    {"com3", "com3", false},
    {"COM", "COM", false},
    {"\\\\.\\COM", "\\\\.\\COM", false},
    {"COM3::", "COM3::", false},
    {"COM3x", "COM3x", false},
    {"/dev/ttyUSB0", "/dev/ttyUSB0", false},
    {"", "", false},
  };

  for (const auto &c : cases) {
    DeviceConfig config;
    config.port_type = PortType::Serial;
    config.path = c.path;
    EXPECT_EQ(config.NormalizeComPortName(), c.changed) << c.path;
    EXPECT_EQ(config.path, c.expected) << c.path;
  }

  /* only serial slots are touched */
  DeviceConfig pty;
  pty.port_type = PortType::PseudoTerminal;
  pty.path = "\\\\.\\COM12";
  EXPECT_FALSE(pty.NormalizeComPortName());
  EXPECT_EQ(pty.path, "\\\\.\\COM12");
}

TEST(DeviceConfigTest, PortNames)
{
  const auto make = [](PortType type) {
    DeviceConfig config;
    config.port_type = type;
    config.path = "/dev/ttyUSB0";
    config.bluetooth_mac = "00:11:22:33:44:55";
    config.ip_address = "10.0.0.2";
    config.tcp_port = 2000;
    config.ioio_uart_id = 3;
    return config;
  };

  const struct {
    PortType type;
    const char *expected;
  } cases[] = {
    {PortType::Disabled, "Disabled"},
    {PortType::Serial, "/dev/ttyUSB0"},
    {PortType::Bluetooth, "Bluetooth 00:11:22:33:44:55"},
    {PortType::BluetoothServer, "Bluetooth server"},
    {PortType::IoioUart, "IOIO UART 3"},
    {PortType::DroidSoarV2, "DroidSoar V2"},
    {PortType::Nunchuck, "Nunchuck"},
    {PortType::IoioI2cPressureSensor, "IOIO i2c pressure sensor"},
    {PortType::IoioVoltageSensor, "IOIO voltage sensor"},
    {PortType::BuiltInSensors, "Built-in GPS & sensors"},
    {PortType::TcpClient, "TCP client 10.0.0.2:2000"},
    {PortType::TcpPort, "TCP port 2000"},
    {PortType::UdpPort, "UDP port 2000"},
    {PortType::PseudoTerminal, "Pseudo-terminal /dev/ttyUSB0"},
    {PortType::BleSensor, "BLE sensor: 00:11:22:33:44:55"},
    {PortType::BlePort, "BLE port: 00:11:22:33:44:55"},
    {PortType::GliderLinkReceiver, "GliderLink traffic receiver"},
    {PortType::UsbSerial, "USB serial: /dev/ttyUSB0"},
    {PortType::SpectateFile, "/dev/ttyUSB0"},
  };

  for (const auto &c : cases) {
    StaticString<128> name;
    EXPECT_STREQ(make(c.type).GetPortName(name), c.expected);
  }

  /* an unknown type value names nothing rather than reading garbage */
  char buffer[16] = "junk";
  EXPECT_STREQ(make(PortType(42)).GetPortName(buffer, sizeof(buffer)), "");

  /* a small buffer is cut at a whole character */
  DeviceConfig serial;
  serial.port_type = PortType::Serial;
  serial.path = "/dev/\xc3\xa4\xc3\xa4\xc3\xa4";
  char small[9];
  EXPECT_STREQ(serial.GetPortName(small, sizeof(small)), "/dev/\xc3\xa4");
}

TEST(DeviceConfigTest, LongLinuxPathFits)
{
  const std::string by_id = "/dev/serial/by-id/usb-Silicon_Labs_CP2102_USB_to_UART_"
    "Bridge_Controller_0001-if00-port0";
  const std::string long_path = "/dev/" + std::string(250, 'x');

  DeviceConfig config;
  config.path = by_id;
  EXPECT_EQ(config.path, by_id);

  config.path = long_path;
  EXPECT_EQ(config.path.length(), 255u);
}
