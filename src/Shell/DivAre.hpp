#pragma once

#include "Device/Config/DeviceConfig.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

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
