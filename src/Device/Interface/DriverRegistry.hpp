#pragma once

#include "Foundation/Util/Hook.hpp"

#include <cstdint>
#include <memory>
#include <string_view>

class Device;
class Port;
struct DeviceConfig;

/**
 * One driver of the registry: a constant record in a null-terminated
 * table that the driver library owns.
 */
struct DriverRegistryEntry {
  enum Flags : std::uint32_t {
    /** The slot receives the lines of the other slots; its own input is
        not split into lines. */
    NMEA_OUT = 0x1,
    /** The driver declares tasks. */
    DECLARE = 0x2,
    /** Flights can be downloaded from the device. */
    LOGGER = 0x4,
    BULK_BAUD_RATE = 0x8,
    /** The device has a management dialog. */
    MANAGE = 0x10,
    NO_TIMEOUT = 0x20,
    /** Received bytes go to Device::DataReceived() instead of the line
        splitter. */
    RAW_DATA = 0x40,
    RECEIVE_SETTINGS = 0x80,
    SEND_SETTINGS = 0x100,
    /** A second driver can run behind this one on the same port. */
    PASS_THROUGH = 0x200,
    SEND_POSITION = 0x400,
    RECEIVE_POLAR = 0x800,
    /** Device::PutPolar() is forwarded. */
    SEND_POLAR = 0x1000,
  };

  using CreateFunction = std::unique_ptr<Device> (*)(const DeviceConfig &config,
                                                     Port &port);

  /** The name stored in DeviceConfig. */
  const char *name;

  /** The name shown to the user (translate it). */
  const char *display_name;

  std::uint32_t flags;

  /**
   * Creates the driver object on an open port; the port stays with the
   * caller, the driver keeps a reference.  Null for a driver that needs
   * no driver object ("NmeaOut").
   */
  CreateFunction create_on_port;

  constexpr bool HasFlag(Flags f) const noexcept {
    return (flags & f) != 0;
  }

  constexpr bool IsNMEAOut() const noexcept { return HasFlag(NMEA_OUT); }
  constexpr bool CanDeclare() const noexcept { return HasFlag(DECLARE); }
  constexpr bool IsLogger() const noexcept { return HasFlag(LOGGER); }
  constexpr bool IsManageable() const noexcept { return HasFlag(MANAGE); }
  constexpr bool UsesRawData() const noexcept { return HasFlag(RAW_DATA); }
  constexpr bool HasPassThrough() const noexcept { return HasFlag(PASS_THROUGH); }
  constexpr bool CanSendPolar() const noexcept { return HasFlag(SEND_POLAR); }
};

/**
 * The first entry of the null-terminated @p table whose name equals
 * @p name exactly; when none does, the table's "Generic" entry, or the
 * built-in one when the table has none.
 */
[[gnu::pure]] const DriverRegistryEntry &
FindDriverInTable(const DriverRegistryEntry *const *table,
                  std::string_view name) noexcept;

/**
 * The built-in table: "Generic" (a driver that adds nothing to the
 * generic NMEA parser) and "NmeaOut" (no driver object).
 */
const DriverRegistryEntry *const *
GetBuiltInDrivers() noexcept;

/**
 * Finds a driver by name in the registry.  The driver library installs
 * its own table here (InstallDeviceDriverHooks()); the default searches
 * the built-in table.  Never fails: an unknown name gives the "Generic"
 * entry.
 */
inline Hook<const DriverRegistryEntry &(std::string_view name)> find_driver_by_name{
  [](std::string_view name) -> const DriverRegistryEntry & {
    return FindDriverInTable(GetBuiltInDrivers(), name);
  }};

inline const DriverRegistryEntry &
FindDriverByName(std::string_view name)
{
  return find_driver_by_name(name);
}
