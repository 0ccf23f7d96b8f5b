#include "SerialPortDetection.hpp"

#include <fmt/format.h>

namespace {

/** Part @p n (0-based) of @p s split at @p separator; empty if there are
    fewer parts. */
std::string_view
NthPart(std::string_view s, char separator, unsigned n) noexcept
{
  for (; n > 0; --n) {
    const auto i = s.find(separator);
    if (i == s.npos)
      return {};
    s.remove_prefix(i + 1);
  }

  return s.substr(0, s.find(separator));
}

bool
IsHexDigit(char ch) noexcept
{
  return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') ||
    (ch >= 'A' && ch <= 'F');
}

/** "00:11:22:AA:BB:CC" → "001122aabbcc"; empty unless that gives twelve
    hexadecimal digits. */
std::string
NormalizeBluetoothAddress(std::string_view address)
{
  std::string result;
  for (char ch : address) {
    if (ch == ':')
      continue;
    if (!IsHexDigit(ch) || result.size() == 12)
      return {};
    result.push_back(ch >= 'A' && ch <= 'F' ? char(ch - 'A' + 'a') : ch);
  }

  return result.size() == 12 ? result : std::string{};
}

/** A sysfs path of a device below a USB bus ("/usb1/"), or a stable name
    of a USB device. */
bool
IsLinuxUsbPath(std::string_view path) noexcept
{
  if (path.starts_with("/dev/serial/by-id/usb-"))
    return true;

  for (auto i = path.find("/usb"); i != path.npos; i = path.find("/usb", i + 1))
    if (i + 4 < path.size() && path[i + 4] >= '0' && path[i + 4] <= '9')
      return true;

  return false;
}

void
NameBluetoothPort(DetectedSerialPort &port, std::string address,
                  const BluetoothNameMap &classic_names,
                  const BluetoothNameMap &le_names)
{
  port.kind = SerialPortKind::Bluetooth;

  if (address == "000000000000") {
    port.bluetooth_address = std::move(address);
    port.display_name = port.port_name + " (incoming)";
    port.incoming = true;
    port.hidden_reason = "incoming Bluetooth port";
    return;
  }

  if (address.empty()) {
    port.display_name = port.port_name;
    return;
  }

  std::string_view name = address;
  if (const auto i = le_names.find(address); i != le_names.end()) {
    port.kind = SerialPortKind::BluetoothLe;
    name = i->second;
  } else if (const auto j = classic_names.find(address); j != classic_names.end()) {
    name = j->second;
  }

  port.display_name = fmt::format("{} ({})", port.port_name, name);
  port.bluetooth_address = std::move(address);
}

} // namespace

DetectedSerialPort
ClassifySerialPort(const SerialPortEntry &entry,
                   const BluetoothNameMap &classic_names,
                   const BluetoothNameMap &le_names)
{
  DetectedSerialPort port;
  port.port_name = entry.port_name;
  port.device_name = entry.device_name;
  port.device_path = entry.device_path;

  const std::string_view p = entry.port_name;
  const std::string_view d = entry.device_path;

  if (d.starts_with("\\\\?\\bthenum#")) {
    const std::string_view address =
      NthPart(NthPart(NthPart(d, '#', 2), '_', 0), '&', 3);
    NameBluetoothPort(port, std::string{address}, classic_names, le_names);
    return port;
  }

  if (entry.device_name.starts_with("rfcomm")) {
    NameBluetoothPort(port, NormalizeBluetoothAddress(entry.bluetooth_address),
                      classic_names, le_names);
    return port;
  }

  /* the driver part of a kernel device name such as "\Device\USBSER000" */
  const std::string_view t = NthPart(entry.device_name, '\\', 2);

  if (d.starts_with("\\\\?\\usb#")) {
    port.kind = SerialPortKind::Usb;
    if (t.starts_with("USBSER"))
      port.display_name = fmt::format("{} (USB)", p);
    else if (!t.empty())
      port.display_name = fmt::format("{} ({})", p, t);
    else
      port.display_name = p;
  } else if (IsLinuxUsbPath(d)) {
    port.kind = SerialPortKind::Usb;
    port.display_name = fmt::format("{} (USB)", p);
  } else {
    /* the driver part names the port even when the device path is
       unknown */
    port.kind = SerialPortKind::Other;
    if (!t.empty())
      port.display_name = fmt::format("{} ({})", p, t);
    else
      port.display_name = p;
  }

  /* a plain "(USB)" is replaced by the adapter's own description, without
     the port name that some descriptions end with */
  if (port.kind == SerialPortKind::Usb &&
      std::string_view{port.display_name}.ends_with("(USB)")) {
    std::string_view friendly = entry.friendly_name;
    const std::string suffix = fmt::format(" ({})", p);
    if (friendly.ends_with(suffix))
      friendly.remove_suffix(suffix.size());
    if (!friendly.empty())
      port.display_name = fmt::format("{} ({})", p, friendly);
  }

  return port;
}

void
UnhideWithoutOutgoingBluetooth(std::vector<DetectedSerialPort> &ports) noexcept
{
  for (const auto &port : ports)
    if (!port.incoming && (port.kind == SerialPortKind::Bluetooth ||
                           port.kind == SerialPortKind::BluetoothLe))
      return;

  for (auto &port : ports) {
    port.incoming = false;
    port.hidden_reason = nullptr;
  }
}
