#include "DevicePortsFile.hpp"
#include "DeviceConfigProfile.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/ProfileFile.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "FlightData/Profile/SystemSettings.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/IO/FileReader.hpp"
#include "Foundation/IO/JsonReader.hpp"
#include "Foundation/IO/JsonStream.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <sys/stat.h>

namespace json = boost::json;

namespace {

constexpr const char *FILE_NAME = "device_ports.zpd";

/* where an unreadable file is kept before a new one replaces it */
constexpr const char *UNREADABLE_FILE_NAME = "device_ports.zpd.bak";

bool
IsRegularFile(Path path) noexcept
{
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

/* writing: a member only where it differs from the default */

template<std::size_t N>
void
PutText(json::object &o, std::string_view key, const StaticString<N> &value,
        const StaticString<N> &default_value)
{
  if (value != std::string_view{default_value})
    o[key] = std::string_view{value};
}

void
PutUnsigned(json::object &o, std::string_view key, std::uint64_t value,
            std::uint64_t default_value)
{
  if (value != default_value)
    o[key] = value;
}

void
PutBool(json::object &o, std::string_view key, bool value, bool default_value)
{
  if (value != default_value)
    o[key] = value;
}

void
PutDouble(json::object &o, std::string_view key, double value,
          double default_value)
{
  /* JSON has no NaN or infinity: such a value would make the whole file
     unreadable, so it is left out (and reads back as the default) */
  if (value != default_value && std::isfinite(value))
    o[key] = value;
}

json::object
SlotToJson(unsigned index, const DeviceConfig &c)
{
  const DeviceConfig d{};
  json::object o;

  o["index"] = index;
  if (const char *type = PortTypeToString(c.port_type))
    o["type"] = type;

  PutText(o, "driver", c.driver_name, d.driver_name);
  PutBool(o, "enabled", c.enabled, d.enabled);
  PutBool(o, "use_second_driver", c.use_second_device, d.use_second_device);
  PutText(o, "second_driver", c.driver2_name, d.driver2_name);
  PutText(o, "path", c.path, d.path);
  PutText(o, "port_name", c.port_name, d.port_name);
  PutText(o, "bluetooth_mac", c.bluetooth_mac, d.bluetooth_mac);
  PutUnsigned(o, "baud_rate", c.baud_rate, d.baud_rate);
  PutUnsigned(o, "bulk_baud_rate", c.bulk_baud_rate, d.bulk_baud_rate);
  PutText(o, "ip_address", c.ip_address, d.ip_address);
  PutUnsigned(o, "tcp_port", c.tcp_port, d.tcp_port);
  PutUnsigned(o, "ioio_uart_id", c.ioio_uart_id, d.ioio_uart_id);
  PutUnsigned(o, "i2c_bus", c.i2c_bus, d.i2c_bus);
  PutUnsigned(o, "i2c_addr", c.i2c_addr, d.i2c_addr);
  /* the field is signed, the member unsigned: keep the bits */
  PutUnsigned(o, "pressure_use", std::uint32_t(c.pressure_use),
              std::uint32_t(d.pressure_use));
  PutDouble(o, "sensor_offset", c.sensor_offset, d.sensor_offset);
  PutDouble(o, "sensor_factor", c.sensor_factor, d.sensor_factor);
  PutUnsigned(o, "engine_type", unsigned(c.engine_type), unsigned(d.engine_type));
  PutUnsigned(o, "polar_sync", unsigned(c.polar_sync), unsigned(d.polar_sync));
  PutBool(o, "k6bt", c.k6bt, d.k6bt);
  PutBool(o, "sync_from_device", c.sync_from_device, d.sync_from_device);
  PutBool(o, "sync_to_device", c.sync_to_device, d.sync_to_device);
  PutBool(o, "send_position", c.send_position, d.send_position);

  return o;
}

/* reading: a member that is missing or of another type keeps the
   (default) value */

template<std::size_t N>
void
GetText(const json::object &o, std::string_view key, StaticString<N> &dest)
{
  if (const auto *v = o.if_contains(key))
    if (const auto *s = v->if_string())
      dest = std::string_view{*s};
}

/** A non-negative integer. */
bool
GetInteger(const json::value &v, std::uint64_t &value) noexcept
{
  if (const auto *u = v.if_uint64()) {
    value = *u;
    return true;
  }

  if (const auto *i = v.if_int64(); i != nullptr && *i >= 0) {
    value = std::uint64_t(*i);
    return true;
  }

  return false;
}

/** An integer truncated to 32 bits. */
void
GetUnsigned(const json::object &o, std::string_view key, std::uint32_t &dest)
{
  if (const auto *v = o.if_contains(key))
    if (std::uint64_t value; GetInteger(*v, value))
      dest = std::uint32_t(value);
}

/** An integer taken only within 0..@p max. */
template<typename T>
void
GetRanged(const json::object &o, std::string_view key, unsigned max, T &dest)
{
  std::uint32_t value;
  if (const auto *v = o.if_contains(key))
    if (std::uint64_t u; GetInteger(*v, u) && (value = std::uint32_t(u)) <= max)
      dest = T(value);
}

void
GetBool(const json::object &o, std::string_view key, bool &dest)
{
  if (const auto *v = o.if_contains(key))
    if (const auto *b = v->if_bool())
      dest = *b;
}

void
GetDouble(const json::object &o, std::string_view key, double &dest)
{
  if (const auto *v = o.if_contains(key)) {
    if (const auto *d = v->if_double())
      dest = *d;
    else if (const auto *i = v->if_int64())
      dest = double(*i);
    else if (const auto *u = v->if_uint64())
      dest = double(*u);
  }
}

void
SlotFromJson(const json::object &o, DeviceConfig &c)
{
  if (const auto *v = o.if_contains("type"))
    if (const auto *s = v->if_string())
      c.port_type = StringToPortType(std::string_view{*s})
        .value_or(PortType::Disabled);

  GetText(o, "driver", c.driver_name);
  GetBool(o, "enabled", c.enabled);
  GetBool(o, "use_second_driver", c.use_second_device);
  GetText(o, "second_driver", c.driver2_name);
  GetText(o, "path", c.path);
  GetText(o, "port_name", c.port_name);
  GetText(o, "bluetooth_mac", c.bluetooth_mac);
  GetUnsigned(o, "baud_rate", c.baud_rate);
  GetUnsigned(o, "bulk_baud_rate", c.bulk_baud_rate);
  GetText(o, "ip_address", c.ip_address);
  GetUnsigned(o, "tcp_port", c.tcp_port);
  GetUnsigned(o, "ioio_uart_id", c.ioio_uart_id);
  GetUnsigned(o, "i2c_bus", c.i2c_bus);
  GetUnsigned(o, "i2c_addr", c.i2c_addr);
  GetRanged(o, "pressure_use", 3, c.pressure_use);
  GetDouble(o, "sensor_offset", c.sensor_offset);
  GetDouble(o, "sensor_factor", c.sensor_factor);
  GetRanged(o, "engine_type", 3, c.engine_type);
  GetRanged(o, "polar_sync", 2, c.polar_sync);
  GetBool(o, "k6bt", c.k6bt);
  GetBool(o, "sync_from_device", c.sync_from_device);
  GetBool(o, "sync_to_device", c.sync_to_device);
  GetBool(o, "send_position", c.send_position);
}

/**
 * Moves a file that could not be read out of the way before a new one
 * replaces it, so that a damaged or hand-edited file can still be
 * mended.
 */
void
KeepUnreadableFile(Path path) noexcept
{
  if (path.IsNull() || !IsRegularFile(path))
    return;

  try {
    const AllocatedPath keep =
      AllocatedPath::Build(Path{path.GetParent()}, UNREADABLE_FILE_NAME);
    if (File::Replace(path, keep))
      LogFormat("Device ports: kept the unreadable file as {}", keep);
  } catch (...) {
  }
}

} // namespace

AllocatedPath
GetDevicePortsPath()
{
  const AllocatedPath directory = EnsureStoredDirectory();
  return AllocatedPath::Build(Path{directory}, FILE_NAME);
}

json::value
DevicePortsToJson(std::span<const DeviceConfig, NUMDEV> slots)
{
  json::array ports;
  for (unsigned i = 0; i < NUMDEV; ++i) {
    json::object o = SlotToJson(i, slots[i]);
    if (slots[i].port_type == PortType::Disabled && o.size() <= 2)
      continue;
    ports.emplace_back(std::move(o));
  }

  json::object root;
  root["version"] = 1;
  root["ports"] = std::move(ports);
  return root;
}

bool
DevicePortsFromJson(const json::value &root,
                    std::span<DeviceConfig, NUMDEV> slots)
{
  const auto *object = root.if_object();
  if (object == nullptr)
    return false;

  const auto *ports_value = object->if_contains("ports");
  const auto *ports = ports_value != nullptr ? ports_value->if_array() : nullptr;
  if (ports == nullptr)
    return false;

  DeviceConfigArray result{};

  for (const auto &element : *ports) {
    const auto *o = element.if_object();
    if (o == nullptr)
      continue;

    const auto *index_value = o->if_contains("index");
    std::uint64_t index;
    if (index_value == nullptr || !GetInteger(*index_value, index) ||
        index >= NUMDEV)
      continue;

    DeviceConfig &slot = result[index];
    slot.Clear();
    SlotFromJson(*o, slot);
  }

  std::copy(result.begin(), result.end(), slots.begin());
  return true;
}

bool
ReadDevicePortsFile(std::span<DeviceConfig, NUMDEV> slots) noexcept
{
  AllocatedPath path;

  try {
    path = GetDevicePortsPath();
    if (path.IsNull() || !IsRegularFile(path))
      return false;

    json::value root;
    try {
      FileReader reader{path};
      root = Json::Parse(reader);
    } catch (...) {
      std::throw_with_nested(std::runtime_error(std::string{path.ToStringView()}));
    }

    if (!DevicePortsFromJson(root, slots)) {
      LogFormat("Failed to read the device ports: {}: no \"ports\" array", path);
      return false;
    }

    return true;
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        "Failed to read the device ports");
    return false;
  }
}

bool
WriteDevicePortsFile(std::span<const DeviceConfig, NUMDEV> slots) noexcept
{
  try {
    const AllocatedPath directory = EnsureStoredDirectory();
    if (directory.IsNull() || !Directory::Exists(directory)) {
      LogString("Cannot create the directory for the device ports");
      return false;
    }

    FileOutputStream file{AllocatedPath::Build(Path{directory}, FILE_NAME)};
    Json::Serialize(file, DevicePortsToJson(slots));
    file.Commit();
    return true;
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        "Failed to write the device ports");
    return false;
  }
}

std::string
ConvertOldPortKey(std::string_view key)
{
  if (!key.starts_with("Port"))
    return std::string{key};

  std::string_view rest = key.substr(4);
  unsigned n = 0;
  std::size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
    if (n <= NUMDEV)
      n = n * 10 + unsigned(rest[digits] - '0');
    ++digits;
  }

  if (digits == 0 || n < 1 || n > NUMDEV)
    return std::string{key};

  rest.remove_prefix(digits);
  if (rest == "Driver")
    return fmt::format("Device{}", char('A' + n - 1));
  if (n == 1)
    return fmt::format("Port{}", rest);
  return std::string{key};
}

bool
ConvertOldPortFile(Path path, std::span<DeviceConfig, NUMDEV> slots) noexcept
{
  try {
    ProfileMap old_map;
    Profile::LoadFile(old_map, path);
    if (old_map.empty())
      return false;

    ProfileMap map;
    for (const auto &[key, value] : old_map)
      map.Set(ConvertOldPortKey(key), value);

    for (unsigned i = 0; i < NUMDEV; ++i) {
      slots[i].Clear();
      LoadDeviceConfig(map, i, slots[i]);
    }

    return true;
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        "Failed to read the old device port file");
    return false;
  }
}

bool
NormalizeComPortNames(std::span<DeviceConfig, NUMDEV> slots,
                      ProfileMap *profile) noexcept
{
  bool changed = false;

  for (unsigned i = 0; i < NUMDEV; ++i) {
    if (!slots[i].NormalizeComPortName())
      continue;

    changed = true;
    LogFormat("Device ports: slot {} now on {}", i, slots[i].path.c_str());

    if (profile != nullptr) {
      try {
        SaveDeviceConfig(*profile, i, slots[i]);
      } catch (...) {
        LogError(std::current_exception());
      }
    }
  }

  return changed;
}

void
LoadDevicePorts(std::span<DeviceConfig, NUMDEV> slots) noexcept
{
  if (GetSystemSettings().devices_in_profile) {
    LogString("Device ports: profile");
    if (NormalizeComPortNames(slots, &Profile::GetMap()))
      Profile::Save();
    return;
  }

  AllocatedPath path;
  try {
    path = GetDevicePortsPath();
  } catch (...) {
  }

  if (ReadDevicePortsFile(slots)) {
    LogFormat("Device ports: {}", path);
    if (NormalizeComPortNames(slots, nullptr))
      WriteDevicePortsFile(slots);
    return;
  }

  KeepUnreadableFile(path);

  try {
    const AllocatedPath old_path = LocalPath(FILE_NAME);
    if (!old_path.IsNull() && File::Exists(old_path) &&
        ConvertOldPortFile(old_path, slots)) {
      NormalizeComPortNames(slots, nullptr);
      if (WriteDevicePortsFile(slots))
        LogFormat("Device ports: converted from {}", old_path);
      else
        LogFormat("Device ports: read from {}, but not converted", old_path);
      return;
    }
  } catch (...) {
    LogError(std::current_exception());
  }

  NormalizeComPortNames(slots, nullptr);
  if (WriteDevicePortsFile(slots))
    LogString("Device ports: taken over from the profile");
  else
    LogString("Device ports: no file, using the profile");
}

bool
SaveDevicePorts(std::span<DeviceConfig, NUMDEV> slots, unsigned index,
                const DeviceConfig &config) noexcept
{
  if (index >= NUMDEV)
    return false;

  slots[index] = config;

  if (GetSystemSettings().devices_in_profile) {
    try {
      SaveDeviceConfig(Profile::GetMap(), index, config);
    } catch (...) {
      LogError(std::current_exception());
      return false;
    }
    Profile::Save();
    return true;
  }

  return WriteDevicePortsFile(slots);
}
