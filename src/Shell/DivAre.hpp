#pragma once

#include "Device/Config/DeviceConfig.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace DivAre {

struct DiscoveredPort {
  PortType type = PortType::Serial;
  std::string name;
};

/**
 * The serial port of the USB device with these ids under @p sysfs_tty;
 * the match, or a folder that cannot be listed, is logged.
 */
std::optional<DiscoveredPort>
FindPort(std::uint16_t vendor, std::uint16_t product,
         const char *sysfs_tty = "/sys/class/tty");

} // namespace DivAre

/** Finds the port of a USB device by vendor and product id. */
using UsbPortLookup =
  std::function<std::optional<std::string>(std::uint16_t vendor,
                                           std::uint16_t product)>;

/**
 * Binds the DivAre RemoteStick and RotaryPanel to slots 8 and 9 when
 * they are attached.  A slot the pilot gave another driver is kept (the
 * clash is logged); a slot left holding the DivAre driver of an absent
 * device is cleared.
 */
void
ApplyDivAreDiscovery(std::span<DeviceConfig, NUMDEV> slots,
                     const UsbPortLookup &lookup);
