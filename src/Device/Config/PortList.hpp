#pragma once

#include "DeviceConfig.hpp"
#include "PortType.hpp"

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct SerialPortDetection;

/*
 * The choices of the device editor: ports, baud rates and the polar
 * sync.  Plain lists of (id, name, display, help) entries; the editor
 * puts them into its enumeration rows.
 */

struct PortListEntry {
  unsigned id;
  std::string name;
  std::string display;
  std::string help;
};

/** The number of fixed entries ("Disabled" … "Condor 3 Spectate file"). */
inline constexpr unsigned NUM_FIXED_PORTS = 5;

/**
 * The port type of a port list entry: the fixed entries (ids 0 to 4)
 * from their table, every other one from the id's high bits.  The only
 * place that reads a type out of an id.
 */
[[gnu::const]] PortType
GetPortEntryType(unsigned id) noexcept;

/** The entry id for a port appended as entry number @p n. */
[[gnu::const]] constexpr unsigned
MakePortEntryId(PortType type, unsigned n) noexcept
{
  return (unsigned(type) << 16) | n;
}

/** Is @p name the port of a reserved slot ("RemoteStick" in slot 9,
    "RotaryPanel" in slot 10) configured with a stream port? */
[[gnu::pure]] bool
IsPortTakenByReservedSlot(std::string_view name,
                          std::span<const DeviceConfig> slots) noexcept;

class PortList {
  std::vector<PortListEntry> entries;
  std::size_t selected = 0;

public:
  const std::vector<PortListEntry> &GetEntries() const noexcept {
    return entries;
  }

  std::size_t GetSelectedIndex() const noexcept { return selected; }
  [[gnu::pure]] const PortListEntry *GetSelected() const noexcept;
  [[gnu::pure]] PortType GetSelectedPortType() const noexcept;

  /** Appends the five fixed entries (ids 0 to 4). */
  void AddFixedEntries();

  /** Appends one entry numbered by the current count; returns its id. */
  unsigned AddPortEntry(PortType type, std::string_view name,
                        std::string_view display = {},
                        std::string_view help = {});

  /**
   * A serial or USB port taken by a reserved slot is left out; an entry
   * of the same type and name only gets the new display name.
   */
  void AddPort(PortType type, std::string_view name, std::string_view display,
               std::span<const DeviceConfig> slots);

  /** Selects the entry of that name, adding one when there is none. */
  void SetPort(PortType type, std::string_view name);

  void SetPortFromConfig(const DeviceConfig &config);

  /** The ports the system reports that are not hidden, as serial
      entries. */
  void AddDetectedPorts(const SerialPortDetection &detection,
                        std::span<const DeviceConfig> slots);

private:
  [[gnu::pure]] int FindByName(std::string_view name) const noexcept;
};

/**
 * The port list of a slot: the fixed entries, the detected ports and
 * the configured one, selected.
 */
PortList
FillPorts(const DeviceConfig &config, const SerialPortDetection &detection,
          std::span<const DeviceConfig> slots);

/** The 14 baud rates, id = rate. */
std::vector<PortListEntry>
GetBaudRateEntries();

/** Can the named driver (unknown: the generic one) send / receive the
    polar?  False without a name. */
[[gnu::pure]] bool
DriverCanSendPolar(std::string_view driver_name) noexcept;

[[gnu::pure]] bool
DriverCanReceivePolar(std::string_view driver_name) noexcept;

/** "Off", and the directions the driver supports. */
std::vector<PortListEntry>
GetPolarSyncEntries(std::string_view driver_name);

/**
 * The configuration as the editor loads it: a Disabled port counts as
 * enabled, a spectate file without a path gets the default one.
 */
[[gnu::pure]] DeviceConfig
PrepareDeviceConfigForEditing(const DeviceConfig &config) noexcept;
