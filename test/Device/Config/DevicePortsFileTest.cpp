#include "support/TempDir.hpp"
#include "Device/Config/DevicePortsFile.hpp"
#include "Device/Config/DeviceConfigProfile.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "FlightData/Profile/SystemSettings.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

using TestUtil::MakeTempDirectory;
using TestUtil::ReadFile;
using TestUtil::WriteFile;

std::string
ToJson(std::span<const DeviceConfig, NUMDEV> slots)
{
  return boost::json::serialize(DevicePortsToJson(slots));
}

/** Slots that differ from what any file gives, to see what a read
    replaces. */
DeviceConfigArray
MarkedSlots()
{
  DeviceConfigArray slots;
  for (auto &slot : slots) {
    slot.port_type = PortType::UdpPort;
    slot.driver_name = "Marker";
  }
  return slots;
}

/**
 * Per-user settings and data directories of their own; the process log
 * lives in a folder that outlives them, and each test reads what was
 * logged after its start.
 */
class DevicePortsFileTest : public testing::Test {
  std::map<std::string, std::optional<std::string>> saved_environment;
  std::size_t log_offset = 0;

protected:
  fs::path root, data, config;

  static Path OpenLog() {
    if (GetProcessLog().GetPath().IsNull()) {
      static const TestUtil::TempDir dir{"device-ports-log"};
      SetSingleDataPath(dir.c_str());
      LogString("test log opened");
      DeinitialiseDataPath();
    }
    return GetProcessLog().GetPath();
  }

  void SetUp() override {
    log_offset = ReadFile(OpenLog().c_str()).size();

    root = MakeTempDirectory("device-ports");
    data = root / "data";
    config = root / "config";
    fs::create_directories(data);

    SetEnvironment("HOME", root.c_str());
    SetEnvironment("XDG_CONFIG_HOME", config.c_str());
    SetEnvironment("XDG_CACHE_HOME", (root / "cache").c_str());

    SetSingleDataPath(data.c_str());
    InitialiseDataPath();
    Profile::Clear();
    GetSystemSettings() = SystemSettings{};
  }

  void TearDown() override {
    Profile::Clear();
    GetSystemSettings() = SystemSettings{};
    DeinitialiseDataPath();

    for (const auto &[name, value] : saved_environment) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }

    std::error_code ec;
    fs::remove_all(root, ec);
  }

  void SetEnvironment(const char *name, const char *value) {
    if (!saved_environment.contains(name)) {
      const char *old = std::getenv(name);
      saved_environment[name] = old != nullptr
        ? std::optional<std::string>{old} : std::nullopt;
    }
    setenv(name, value, 1);
  }

  std::string NewLog() const {
    const std::string all = ReadFile(GetProcessLog().GetPath().c_str());
    return log_offset <= all.size() ? all.substr(log_offset) : all;
  }

  fs::path PortsFile() const {
    return config / "Zeplor" / "device_ports.zpd";
  }
};

} // namespace

TEST(DevicePortsJsonTest, WrittenObjects)
{
  DeviceConfigArray slots;
  EXPECT_EQ(ToJson(slots), R"({"version":1,"ports":[]})");

  slots[0].port_type = PortType::Serial;
  slots[0].path = "COM3";
  slots[0].baud_rate = 19200;
  slots[0].driver_name = "LX";
  slots[3].driver_name = "Vega";
  EXPECT_EQ(ToJson(slots),
            R"({"version":1,"ports":[)"
            R"({"index":0,"type":"serial","driver":"LX","path":"COM3","baud_rate":19200},)"
            R"({"index":3,"type":"disabled","driver":"Vega"}]})");

  /* JSON has no NaN: the member is left out rather than breaking the
     whole file */
  DeviceConfigArray odd;
  odd[1].port_type = PortType::DroidSoarV2;
  odd[1].sensor_offset = NAN;
  odd[1].sensor_factor = INFINITY;
  EXPECT_EQ(ToJson(odd),
            R"({"version":1,"ports":[{"index":1,"type":"droidsoar_v2"}]})");
}

TEST(DevicePortsJsonTest, RoundTrip)
{
  const std::string long_path = "/dev/serial/by-id/usb-" + std::string(178, 'q');

  DeviceConfigArray written;
  for (unsigned i = 0; i < NUMDEV; ++i) {
    DeviceConfig &c = written[i];
    c.port_type = PortType(i + 1);
    c.baud_rate = 115200;
    c.bulk_baud_rate = 230400;
    c.path = i == 0 ? long_path : "/dev/ttyS" + std::to_string(i);
    c.port_name = "Name \xc3\xa4 \"" + std::to_string(i) + "\"";
    c.bluetooth_mac = "00:11:22:33:44:55";
    c.ioio_uart_id = 4;
    c.i2c_bus = 1;
    c.i2c_addr = 0x76;
    c.pressure_use = 0;
    c.sensor_offset = -1.25;
    c.sensor_factor = 0.1;
    c.instrument_alignment = DeviceConfig::InstrumentAlignment::FixedAndAligned;
    c.engine_type = DeviceConfig::EngineType::TwoStrokeOneIgnition;
    c.driver_name = "LX";
    c.use_second_device = true;
    c.driver2_name = "FLARM";
    c.ip_address = "10.0.0.2";
    c.tcp_port = 2000;
    c.enabled = false;
    c.k6bt = true;
    c.sync_to_device = false;
    c.sync_from_device = false;
    c.send_position = false;
    c.polar_sync = DeviceConfig::PolarSync::ReceiveFromDevice;
  }

  const std::string text = ToJson(written);

  DeviceConfigArray read = MarkedSlots();
  ASSERT_TRUE(DevicePortsFromJson(boost::json::parse(text), read));

  for (unsigned i = 0; i < NUMDEV; ++i) {
    const DeviceConfig &c = written[i], &r = read[i];
    EXPECT_EQ(r.port_type, c.port_type) << i;
    EXPECT_EQ(r.baud_rate, c.baud_rate);
    EXPECT_EQ(r.bulk_baud_rate, c.bulk_baud_rate);
    EXPECT_EQ(r.path, std::string_view{c.path});
    EXPECT_EQ(r.port_name, std::string_view{c.port_name});
    EXPECT_EQ(r.bluetooth_mac, std::string_view{c.bluetooth_mac});
    EXPECT_EQ(r.ioio_uart_id, c.ioio_uart_id);
    EXPECT_EQ(r.i2c_bus, c.i2c_bus);
    EXPECT_EQ(r.i2c_addr, c.i2c_addr);
    EXPECT_EQ(r.pressure_use, c.pressure_use);
    EXPECT_EQ(r.sensor_offset, c.sensor_offset);
    EXPECT_EQ(r.sensor_factor, c.sensor_factor);
    /* the alignment lives only in the profile */
    EXPECT_EQ(r.instrument_alignment, DeviceConfig::InstrumentAlignment::DontUse);
    EXPECT_EQ(r.engine_type, c.engine_type);
    EXPECT_EQ(r.driver_name, "LX");
    EXPECT_TRUE(r.use_second_device);
    EXPECT_EQ(r.driver2_name, "FLARM");
    EXPECT_EQ(r.ip_address, "10.0.0.2");
    EXPECT_EQ(r.tcp_port, 2000u);
    EXPECT_FALSE(r.enabled);
    EXPECT_TRUE(r.k6bt);
    EXPECT_FALSE(r.sync_to_device);
    EXPECT_FALSE(r.sync_from_device);
    EXPECT_FALSE(r.send_position);
    EXPECT_EQ(r.polar_sync, c.polar_sync);
  }
}

TEST(DevicePortsJsonTest, ReadRules)
{
  /* not the file's shape: nothing is touched */
  for (const char *text : {"{}", R"({"ports":{}})", R"({"ports":null})", "[]",
                           R"("ports")"}) {
    DeviceConfigArray slots = MarkedSlots();
    EXPECT_FALSE(DevicePortsFromJson(boost::json::parse(text), slots)) << text;
    EXPECT_EQ(slots[0].driver_name, "Marker") << text;
  }

  /* an empty list is ten disabled default slots */
  {
    DeviceConfigArray slots = MarkedSlots();
    EXPECT_TRUE(DevicePortsFromJson(boost::json::parse(R"({"ports":[]})"), slots));
    for (const auto &slot : slots) {
      EXPECT_EQ(slot.port_type, PortType::Disabled);
      EXPECT_TRUE(slot.driver_name.empty());
    }
  }

  DeviceConfigArray slots = MarkedSlots();
  ASSERT_TRUE(DevicePortsFromJson(boost::json::parse(R"({"version":7,"ports":[
    {"index":12,"type":"serial","driver":"LX"},
    {"index":-1,"type":"serial","driver":"LX"},
    {"index":"0","type":"serial","driver":"LX"},
    {"type":"serial","driver":"LX"},
    5, "slot", null, [1],
    {"index":1},
    {"index":2,"type":"serial","driver":"LX","baud_rate":9600},
    {"index":2,"type":"tcp_client"},
    {"index":3,"type":"warp","driver":7,"enabled":"no","baud_rate":-5,
     "tcp_port":1.5,"pressure_use":4,"engine_type":3,"polar_sync":3,
     "sensor_offset":2,"sensor_factor":"1"},
    {"index":4,"type":"serial","baud_rate":4294976896,
     "driver":"0123456789012345678901234567890123456789",
     "path":"/dev/)" + std::string(300, 'x') + R"(",
     "second_driver":"\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4"},
    {"index":5,"type":"serial","pressure_use":3,"polar_sync":2,"i2c_addr":4294967295}
  ]})"), slots));

  EXPECT_EQ(slots[0].port_type, PortType::Disabled);
  EXPECT_TRUE(slots[0].driver_name.empty());
  EXPECT_EQ(slots[1].port_type, PortType::Disabled);
  EXPECT_TRUE(slots[1].driver_name.empty());
  EXPECT_TRUE(slots[1].enabled);

  /* a later object replaces the earlier one completely */
  EXPECT_EQ(slots[2].port_type, PortType::TcpClient);
  EXPECT_TRUE(slots[2].driver_name.empty());
  EXPECT_EQ(slots[2].baud_rate, 4800u);

  /* members of the wrong type or range give the defaults */
  const DeviceConfig &d = slots[3];
  EXPECT_EQ(d.port_type, PortType::Disabled);
  EXPECT_TRUE(d.driver_name.empty());
  EXPECT_TRUE(d.enabled);
  EXPECT_EQ(d.baud_rate, 4800u);
  EXPECT_EQ(d.tcp_port, 4353u);
  EXPECT_EQ(d.pressure_use, 2);
  EXPECT_EQ(d.engine_type, DeviceConfig::EngineType::FourStrokeOneIgnition);
  EXPECT_EQ(d.polar_sync, DeviceConfig::PolarSync::Off);
  EXPECT_EQ(d.sensor_offset, 2.);
  EXPECT_EQ(d.sensor_factor, 0.);

  /* integers are cut to 32 bits, texts to their fields at a character */
  const DeviceConfig &e = slots[4];
  EXPECT_EQ(e.baud_rate, 9600u);
  EXPECT_EQ(e.driver_name, "0123456789012345678901234567890");
  EXPECT_EQ(e.path.length(), 255u);
  EXPECT_EQ(e.driver2_name.length(), 30u);

  EXPECT_EQ(slots[5].pressure_use, 3);
  EXPECT_EQ(slots[5].polar_sync, DeviceConfig::PolarSync::SendToDevice);
  EXPECT_EQ(slots[5].i2c_addr, 4294967295u);

  for (unsigned i = 6; i < NUMDEV; ++i)
    EXPECT_EQ(slots[i].port_type, PortType::Disabled) << i;
}

TEST(DevicePortsJsonTest, OldPortFileKeys)
{
  const struct {
    const char *key, *expected;
  } cases[] = {
    {"Port1Type", "PortType"},
    {"Port1Driver", "DeviceA"},
    {"Port2Path", "Port2Path"},
    {"Port2Driver", "DeviceB"},
    {"Port10Driver", "DeviceJ"},
    {"Port10Type", "Port10Type"},
    {"Port11Driver", "Port11Driver"},
    {"Port0Driver", "Port0Driver"},
    {"Port99999999999999999999Driver", "Port99999999999999999999Driver"},
    {"PortType", "PortType"},
    {"Portable", "Portable"},
    {"Port1", "Port"},
    {"DeviceA", "DeviceA"},
    {"SpeedIndex", "SpeedIndex"},
  };

  for (const auto &c : cases)
    EXPECT_EQ(ConvertOldPortKey(c.key), c.expected) << c.key;
}

TEST_F(DevicePortsFileTest, FileRoundTripWithLongPath)
{
  const std::string by_id = "/dev/serial/by-id/usb-Silicon_Labs_CP2102_USB_to_UART_"
    "Bridge_Controller_0001-if00-port0";

  DeviceConfigArray slots;
  slots[0].port_type = PortType::Serial;
  slots[0].path = by_id;
  slots[0].driver_name = "LX";
  slots[9].port_type = PortType::TcpClient;
  slots[9].ip_address = "192.0.2.7";
  ASSERT_TRUE(WriteDevicePortsFile(slots));

  const std::string text = ReadFile(PortsFile());
  EXPECT_EQ(text.find_first_of(" \n\r\t"), std::string::npos);
  EXPECT_NE(text.find(by_id), std::string::npos);
  EXPECT_FALSE(fs::exists(config / "Zeplor" / "device_ports.tmp"));

  DeviceConfigArray read = MarkedSlots();
  ASSERT_TRUE(ReadDevicePortsFile(read));
  EXPECT_EQ(read[0].path, by_id);
  EXPECT_EQ(read[0].driver_name, "LX");
  EXPECT_EQ(read[9].ip_address, "192.0.2.7");
  EXPECT_EQ(read[5].port_type, PortType::Disabled);

  /* and on through the profile keys and back into the file */
  ProfileMap &profile = Profile::GetMap();
  SaveDeviceConfig(profile, 0, read[0]);
  DeviceConfigArray from_profile;
  SetDeviceConfigDefaults(from_profile);
  LoadDeviceConfig(profile, 0, from_profile[0]);
  EXPECT_EQ(from_profile[0].path, by_id);
  ASSERT_TRUE(WriteDevicePortsFile(from_profile));
  DeviceConfigArray again;
  ASSERT_TRUE(ReadDevicePortsFile(again));
  EXPECT_EQ(again[0].path, by_id);
  EXPECT_EQ(again[0].port_type, PortType::Serial);
}

TEST_F(DevicePortsFileTest, BrokenFileKeepsTheSlots)
{
  for (const char *text : {R"({"ports":[)", "", "\xff\xfe", R"({"ports":[]} x)"}) {
    WriteFile(PortsFile(), text);
    DeviceConfigArray slots = MarkedSlots();
    EXPECT_FALSE(ReadDevicePortsFile(slots)) << text;
    EXPECT_EQ(slots[4].driver_name, "Marker");
  }
  EXPECT_NE(NewLog().find("Failed to read the device ports: "), std::string::npos);
  EXPECT_NE(NewLog().find(PortsFile().string()), std::string::npos);

  /* a missing file is no error */
  fs::remove(PortsFile());
  const std::string before = NewLog();
  DeviceConfigArray slots;
  EXPECT_FALSE(ReadDevicePortsFile(slots));
  EXPECT_EQ(NewLog(), before);
}

TEST_F(DevicePortsFileTest, StartupFromProfileSwitch)
{
  GetSystemSettings().devices_in_profile = true;
  WriteFile(PortsFile(), R"({"ports":[{"index":0,"type":"serial","path":"COM9"}]})");

  DeviceConfigArray slots;
  SetDeviceConfigDefaults(slots);
  slots[2].port_type = PortType::Serial;
  slots[2].path = "\\\\.\\COM7";
  LoadDevicePorts(slots);

  /* the file is not consulted */
  EXPECT_EQ(slots[0].path, "COM1");
  EXPECT_EQ(slots[2].path, "COM7");
  EXPECT_EQ(Profile::GetMap().GetView("Port3Path"), "COM7");
  EXPECT_FALSE(Profile::GetMap().Exists("PortPath"));

  const std::string log = NewLog();
  EXPECT_NE(log.find("Device ports: profile"), std::string::npos);
  EXPECT_NE(log.find("Device ports: slot 2 now on COM7"), std::string::npos);
}

TEST_F(DevicePortsFileTest, StartupFromFile)
{
  WriteFile(PortsFile(),
            R"({"version":1,"ports":[{"index":0,"type":"serial","path":"\\\\.\\COM7"}]})");

  DeviceConfigArray slots;
  SetDeviceConfigDefaults(slots);
  slots[1].port_type = PortType::Serial;
  LoadDevicePorts(slots);

  EXPECT_EQ(slots[0].path, "COM7");
  EXPECT_EQ(slots[0].driver_name, "");
  EXPECT_EQ(slots[1].port_type, PortType::Disabled);
  /* the profile is untouched, the file written again */
  EXPECT_TRUE(Profile::GetMap().empty());
  EXPECT_EQ(ReadFile(PortsFile()),
            R"({"version":1,"ports":[{"index":0,"type":"serial","path":"COM7"}]})");

  const std::string log = NewLog();
  EXPECT_NE(log.find("Device ports: " + PortsFile().string()), std::string::npos);
  EXPECT_NE(log.find("Device ports: slot 0 now on COM7"), std::string::npos);
}

TEST_F(DevicePortsFileTest, StartupConvertsOldFile)
{
  /* an empty object is no file of ours: the old file is taken, and the
     unreadable one kept aside */
  WriteFile(PortsFile(), "{}");
  WriteFile(data / "device_ports.zpd",
            "Port1Type=\"serial\"\nPort1Path=\"\\\\.\\COM4\"\nPort1Driver=\"LX\"\n"
            "Port2Type=\"tcp_client\"\nPort2IPAddress=\"10.0.0.2\"\nPort2Driver=\"FLARM\"\n");

  DeviceConfigArray slots;
  SetDeviceConfigDefaults(slots);
  LoadDevicePorts(slots);

  EXPECT_EQ(slots[0].port_type, PortType::Serial);
  EXPECT_EQ(slots[0].path, "COM4");
  EXPECT_EQ(slots[0].driver_name, "LX");
  EXPECT_EQ(slots[1].port_type, PortType::TcpClient);
  EXPECT_EQ(slots[1].ip_address, "10.0.0.2");
  EXPECT_EQ(slots[1].driver_name, "FLARM");

  EXPECT_EQ(ReadFile(config / "Zeplor" / "device_ports.zpd.bak"), "{}");
  DeviceConfigArray again;
  ASSERT_TRUE(ReadDevicePortsFile(again));
  EXPECT_EQ(again[0].path, "COM4");
  EXPECT_EQ(again[1].driver_name, "FLARM");

  const std::string log = NewLog();
  EXPECT_NE(log.find("Device ports: converted from " + (data / "device_ports.zpd").string()),
            std::string::npos);
  EXPECT_NE(log.find("Device ports: slot 0 now on COM4"), std::string::npos);
}

TEST_F(DevicePortsFileTest, StartupTakesOverTheProfile)
{
  /* an old file without entries is no conversion */
  WriteFile(data / "device_ports.zpd", "# nothing\n");

  DeviceConfigArray slots;
  SetDeviceConfigDefaults(slots);
  slots[4].port_type = PortType::UdpPort;
  slots[4].tcp_port = 10110;
  LoadDevicePorts(slots);

  EXPECT_EQ(slots[0].path, "COM1");
  EXPECT_EQ(slots[4].tcp_port, 10110u);
  EXPECT_NE(NewLog().find("Device ports: taken over from the profile"), std::string::npos);

  DeviceConfigArray read;
  ASSERT_TRUE(ReadDevicePortsFile(read));
  EXPECT_EQ(read[0].path, "COM1");
  EXPECT_EQ(read[0].driver_name, "Generic");
  EXPECT_EQ(read[4].port_type, PortType::UdpPort);
}

TEST_F(DevicePortsFileTest, StartupWithoutSettingsDirectory)
{
  /* a regular file where the settings directory should be */
  WriteFile(root / "blocked", "x");
  SetEnvironment("XDG_CONFIG_HOME", (root / "blocked").c_str());
  DeinitialiseDataPath();
  SetSingleDataPath(data.c_str());
  InitialiseDataPath();

  DeviceConfigArray slots;
  SetDeviceConfigDefaults(slots);
  LoadDevicePorts(slots);

  EXPECT_EQ(slots[0].path, "COM1");
  const std::string log = NewLog();
  EXPECT_NE(log.find("Cannot create the directory for the device ports"), std::string::npos);
  EXPECT_NE(log.find("Device ports: no file, using the profile"), std::string::npos);
}

TEST_F(DevicePortsFileTest, OldFileErrors)
{
  DeviceConfigArray slots = MarkedSlots();
  EXPECT_FALSE(ConvertOldPortFile((data / "missing.zpd").c_str(), slots));
  EXPECT_NE(NewLog().find("Failed to read the old device port file"), std::string::npos);
  EXPECT_EQ(slots[0].driver_name, "Marker");

  WriteFile(data / "empty.zpd", "");
  EXPECT_FALSE(ConvertOldPortFile((data / "empty.zpd").c_str(), slots));
  EXPECT_EQ(slots[0].driver_name, "Marker");
}

TEST_F(DevicePortsFileTest, SaveToFileOrProfile)
{
  DeviceConfigArray slots;
  SetDeviceConfigDefaults(slots);

  DeviceConfig edited;
  edited.port_type = PortType::TcpPort;
  edited.tcp_port = 4352;
  edited.driver_name = "Condor";
  ASSERT_TRUE(SaveDevicePorts(slots, 6, edited));
  EXPECT_EQ(slots[6].driver_name, "Condor");
  EXPECT_TRUE(Profile::GetMap().empty());

  DeviceConfigArray read;
  ASSERT_TRUE(ReadDevicePortsFile(read));
  EXPECT_EQ(read[6].port_type, PortType::TcpPort);
  EXPECT_EQ(read[6].tcp_port, 4352u);
  EXPECT_EQ(read[0].path, "COM1");

  EXPECT_FALSE(SaveDevicePorts(slots, NUMDEV, edited));

  /* with the switch on, only that slot's profile keys are written */
  GetSystemSettings().devices_in_profile = true;
  fs::remove(PortsFile());
  edited.driver_name = "Vega";
  ASSERT_TRUE(SaveDevicePorts(slots, 7, edited));
  EXPECT_FALSE(fs::exists(PortsFile()));
  EXPECT_EQ(Profile::GetMap().GetView("Port8Type"), "tcp_listener");
  EXPECT_EQ(Profile::GetMap().GetView("DeviceH"), "Vega");
  EXPECT_FALSE(Profile::GetMap().Exists("DeviceG"));
}
