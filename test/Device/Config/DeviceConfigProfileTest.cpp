#include "Device/Config/DeviceConfigProfile.hpp"
#include "FlightData/Profile/ProfileMap.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace {

ProfileMap
MakeMap(std::initializer_list<std::pair<const char *, const char *>> entries)
{
  ProfileMap map;
  for (const auto &[key, value] : entries)
    map.Set(key, value);
  return map;
}

/** Slot @p index with its start-up defaults, then read from @p map. */
DeviceConfig
Load(const ProfileMap &map, unsigned index)
{
  DeviceConfigArray slots;
  SetDeviceConfigDefaults(slots);
  LoadDeviceConfig(map, index, slots[index]);
  return slots[index];
}

} // namespace

TEST(DeviceConfigProfileTest, LegacyPortIndex)
{
  const struct {
    unsigned slot;
    const char *key;
    const char *value;
    const char *path;
  } cases[] = {
    {2, "Port3Index", "10", "COM0"},
    {0, "PortIndex", "4", "COM5"},
    {0, "PortIndex", "0", "COM1"},
    {1, "Port2Index", "9", "COM10"},
    {9, "Port10Index", "11", "COM11"},
  };

  for (const auto &c : cases) {
    const DeviceConfig config = Load(MakeMap({{c.key, c.value}}), c.slot);
    EXPECT_EQ(config.path, c.path) << c.key << '=' << c.value;
    EXPECT_EQ(config.port_type, PortType::Serial) << c.key;
  }

  /* the new key wins over the old one */
  const DeviceConfig both = Load(MakeMap({{"Port3Path", "COM7"},
                                          {"Port3Index", "2"}}), 2);
  EXPECT_EQ(both.path, "COM7");

  /* a TCP client neither reads its path nor the old index */
  const DeviceConfig tcp = Load(MakeMap({{"Port2Type", "tcp_client"},
                                         {"Port2Path", "COM4"},
                                         {"Port2Index", "2"},
                                         {"Port2IPAddress", "10.0.0.2"}}), 1);
  EXPECT_EQ(tcp.port_type, PortType::TcpClient);
  EXPECT_TRUE(tcp.path.empty());
  EXPECT_EQ(tcp.ip_address, "10.0.0.2");

  /* an unknown type text keeps the type and reads the path like a
     missing one */
  const DeviceConfig unknown = Load(MakeMap({{"PortType", "warp_drive"},
                                             {"PortPath", "/dev/ttyS1"}}), 0);
  EXPECT_EQ(unknown.port_type, PortType::Serial);
  EXPECT_EQ(unknown.path, "/dev/ttyS1");
}

TEST(DeviceConfigProfileTest, BaudRateAndLegacySpeedIndex)
{
  const struct {
    unsigned slot;
    std::initializer_list<std::pair<const char *, const char *>> entries;
    unsigned expected;
  } cases[] = {
    {0, {{"SpeedIndex", "7"}}, 115200},
    {0, {{"SpeedIndex", "0"}}, 1200},
    {0, {{"SpeedIndex", "8"}}, 4800},
    {0, {{"SpeedIndex", "-1"}}, 4800},
    {3, {{"Speed4Index", "3"}}, 9600},
    {3, {{"SpeedIndex", "3"}}, 4800},
    {0, {{"PortBaudRate", "57600"}, {"SpeedIndex", "7"}}, 57600},
    {0, {{"PortBaudRate", "fast"}, {"SpeedIndex", "4"}}, 19200},
  };

  for (const auto &c : cases) {
    EXPECT_EQ(Load(MakeMap(c.entries), c.slot).baud_rate, c.expected)
      << c.entries.begin()->first;
  }
}

TEST(DeviceConfigProfileTest, RangedAndDefaultedKeys)
{
  DeviceConfigArray slots;
  SetDeviceConfigDefaults(slots);
  DeviceConfig &a = slots[0];
  a.engine_type = DeviceConfig::EngineType::FourStrokeOneIgnition;
  a.polar_sync = DeviceConfig::PolarSync::SendToDevice;
  a.ip_address = "192.0.2.1";
  a.tcp_port = 8880;
  a.bulk_baud_rate = 115200;
  a.bluetooth_mac = "kept";

  LoadDeviceConfig(MakeMap({{"PortEngineType", "7"},
                            {"PortPolarSync", "1"},
                            {"PortInstrumentAlignment", "-1"},
                            {"PortTCPPort", "port"}}), 0, a);

  EXPECT_EQ(a.engine_type, DeviceConfig::EngineType::None);
  EXPECT_EQ(a.polar_sync, DeviceConfig::PolarSync::ReceiveFromDevice);
  EXPECT_EQ(a.instrument_alignment, DeviceConfig::InstrumentAlignment::DontUse);
  /* these fall back to their defaults rather than keeping the old value */
  EXPECT_TRUE(a.ip_address.empty());
  EXPECT_EQ(a.tcp_port, 4353u);
  EXPECT_EQ(a.bulk_baud_rate, 0u);
  /* other missing keys keep what the slot had */
  EXPECT_EQ(a.bluetooth_mac, "kept");
  EXPECT_EQ(a.driver_name, "Generic");
  EXPECT_EQ(a.baud_rate, 4800u);
  /* the path is always read anew; without a key it is empty */
  EXPECT_TRUE(a.path.empty());

  const DeviceConfig spectate = Load(MakeMap({{"Port5Type", "spectate_file"}}), 4);
  EXPECT_EQ(spectate.path, DeviceConfig::DEFAULT_SPECTATE_PATH);
}

TEST(DeviceConfigProfileTest, RoundTripEverySlot)
{
  const std::string long_path = "/dev/serial/by-id/usb-" + std::string(178, 'p');
  ASSERT_EQ(long_path.size(), 200u);

  ProfileMap map;
  DeviceConfigArray written;
  SetDeviceConfigDefaults(written);

  for (unsigned i = 0; i < NUMDEV; ++i) {
    DeviceConfig &c = written[i];
    constexpr PortType types[] = {
      PortType::Serial, PortType::UsbSerial, PortType::IoioI2cPressureSensor,
    };
    c.port_type = types[i % 3];
    c.path = i == 9 ? long_path : "COM" + std::to_string(i + 1);
    c.baud_rate = 9600 * (i + 1);
    c.bulk_baud_rate = 115200;
    c.port_name = "name \"quoted\" " + std::to_string(i);
    c.bluetooth_mac = "AA:BB";
    c.ioio_uart_id = i;
    c.i2c_bus = 3;
    c.i2c_addr = 0x77;
    c.pressure_use = 3;
    c.sensor_offset = 0.1 * i;
    c.sensor_factor = 1.0 / 3.0;
    c.instrument_alignment = DeviceConfig::InstrumentAlignment::NotAligned;
    c.engine_type = DeviceConfig::EngineType::TwoStrokeTwoIgnitions;
    c.driver_name = "Driver" + std::to_string(i);
    c.use_second_device = true;
    c.driver2_name = "FLARM";
    c.ip_address = "host.example";
    c.tcp_port = 2000 + i;
    c.enabled = false;
    c.k6bt = true;
    c.sync_to_device = false;
    c.sync_from_device = false;
    c.send_position = false;
    c.polar_sync = DeviceConfig::PolarSync::SendToDevice;
    SaveDeviceConfig(map, i, c);
  }

  EXPECT_EQ(map.GetView("PortType"), "serial");
  EXPECT_EQ(map.GetView("Port2Type"), "android_usb_serial");
  EXPECT_EQ(map.GetView("Port3Type"), "i2c_baro");
  EXPECT_EQ(map.GetView("Port10Path"), long_path);
  EXPECT_EQ(map.GetView("DeviceA"), "Driver0");
  EXPECT_EQ(map.GetView("DeviceJ"), "Driver9");
  EXPECT_FALSE(map.Exists("Port1Type"));
  EXPECT_FALSE(map.Exists("PortIndex"));
  EXPECT_FALSE(map.Exists("SpeedIndex"));

  DeviceConfigArray read;
  SetDeviceConfigDefaults(read);
  LoadDeviceConfigs(map, read);

  for (unsigned i = 0; i < NUMDEV; ++i) {
    const DeviceConfig &r = read[i];
    const DeviceConfig &c = written[i];
    EXPECT_EQ(r.port_type, c.port_type) << i;
    /* only serial-like slots keep a path */
    if (c.port_type == PortType::IoioI2cPressureSensor)
      EXPECT_TRUE(r.path.empty()) << i;
    else
      EXPECT_EQ(r.path, std::string_view{c.path}) << i;
    EXPECT_EQ(r.baud_rate, c.baud_rate) << i;
    EXPECT_EQ(r.bulk_baud_rate, c.bulk_baud_rate) << i;
    EXPECT_EQ(r.port_name, std::string_view{c.port_name}) << i;
    EXPECT_EQ(r.bluetooth_mac, "AA:BB") << i;
    EXPECT_EQ(r.ioio_uart_id, i);
    EXPECT_EQ(r.i2c_bus, 3u);
    EXPECT_EQ(r.i2c_addr, 0x77u);
    EXPECT_EQ(r.pressure_use, 3);
    EXPECT_EQ(r.instrument_alignment, c.instrument_alignment);
    EXPECT_EQ(r.engine_type, c.engine_type);
    EXPECT_EQ(r.driver_name, std::string_view{c.driver_name});
    EXPECT_TRUE(r.use_second_device);
    EXPECT_EQ(r.driver2_name, "FLARM");
    EXPECT_EQ(r.ip_address, "host.example");
    EXPECT_EQ(r.tcp_port, 2000 + i);
    EXPECT_FALSE(r.enabled);
    EXPECT_TRUE(r.k6bt);
    EXPECT_FALSE(r.sync_to_device);
    EXPECT_FALSE(r.sync_from_device);
    EXPECT_FALSE(r.send_position);
    EXPECT_EQ(r.polar_sync, c.polar_sync);

    /* the calibration is kept for the sensors that use it, else 0 */
    if (c.port_type == PortType::IoioI2cPressureSensor) {
      EXPECT_EQ(r.sensor_offset, c.sensor_offset) << i;
      EXPECT_EQ(r.sensor_factor, c.sensor_factor) << i;
    } else {
      EXPECT_EQ(r.sensor_offset, 0.) << i;
      EXPECT_EQ(r.sensor_factor, 0.) << i;
    }
  }
}
