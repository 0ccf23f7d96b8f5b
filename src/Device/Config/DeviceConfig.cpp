#include "DeviceConfig.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/TruncateString.hpp"

#include <fmt/format.h>

#include <string>

bool
DeviceConfig::IsAvailable() const noexcept
{
  if (!enabled)
    return false;

  switch (port_type) {
  case PortType::Serial:
  case PortType::TcpClient:
  case PortType::TcpPort:
  case PortType::UdpPort:
  case PortType::SpectateFile:
    return true;

  default:
    return false;
  }
}

bool
DeviceConfig::UsesDriver(PortType type) noexcept
{
  switch (type) {
  case PortType::Serial:
  case PortType::Bluetooth:
  case PortType::BluetoothServer:
  case PortType::IoioUart:
  case PortType::TcpClient:
  case PortType::TcpPort:
  case PortType::UdpPort:
  case PortType::PseudoTerminal:
  case PortType::BlePort:
  case PortType::UsbSerial:
  case PortType::SpectateFile:
    return true;

  default:
    return false;
  }
}

void
DeviceConfig::SetDefaultSpectatePath() noexcept
{
  if (path.empty())
    path = DEFAULT_SPECTATE_PATH;
}

bool
DeviceConfig::NormalizeComPortName() noexcept
{
  if (port_type != PortType::Serial)
    return false;

  std::string_view p = path;
  if (p.starts_with("\\\\.\\"))
    p.remove_prefix(4);

  if (!p.starts_with("COM"))
    return false;
  p.remove_prefix(3);

  unsigned number = 0;
  std::size_t digits = 0;
  while (digits < p.size() && p[digits] >= '0' && p[digits] <= '9') {
    number = number * 10 + unsigned(p[digits] - '0');
    ++digits;
  }

  if (digits == 0 || digits > 3 || number == 0)
    return false;
  p.remove_prefix(digits);

  if (p == ":")
    p.remove_prefix(1);
  if (!p.empty())
    return false;

  const std::string normal = fmt::format("COM{}", number);
  if (path == normal)
    return false;

  path = normal;
  return true;
}

static std::string
FormatPortName(const DeviceConfig &config)
{
  switch (config.port_type) {
  case PortType::Disabled:
    return TranslateText("Disabled");

  case PortType::Serial:
  case PortType::SpectateFile:
    return std::string{config.path};

  case PortType::Bluetooth:
    return fmt::format("Bluetooth {}", config.bluetooth_mac.c_str());

  case PortType::BluetoothServer:
    return TranslateText("Bluetooth server");

  case PortType::IoioUart:
    return fmt::format("IOIO UART {}", config.ioio_uart_id);

  case PortType::DroidSoarV2:
    return "DroidSoar V2";

  case PortType::Nunchuck:
    return "Nunchuck";

  case PortType::IoioI2cPressureSensor:
    return "IOIO i2c pressure sensor";

  case PortType::IoioVoltageSensor:
    return "IOIO voltage sensor";

  case PortType::BuiltInSensors:
    return TranslateText("Built-in GPS & sensors");

  case PortType::TcpClient:
    return fmt::format("TCP client {}:{}",
                       config.ip_address.c_str(), config.tcp_port);

  case PortType::TcpPort:
    return fmt::format("TCP port {}", config.tcp_port);

  case PortType::UdpPort:
    return fmt::format("UDP port {}", config.tcp_port);

  case PortType::PseudoTerminal:
    return fmt::format("Pseudo-terminal {}", config.path.c_str());

  case PortType::BleSensor:
    return fmt::format("{}: {}", TranslateText("BLE sensor"),
                       config.bluetooth_mac.c_str());

  case PortType::BlePort:
    return fmt::format("{}: {}", TranslateText("BLE port"),
                       config.bluetooth_mac.c_str());

  case PortType::GliderLinkReceiver:
    return TranslateText("GliderLink traffic receiver");

  case PortType::UsbSerial:
    return fmt::format("{}: {}", TranslateText("USB serial"),
                       config.path.c_str());
  }

  return {};
}

const char *
DeviceConfig::GetPortName(char *buffer, std::size_t size) const noexcept
{
  try {
    CopyTruncateString(buffer, size, FormatPortName(*this));
  } catch (...) {
    /* out of memory: an empty name */
    *buffer = 0;
  }
  return buffer;
}

void
SetDeviceConfigDefaults(std::span<DeviceConfig, NUMDEV> slots) noexcept
{
  for (auto &config : slots)
    config.Clear();

  DeviceConfig &a = slots[0];
  a.port_type = PortType::Serial;
  a.path = "COM1";
  a.baud_rate = 4800;
  a.driver_name = "Generic";
}
