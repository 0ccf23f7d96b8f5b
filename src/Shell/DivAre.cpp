#include "DivAre.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/Util/TruncateString.hpp"
#include "OS/UsbSerial.hpp"

std::optional<DivAre::DiscoveredPort>
DivAre::FindPort(std::uint16_t vendor, std::uint16_t product,
                 const char *sysfs_tty)
{
  std::error_code error;
  auto name = FindUsbSerialPort(vendor, product, sysfs_tty, error);
  if (error) {
    LogFormat("DivAre::Discovery: listing {} failed ({})", sysfs_tty,
              error.message());
    return std::nullopt;
  }
  if (!name)
    return std::nullopt;

  LogFormat("DivAre::Discovery: matched VID_{:04X}&PID_{:04X} on port {}",
            vendor, product, *name);
  return DiscoveredPort{PortType::Serial, std::move(*name)};
}

void
ApplyDivAreDiscovery(std::span<DeviceConfig, NUMDEV> slots,
                     const UsbPortLookup &lookup)
{
  static constexpr struct {
    std::uint16_t product;
    unsigned slot;
    const char *name;
  } table[] = {
    {0x8500, 8, "RemoteStick"},
    {0x8502, 9, "RotaryPanel"},
  };

  for (const auto &row : table) {
    DeviceConfig &config = slots[row.slot];
    const bool ours = config.port_type == PortType::Disabled ||
      config.driver_name.empty() || config.IsDriver(row.name);
    const auto port = lookup(0x1209, row.product);

    if (!port) {
      if (ours && config.IsDriver(row.name))
        config.Clear();
      continue;
    }

    if (!ours) {
      LogFormat("DivAre {} detected on {} but device slot {} is in use",
                row.name, *port, row.slot);
      continue;
    }

    LogFormat("DivAre {} detected on {} - binding to device slot {}",
              row.name, *port, row.slot);
    config.Clear();
    config.port_type = PortType::Serial;
    char name[65];
    CopyTruncateString(name, sizeof(name), *port);
    config.path = name;
    config.driver_name = row.name;
    config.enabled = true;
  }
}
