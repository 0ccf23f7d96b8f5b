#include "Dialogs/Device/DeviceEditWidget.hpp"
#include "Dialogs/Device/PortPicker.hpp"
#include "Device/Interface/DriverRegistry.hpp"
#include "Device/Serial/SerialPortDetection.hpp"
#include "Forms/DataField/Enum.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

using F = DriverRegistryEntry::Flags;

namespace {

/** The rows shown, as a string of row numbers. */
std::string
Shown(PortType port, bool k6bt, std::uint32_t flags, bool second)
{
  std::string s;
  const auto rows = ComputeDeviceEditRows(port, k6bt, flags, second);
  for (unsigned i = 0; i < rows.size(); ++i)
    if (rows[i].IsShown()) {
      if (!s.empty())
        s += ",";
      s += std::to_string(i);
    }
  return s;
}

DeviceEditValues
ValuesOf(const DeviceConfig &c)
{
  DeviceEditValues v;
  v.port_type = c.port_type;
  v.port_name = c.path.c_str();
  v.baud_rate = c.baud_rate;
  v.bulk_baud_rate = c.bulk_baud_rate;
  v.ip_address = c.ip_address.c_str();
  v.tcp_port = c.tcp_port;
  v.driver = c.driver_name.c_str();
  v.second_driver = c.driver2_name.c_str();
  v.use_second_driver = c.use_second_device;
  v.sync_from_device = c.sync_from_device;
  v.sync_to_device = c.sync_to_device;
  v.send_position = c.send_position;
  v.spectate_path = c.path.c_str();
  v.own_callsign = c.port_name.c_str();
  return v;
}

} // namespace

/* Which rows the editor shows, by port type, K6Bt and driver flags. */
TEST(DeviceEdit, Visibility)
{
  struct Case {
    const char *name;
    PortType port;
    bool k6bt;
    std::uint32_t flags;
    bool second;
    const char *shown;
  };
  const Case cases[] = {
    {"serial", PortType::Serial, false, 0, false, "0,2,11"},
    {"serial, bulk", PortType::Serial, false, F::BULK_BAUD_RATE, false,
     "0,2,3,11"},
    {"bluetooth", PortType::Bluetooth, false, F::BULK_BAUD_RATE, false,
     "0,11,19"},
    {"bluetooth K6Bt", PortType::Bluetooth, true, 0, false, "0,2,11,19"},
    {"pass-through off", PortType::Serial, false, F::PASS_THROUGH, false,
     "0,2,11,12"},
    {"pass-through on", PortType::Serial, false, F::PASS_THROUGH, true,
     "0,2,11,12,13"},
    {"second driver without pass-through", PortType::Serial, false, 0, true,
     "0,2,11"},
    {"polar", PortType::TcpClient, false, F::SEND_POLAR, false, "0,4,5,11,17"},
    {"UDP", PortType::UdpPort, false, 0, false, "0,5,11"},
    {"built-in sensors", PortType::BuiltInSensors, false,
     F::PASS_THROUGH | F::SEND_POLAR, true, "0,18"},
    {"spectate file", PortType::SpectateFile, false, 0, false, "0,6,7,11"},
    {"I2C", PortType::IoioI2cPressureSensor, false, 0, false, "0,8,9,10"},
    {"BLE sensor", PortType::BleSensor, false, 0, false, "0,1"},
  };

  for (const auto &c : cases)
    EXPECT_EQ(Shown(c.port, c.k6bt, c.flags, c.second), c.shown) << c.name;

  /* the expert rows follow the driver's flags and the port */
  EXPECT_EQ(Shown(PortType::Serial, false,
                  F::RECEIVE_SETTINGS | F::SEND_SETTINGS | F::SEND_POSITION,
                  false),
            "0,2,11,14,15,16");
  EXPECT_EQ(Shown(PortType::Bluetooth, true, 0, false), "0,2,11,19");
  EXPECT_EQ(Shown(PortType::BuiltInSensors, false, F::SEND_SETTINGS, false),
            "0,18");
}

TEST(DeviceEdit, SaveWritesOnlyWhatApplies)
{
  DeviceConfig serial;
  serial.port_type = PortType::Serial;
  serial.path = "/dev/ttyUSB0";
  serial.baud_rate = 9600;
  serial.driver_name = "Generic";

  /* nothing edited: nothing changed */
  {
    DeviceConfig c = serial;
    EXPECT_FALSE(ApplyDeviceEdit(c, ValuesOf(serial)));
  }

  /* a new port name and baud rate */
  {
    DeviceConfig c = serial;
    auto v = ValuesOf(serial);
    v.port_name = "/dev/ttyACM1";
    v.baud_rate = 115200;
    v.ip_address = "10.0.0.1"; // not a TCP client: ignored
    EXPECT_TRUE(ApplyDeviceEdit(c, v));
    EXPECT_STREQ(c.path.c_str(), "/dev/ttyACM1");
    EXPECT_EQ(c.baud_rate, 115200u);
    EXPECT_TRUE(c.ip_address.empty());
  }

  /* a port without a stream keeps the old driver */
  {
    DeviceConfig c = serial;
    auto v = ValuesOf(serial);
    v.port_type = PortType::BuiltInSensors;
    v.driver = "NmeaOut";
    EXPECT_TRUE(ApplyDeviceEdit(c, v));
    EXPECT_EQ(c.port_type, PortType::BuiltInSensors);
    EXPECT_STREQ(c.driver_name.c_str(), "Generic");
    EXPECT_STREQ(c.path.c_str(), "/dev/ttyUSB0");
  }

  /* switching to the spectate file drops the serial path */
  {
    DeviceConfig c = serial;
    auto v = ValuesOf(serial);
    v.port_type = PortType::SpectateFile;
    v.spectate_path = "";
    v.own_callsign = "AB";
    EXPECT_TRUE(ApplyDeviceEdit(c, v));
    EXPECT_EQ(c.port_type, PortType::SpectateFile);
    EXPECT_STREQ(c.port_name.c_str(), "AB");
    EXPECT_STRNE(c.path.c_str(), "/dev/ttyUSB0");
  }

  /* a TCP client: address and port */
  {
    DeviceConfig c = serial;
    auto v = ValuesOf(serial);
    v.port_type = PortType::TcpClient;
    v.ip_address = "192.168.1.1";
    v.tcp_port = 2000;
    EXPECT_TRUE(ApplyDeviceEdit(c, v));
    EXPECT_STREQ(c.ip_address.c_str(), "192.168.1.1");
    EXPECT_EQ(c.tcp_port, 2000u);
    EXPECT_EQ(c.baud_rate, 9600u);
  }
}

TEST(PortPicker, FillPorts)
{
  SerialPortDetection detection;
  detection.serial_ports_found = true;
  for (const char *name : {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyS0"}) {
    DetectedSerialPort p;
    p.port_name = name;
    p.display_name = name;
    detection.ports.push_back(p);
  }
  detection.ports[2].hidden_reason = "no device";

  std::array<DeviceConfig, 10> slots{};
  slots[9].port_type = PortType::Serial;
  slots[9].path = "/dev/ttyUSB1";

  /* a configured port that is absent now */
  DeviceConfig config;
  config.port_type = PortType::Serial;
  config.path = "/dev/ttyACM7";

  DataFieldEnum df;
  FillPorts(df, config, slots, detection);

  std::vector<std::string> names;
  for (std::size_t i = 0; i < df.Count(); ++i)
    names.push_back(df[i].name);
  EXPECT_EQ(names, (std::vector<std::string>{
        "Disabled", "TCP client", "TCP port", "UDP port",
        "Condor 3 Spectate file", "/dev/ttyUSB0", "/dev/ttyACM7"}));
  EXPECT_STREQ(df.GetAsString(), "/dev/ttyACM7");
  EXPECT_EQ(GetSelectedPortType(df), PortType::Serial);

  /* every entry gives its type back */
  const PortType types[] = {
    PortType::Disabled, PortType::TcpClient, PortType::TcpPort,
    PortType::UdpPort, PortType::SpectateFile, PortType::Serial,
    PortType::Serial,
  };
  for (std::size_t i = 0; i < df.Count(); ++i) {
    df.SetValue(df[i].id);
    EXPECT_EQ(GetSelectedPortType(df), types[i]) << df[i].name;
  }

  /* without the tty class only the fixed kinds */
  DataFieldEnum fixed;
  FillPorts(fixed, DeviceConfig{}, slots, SerialPortDetection{});
  EXPECT_EQ(fixed.Count(), 5u);
  EXPECT_EQ(GetSelectedPortType(fixed), PortType::Disabled);
}
