#include "Dialogs/Device/DeviceListModel.hpp"
#include "FlightData/NMEAInfo.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace {

NMEAInfo
Record(const std::function<void(NMEAInfo &)> &fill)
{
  NMEAInfo r;
  r.Reset();
  r.clock = 100;
  r.alive.Update(100);
  fill(r);
  return r;
}

DeviceConfig
SerialConfig(const char *driver = "Generic")
{
  DeviceConfig c;
  c.port_type = PortType::Serial;
  c.path = "/dev/ttyUSB0";
  c.driver_name = driver;
  return c;
}

DeviceListFlags
Flags(const NMEAInfo &record)
{
  DeviceSlotState state;
  state.config = SerialConfig();
  state.status = PortStatus::Ready;
  return ComputeDeviceListFlags(state.config, &state, record);
}

std::string
Describe(const std::vector<DeviceListItem> &items)
{
  /* text, "*" for bold, "!" for red */
  std::string s;
  for (const auto &i : items) {
    if (!s.empty())
      s += "; ";
    s += i.text;
    if (i.bold)
      s += "*";
    if (i.error)
      s += "!";
  }
  return s;
}

} // namespace

TEST(DeviceList, StreamPortTypes)
{
  for (unsigned t = 0; t <= 20; ++t) {
    const bool expected =
      t == 1 || t == 2 || t == 3 || t == 4 || t == 10 || t == 11 || t == 12 ||
      t == 13 || t == 15 || t == 17 || t == 18;
    EXPECT_EQ(IsStreamPortType(PortType(t)), expected) << t;
  }
}

/* Slot states in, flag lines out: the first alive slot that supplies a
   value shows it bold, later ones normal. */
TEST(DeviceList, FlagLines)
{
  const auto gps = [](NMEAInfo &r) {
    r.location_available.Update(100);
    r.gps.fix_quality_available.Update(100);
  };
  const auto pressure = [](NMEAInfo &r) { r.static_pressure_available.Update(100); };
  const auto qne = [](NMEAInfo &r) { r.pressure_altitude_available.Update(100); };
  const auto battery = [](double level) {
    return [level](NMEAInfo &r) {
      r.battery_level = level;
      r.battery_level_available.Update(100);
    };
  };
  const auto nothing = [](NMEAInfo &) {};
  const auto bad_gps = [](NMEAInfo &r) { r.gps.fix_quality_available.Update(100); };
  const auto dead = [](NMEAInfo &r) { r.alive.Clear(); r.location_available.Update(100); };

  struct Case {
    const char *name;
    std::vector<std::function<void(NMEAInfo &)>> slots;
    unsigned slot;
    const char *expected;
  };
  const Case cases[] = {
    {"first GPS", {gps, gps}, 0, "GPS fix*"},
    {"second GPS", {gps, gps}, 1, "GPS fix"},
    {"a dead slot takes nothing", {dead, gps}, 1, "GPS fix*"},
    {"QNE after Pressure", {pressure, qne}, 1, "Connected; QNE"},
    {"Pressure after QNE", {qne, pressure}, 1, "Connected; Pressure"},
    {"QNE alone", {nothing, qne}, 1, "Connected; QNE*"},
    {"battery 9 %", {battery(9.7)}, 0, "Connected; Battery=9%*!"},
    {"battery 10 %", {battery(10)}, 0, "Connected; Battery=10%"},
    {"no battery", {nothing}, 0, "Connected"},
    {"bad GPS", {bad_gps}, 0, "Bad GPS*!"},
  };

  for (const auto &c : cases) {
    std::array<DeviceListFlags, 10> flags{};
    for (unsigned i = 0; i < c.slots.size(); ++i)
      flags[i] = Flags(Record(c.slots[i]));
    EXPECT_EQ(Describe(BuildDeviceFlagItems(flags, c.slot)), c.expected)
      << c.name;
  }
}

TEST(DeviceList, FlagsFromTheDescriptor)
{
  NMEAInfo idle;
  idle.Reset();

  /* no descriptor: busy */
  EXPECT_TRUE(ComputeDeviceListFlags(SerialConfig(), nullptr, idle).busy);

  /* the manager did not open an enabled slot */
  DeviceSlotState state;
  state.config.port_type = PortType::Disabled;
  state.status = PortStatus::Failed;
  const auto f = ComputeDeviceListFlags(SerialConfig(), &state, idle);
  EXPECT_TRUE(f.duplicate);
  EXPECT_TRUE(f.error);
  EXPECT_FALSE(f.alive);
  EXPECT_EQ(f.battery, 255);

  /* GDL90 only on a stream port of that driver */
  state.config = SerialConfig("GDL90");
  state.status = PortStatus::Ready;
  const auto alive = Record([](NMEAInfo &r) {
    r.device.product = "ForeFlight";
    r.attitude.heading_available.Update(100);
  });
  const auto g = ComputeDeviceListFlags(state.config, &state, alive);
  EXPECT_TRUE(g.gdl90);
  EXPECT_TRUE(g.foreflight_id);
  EXPECT_TRUE(g.foreflight_ahrs);
  state.config.driver_name = "Generic";
  EXPECT_FALSE(ComputeDeviceListFlags(state.config, &state, alive).gdl90);
}

TEST(DeviceList, StatusTexts)
{
  DeviceListFlags f;
  DeviceConfig serial = SerialConfig();
  DeviceConfig disabled_port;
  DeviceConfig switched_off = serial;
  switched_off.enabled = false;
  DeviceConfig bluetooth = serial;
  bluetooth.port_type = PortType::Bluetooth;

  struct Case {
    const DeviceConfig &config;
    DeviceListFlags flags;
    const char *error;
    bool simulator;
    const char *expected;
  };
  const auto with = [](auto member) {
    DeviceListFlags f;
    f.*member = true;
    return f;
  };
  const Case cases[] = {
    {disabled_port, f, "", false, "Disabled"},
    {switched_off, f, "", false, "Disabled"},
    {serial, f, "", true, "N/A"},
    {bluetooth, f, "", false, "N/A"},
    {serial, with(&DeviceListFlags::duplicate), "", false, "Duplicate"},
    {serial, with(&DeviceListFlags::busy), "", false, "Connecting..."},
    {serial, with(&DeviceListFlags::open), "", false, "No data"},
    {serial, with(&DeviceListFlags::error), "No such file", false, "No such file"},
    {serial, with(&DeviceListFlags::error), "", false, "Error"},
    {serial, f, "", false, "Not connected"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(GetDeviceStatusText(c.config, c.flags, c.error, c.simulator),
              c.expected);
}

TEST(DeviceList, RowTitleAndSeparator)
{
  EXPECT_EQ(GetDeviceRowTitle(2, SerialConfig()), "C: Generic on /dev/ttyUSB0");
  DeviceConfig off;
  EXPECT_EQ(GetDeviceRowTitle(0, off).substr(0, 3), "A: ");

  EXPECT_EQ(GetDeviceListSeparatorHeight(8, 8), 0u);
  EXPECT_EQ(GetDeviceListSeparatorHeight(9, 8), 8u);
  EXPECT_EQ(GetDeviceListSeparatorHeight(10, 12), 12u);
}

TEST(DeviceList, Buttons)
{
  const DeviceConfig serial = SerialConfig();
  DeviceConfig off = serial;
  off.enabled = false;
  const DeviceConfig none;

  DeviceButtonState ready;
  ready.config = serial;
  ready.status = PortStatus::Ready;
  ready.logger = true;

  DeviceButtonState pending = ready;
  pending.reopen_pending = true;

  DeviceButtonState failed = ready;
  failed.status = PortStatus::Failed;
  failed.logger = false;
  failed.manageable = true;

  struct Case {
    const char *name;
    unsigned slot;
    const DeviceConfig *settings;
    const DeviceButtonState *d;
    bool simulator;
    DeviceListButtons expected;
  };
  /* disable, enable caption, reconnect, download, manage, monitor, debug,
     edit */
  const Case cases[] = {
    {"ready", 0, &serial, &ready, false,
     {true, false, true, true, false, true, true, true}},
    {"reopen pending", 0, &serial, &pending, false,
     {true, false, false, true, false, true, true, true}},
    {"simulator", 0, &serial, &ready, true,
     {true, false, false, false, false, false, false, true}},
    {"no devices", 0, &serial, nullptr, false,
     {true, false, false, false, false, false, false, true}},
    {"switched off", 3, &off, &failed, false,
     {true, true, true, false, true, true, false, true}},
    {"no port", 1, &none, &failed, false,
     {false, false, true, false, true, true, false, true}},
    {"reserved slot", 8, &serial, &ready, false,
     {false, false, true, true, false, true, true, false}},
    {"no row", 10, nullptr, nullptr, false,
     {false, false, false, false, false, false, false, false}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ComputeDeviceListButtons(c.slot, c.settings, c.d, c.simulator),
              c.expected) << c.name;
}
