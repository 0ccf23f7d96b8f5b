#include "DriverTestUtil.hpp"
#include "DeviceDriver/InstallDeviceDriverHooks.hpp"
#include "Device/Interface/GenericDevice.hpp"
#include "Device/Port/OpenPort.hpp"

#include <set>

using namespace DriverTest;
using F = DriverRegistryEntry;

TEST(DriverRegistry, FiftyRowsWithTheirFlags)
{
  const struct {
    const char *name;
    const char *display_name;
    std::uint32_t flags;
  } expected[] = {
    {"Generic", "Generic", 0x0000},
    {"CAI 302", "Cambridge CAI302", 0x019E},
    {"EW Logger", "EW Logger", 0x0002},
    {"Altair RU", "Altair Recording Unit", 0x0002},
    {"Vega", "Vega", 0x0190},
    {"CAI GPS-NAV", "Cambridge CAI GPS-NAV", 0x0000},
    {"NmeaOut", "NMEA output", 0x0021},
    {"PosiGraph Logger", "PosiGraph Logger", 0x000E},
    {"Borgelt B50", "Borgelt B50/B800", 0x0180},
    {"XCVario", "XCVario", 0x0180},
    {"Volkslogger", "Volkslogger", 0x000E},
    {"EW MicroRecorder", "EW microRecorder", 0x0002},
    {"LX", "LXNAV", 0x1B8E},
    {"Zander", "Zander / SDI", 0x0080},
    {"FlymasterF1", "Flymaster F1", 0x0000},
    {"XCOM760", "XCOM760", 0x0120},
    {"Condor", "Condor Soaring Simulator", 0x0000},
    {"Leonardo", "Digifly Leonardo", 0x0000},
    /* the flight download is built: the device list offers it */
    {"Flytec", "Flytec 5030 / Brauniger", 0x0004},
    {"ILEC SN10", "ILEC SN10", 0x0000},
    {"Westerboer VW1150", "Westerboer VW1150", 0x0180},
    {"IMI ERIXX", "IMI ERIXX", 0x0006},
    {"FLARM", "FLARM", 0x0016},
    {"FlyNet", "FlyNet Vario", 0x0000},
    {"CProbe", "Compass C-Probe", 0x0000},
    {"Levil AHRS", "Levil AHRS", 0x0000},
    {"EYE", "EYE sensor-box (experimental)", 0x0000},
    {"BlueFly", "BlueFly Vario", 0x0014},
    {"cai_lnav", "Cambridge L-Nav", 0x0020},
    {"OpenVario", "OpenVario", 0x0100},
    {"Larus", "Larus", 0x0110},
    {"Vaulter", "WSI Vaulter", 0x0180},
    {"KRT2", "KRT2", 0x0060},
    {"ATR833", "ATR833", 0x0040},
    {"XCTracer", "XC-Tracer Vario", 0x0000},
    {"ThermalExpress", "Thermal Express", 0x0000},
    {"ACD", "Air Control Display", 0x0180},
    {"Condor3", "Condor Soaring Simulator 3", 0x0000},
    {"Condor3UDP", "Condor Soaring Simulator 3 (UDP telemetry)", 0x0080},
    {"Condor3Spectate", "Condor Soaring Simulator 3 (Spectate multiplayer)", 0x0000},
    {"LxEos", "Lx Eos / Era", 0x0186},
    {"Stratux", "Stratux", 0x0010},
    {"LoEFGREN", "L\xC3\xB6" "FGREN Variometer", 0x0000},
    {"LX160", "LX160", 0x0480},
    {"GDL90", "GDL90", 0x0050},
    {"Anemoi", "Anemoi", 0x0060},
    {"AR62xx", "Becker AR62xx", 0x0060},
    {"FreeVario", "FreeVario", 0x0180},
    {"RemoteStick", "DivAre Remote Stick", 0x01B0},
    {"RotaryPanel", "DivAre Rotary Panel", 0x01B0},
  };

  ASSERT_EQ(std::size(expected), DRIVER_REGISTRY_SIZE);
  for (unsigned i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].name);
    const auto *entry = GetDriverByIndex(i);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->name, expected[i].name);
    EXPECT_STREQ(entry->display_name, expected[i].display_name);
    EXPECT_EQ(entry->flags, expected[i].flags);
    /* only "NmeaOut" has no driver */
    EXPECT_EQ(entry->create_on_port == nullptr,
              std::string_view{entry->name} == "NmeaOut");
    EXPECT_EQ(GetDriverRegistry()[i], entry);
  }
  EXPECT_EQ(GetDriverByIndex(DRIVER_REGISTRY_SIZE), nullptr);
  EXPECT_EQ(GetDriverRegistry()[DRIVER_REGISTRY_SIZE], nullptr);
}

TEST(DriverRegistry, UnknownNamesGiveGeneric)
{
  for (const char *name : {"", "flarm", "GTAltimeter", "Generic "}) {
    SCOPED_TRACE(name);
    EXPECT_STREQ(FindDriverInRegistry(name).name, "Generic");
  }
  EXPECT_STREQ(FindDriverInRegistry("FLARM").name, "FLARM");
  EXPECT_STREQ(FindDriverInRegistry("Condor3UDP").name, "Condor3UDP");
}

TEST(DriverRegistry, DisplayNames)
{
  EXPECT_EQ(GetDriverDisplayName("LX"), "LXNAV");
  EXPECT_EQ(GetDriverDisplayName("cai_lnav"), "Cambridge L-Nav");
  EXPECT_EQ(GetDriverDisplayName("NoSuchDriver"), "NoSuchDriver");
  EXPECT_EQ(GetDriverDisplayName(""), "");
}

TEST(DriverRegistry, Pickers)
{
  const auto drivers = GetDriverPickerRows();
  const auto second = GetSecondDriverPickerRows();
  EXPECT_EQ(drivers.size(), 48u);
  EXPECT_EQ(second.size(), 50u);

  std::set<std::string_view> names;
  for (const auto *entry : drivers)
    names.insert(entry->name);
  EXPECT_FALSE(names.contains("RemoteStick"));
  EXPECT_FALSE(names.contains("RotaryPanel"));
  /* registry order */
  EXPECT_STREQ(drivers.front()->name, "Generic");
  EXPECT_STREQ(drivers.back()->name, "FreeVario");
  EXPECT_STREQ(second.back()->name, "RotaryPanel");
}

TEST(DriverRegistry, EveryDriverOpensOnAPort)
{
  NullDataHandler handler;
  NullOperationEnvironment env;
  for (unsigned i = 0; const auto *entry = GetDriverByIndex(i); ++i) {
    if (entry->create_on_port == nullptr)
      continue;
    SCOPED_TRACE(entry->name);
    FakePort port{handler};
    DeviceConfig config;
    config.Clear();
    config.driver_name = entry->name;
    auto device = entry->create_on_port(config, port);
    ASSERT_NE(device, nullptr);
    /* the CAI 302 is put into NMEA mode from its command prompt */
    if (std::string_view{entry->name} == "CAI 302")
      port.Schedule(std::chrono::milliseconds{100}, "cmd>");
    EXPECT_TRUE(device->EnableNMEA(env));
  }

  FakePort port{handler};
  DeviceConfig config;
  config.Clear();

  /* the traffic, LX, recorder, vario, radio and control rows have drivers
     of their own */
  for (const char *name :
       {"FLARM", "GDL90", "Stratux", "LX", "LX160", "PosiGraph Logger",
        "LxEos", "Volkslogger", "IMI ERIXX", "CAI 302", "EW Logger",
        "EW MicroRecorder", "Altair RU", "Flytec", "BlueFly", "Vega",
        "KRT2", "ATR833", "AR62xx", "XCOM760", "ACD", "RemoteStick",
        "RotaryPanel"}) {
    auto device = FindDriverInRegistry(name).create_on_port(config, port);
    EXPECT_EQ(dynamic_cast<GenericDevice *>(device.get()), nullptr) << name;
  }
}

TEST(DriverRegistry, InstallReplacesTheBuiltInTable)
{
  /* the tests of this program run without the program's hooks */
  ASSERT_FALSE(find_driver_by_name.IsInstalled());
  EXPECT_STREQ(FindDriverByName("XCTracer").name, "Generic");
  InstallDeviceDriverHooks();
  EXPECT_STREQ(FindDriverByName("XCTracer").name, "XCTracer");
  EXPECT_STREQ(FindDriverByName("flarm").name, "Generic");

  NullDataHandler handler;
  auto port = create_spectate_file_port("/nonexistent/spectate.json", "",
                                        nullptr, handler);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(&port->GetInnermostPort(), port.get());

  find_driver_by_name.Reset();
  create_spectate_file_port.Reset();
}
