#include "DeviceConfigProfile.hpp"
#include "FlightData/Profile/ProfileMap.hpp"

#include <fmt/format.h>

#include <string>

namespace {

/** "Port" + slot number (none for slot A) + @p suffix */
std::string
MakeKey(unsigned index, std::string_view suffix)
{
  return index == 0
    ? fmt::format("Port{}", suffix)
    : fmt::format("Port{}{}", index + 1, suffix);
}

/** "DeviceA" ... "DeviceJ" */
std::string
MakeDeviceNameKey(unsigned index)
{
  return fmt::format("Device{}", char('A' + index));
}

/** "SpeedIndex", "Speed2Index", ... */
std::string
MakeSpeedIndexKey(unsigned index)
{
  return index == 0
    ? std::string{"SpeedIndex"}
    : fmt::format("Speed{}Index", index + 1);
}

/** Copies the key's text into @p dest; a missing key, or a value that is
    not valid UTF-8, leaves it alone. */
template<std::size_t N>
bool
ReadText(const ProfileMap &map, std::string_view key, StaticString<N> &dest) noexcept
{
  if (!map.Exists(key))
    return false;

  char buffer[N];
  if (!map.GetCString(key, buffer, N))
    return false;

  dest = buffer;
  return true;
}

/** An integer within 0..@p max, else 0 (also when missing). */
std::uint8_t
ReadSmallEnum(const ProfileMap &map, std::string_view key, int max) noexcept
{
  int value;
  if (!map.GetInteger(key, value) || value < 0 || value > max)
    return 0;
  return std::uint8_t(value);
}

/** The path a legacy port index stood for. */
std::string
LegacyIndexToComName(unsigned n)
{
  if (n <= 9)
    return fmt::format("COM{}", n + 1);
  if (n == 10)
    return "COM0";
  return fmt::format("COM{}", n);
}

constexpr std::uint32_t legacy_baud_rates[] = {
  1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200,
};

void
DoLoadDeviceConfig(const ProfileMap &map, unsigned index, DeviceConfig &config)
{
  bool have_type = false;
  if (const std::string_view text = map.GetView(MakeKey(index, "Type"));
      text.data() != nullptr) {
    if (const auto type = StringToPortType(text)) {
      config.port_type = *type;
      have_type = true;
    }
  }

  ReadText(map, MakeKey(index, "BluetoothMAC"), config.bluetooth_mac);

  map.GetUnsigned(MakeKey(index, "IOIOUartID"), config.ioio_uart_id);

  if (!ReadText(map, MakeKey(index, "IPAddress"), config.ip_address))
    config.ip_address.clear();

  if (!map.GetUnsigned(MakeKey(index, "TCPPort"), config.tcp_port))
    config.tcp_port = 4353;

  config.path.clear();
  if (config.port_type == PortType::SpectateFile) {
    ReadText(map, MakeKey(index, "Path"), config.path);
  } else if (config.port_type == PortType::Serial ||
             config.port_type == PortType::UsbSerial || !have_type) {
    const std::string path_key = MakeKey(index, "Path");
    if (map.Exists(path_key)) {
      ReadText(map, path_key, config.path);
    } else if (unsigned n; map.GetUnsigned(MakeKey(index, "Index"), n)) {
      config.path = LegacyIndexToComName(n);
      config.port_type = PortType::Serial;
    }
  }

  ReadText(map, MakeKey(index, "PortName"), config.port_name);

  if (config.port_type == PortType::SpectateFile)
    config.SetDefaultSpectatePath();

  if (!map.GetUnsigned(MakeKey(index, "BaudRate"), config.baud_rate)) {
    if (unsigned speed_index;
        map.GetUnsigned(MakeSpeedIndexKey(index), speed_index) &&
        speed_index < std::size(legacy_baud_rates))
      config.baud_rate = legacy_baud_rates[speed_index];
  }

  if (!map.GetUnsigned(MakeKey(index, "BulkBaudRate"), config.bulk_baud_rate))
    config.bulk_baud_rate = 0;

  ReadText(map, MakeDeviceNameKey(index), config.driver_name);

  map.GetBool(MakeKey(index, "Enabled"), config.enabled);
  map.GetBool(MakeKey(index, "SyncFromDevice"), config.sync_from_device);
  map.GetBool(MakeKey(index, "SyncToDevice"), config.sync_to_device);
  map.GetBool(MakeKey(index, "SendPosition"), config.send_position);
  map.GetBool(MakeKey(index, "K6Bt"), config.k6bt);

  map.GetUnsigned(MakeKey(index, "I2C_Bus"), config.i2c_bus);
  map.GetUnsigned(MakeKey(index, "I2C_Addr"), config.i2c_addr);

  if (int value; map.GetInteger(MakeKey(index, "PressureUse"), value))
    config.pressure_use = value;

  map.GetDouble(MakeKey(index, "SensorOffset"), config.sensor_offset);
  map.GetDouble(MakeKey(index, "SensorFactor"), config.sensor_factor);

  map.GetBool(MakeKey(index, "UseSecondDevice"), config.use_second_device);
  ReadText(map, MakeKey(index, "SecondDevice"), config.driver2_name);

  config.engine_type = DeviceConfig::EngineType(
    ReadSmallEnum(map, MakeKey(index, "EngineType"), 3));
  config.polar_sync = DeviceConfig::PolarSync(
    ReadSmallEnum(map, MakeKey(index, "PolarSync"), 2));
  config.instrument_alignment = DeviceConfig::InstrumentAlignment(
    ReadSmallEnum(map, MakeKey(index, "InstrumentAlignment"), 2));
}

} // namespace

void
LoadDeviceConfig(const ProfileMap &map, unsigned index,
                 DeviceConfig &config) noexcept
{
  try {
    DoLoadDeviceConfig(map, index, config);
  } catch (...) {
    /* only the key texts allocate; out of memory keeps what was read */
  }
}

void
SaveDeviceConfig(ProfileMap &map, unsigned index, const DeviceConfig &config)
{
  if (const char *type = PortTypeToString(config.port_type))
    map.SetString(MakeKey(index, "Type"), type);

  map.SetString(MakeKey(index, "BluetoothMAC"), config.bluetooth_mac);
  map.SetUnsigned(MakeKey(index, "IOIOUartID"), config.ioio_uart_id);
  map.SetString(MakeKey(index, "Path"), config.path);
  map.SetString(MakeKey(index, "PortName"), config.port_name);
  map.SetUnsigned(MakeKey(index, "BaudRate"), config.baud_rate);
  map.SetUnsigned(MakeKey(index, "BulkBaudRate"), config.bulk_baud_rate);
  map.SetString(MakeKey(index, "IPAddress"), config.ip_address);
  map.SetUnsigned(MakeKey(index, "TCPPort"), config.tcp_port);
  map.SetString(MakeDeviceNameKey(index), config.driver_name);
  map.SetBool(MakeKey(index, "Enabled"), config.enabled);
  map.SetBool(MakeKey(index, "SyncFromDevice"), config.sync_from_device);
  map.SetBool(MakeKey(index, "SyncToDevice"), config.sync_to_device);
  map.SetBool(MakeKey(index, "SendPosition"), config.send_position);
  map.SetBool(MakeKey(index, "K6Bt"), config.k6bt);
  map.SetUnsigned(MakeKey(index, "I2C_Bus"), config.i2c_bus);
  map.SetUnsigned(MakeKey(index, "I2C_Addr"), config.i2c_addr);
  map.SetInteger(MakeKey(index, "PressureUse"), config.pressure_use);

  /* only these sensors use the calibration */
  const bool calibrated = config.port_type == PortType::DroidSoarV2 ||
    config.port_type == PortType::IoioI2cPressureSensor;
  map.SetDouble(MakeKey(index, "SensorOffset"),
                calibrated ? config.sensor_offset : 0.);
  map.SetDouble(MakeKey(index, "SensorFactor"),
                calibrated ? config.sensor_factor : 0.);

  map.SetBool(MakeKey(index, "UseSecondDevice"), config.use_second_device);
  map.SetString(MakeKey(index, "SecondDevice"), config.driver2_name);
  map.SetUnsigned(MakeKey(index, "EngineType"), unsigned(config.engine_type));
  map.SetUnsigned(MakeKey(index, "PolarSync"), unsigned(config.polar_sync));
  map.SetUnsigned(MakeKey(index, "InstrumentAlignment"),
                  unsigned(config.instrument_alignment));
}

void
LoadDeviceConfigs(const ProfileMap &map,
                  std::span<DeviceConfig, NUMDEV> slots) noexcept
{
  for (unsigned i = 0; i < NUMDEV; ++i)
    LoadDeviceConfig(map, i, slots[i]);
}
