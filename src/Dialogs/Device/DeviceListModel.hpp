#pragma once

// What the device list shows of one slot, computed from plain inputs so
// that the row texts and the button states can be checked without a
// window.

#include "Device/Config/DeviceConfig.hpp"
#include "Device/Config/PortType.hpp"
#include "Device/Port/PortState.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct NMEAInfo;

/** Port types that carry a byte stream: they have a driver and can be
    monitored. */
[[gnu::const]] bool
IsStreamPortType(PortType type) noexcept;

/** The cached status of one slot. */
struct DeviceListFlags {
  bool duplicate = false, open = false, error = false, busy = false;
  bool alive = false, location = false, gps = false, baro_altitude = false;
  bool pressure_altitude = false, igc_altitude = false, pitot = false;
  bool airspeed = false, vario = false, flarm = false, gdl90 = false;
  bool foreflight_id = false, foreflight_ahrs = false, temperature = false;
  bool humidity = false, static_pressure = false, imu = false;
  bool g_load = false, heart_rate = false, blood_oxygen = false;
  bool radio = false, transponder = false, engine = false, debug = false;

  /** percent, or 255 without a valid level */
  std::uint8_t battery = 255;

  bool operator==(const DeviceListFlags &) const noexcept = default;
};

/** What the list knows of a slot's descriptor. */
struct DeviceSlotState {
  /** the active configuration of the descriptor */
  DeviceConfig config;
  PortStatus status = PortStatus::Failed;
  bool dumping = false;
};

/**
 * @param settings the slot's configuration in the system settings
 * @param slot the descriptor's state; null when there is none
 * @param record the slot's sensor record
 */
[[gnu::pure]] DeviceListFlags
ComputeDeviceListFlags(const DeviceConfig &settings,
                       const DeviceSlotState *slot,
                       const NMEAInfo &record) noexcept;

/** One item of the flag line. */
struct DeviceListItem {
  std::string text;
  bool bold = false;
  /** drawn red (and bold) */
  bool error = false;

  bool operator==(const DeviceListItem &) const noexcept = default;
};

/** The flag line of alive slot @p slot: "in use" items bold. */
std::vector<DeviceListItem>
BuildDeviceFlagItems(std::span<const DeviceListFlags, 10> flags,
                     unsigned slot);

/**
 * The second line of a slot that is not alive: "N/A", "Duplicate",
 * "Connecting...", "No data", the error, "Error", "Not connected" or
 * "Disabled" (untranslated keys, except the error message).
 */
std::string
GetDeviceStatusText(const DeviceConfig &settings, const DeviceListFlags &flags,
                    const std::string &error_message, bool simulator);

/** The first line: "A: port" or "A: driver on port". */
std::string
GetDeviceRowTitle(unsigned slot, const DeviceConfig &config);

/** The extra height of every row: only above 8 rows. */
[[gnu::const]] unsigned
GetDeviceListSeparatorHeight(unsigned num_rows, unsigned scaled_8) noexcept;

struct DeviceListButtons {
  bool disable = false;
  /** the caption of #disable is "Enable" */
  bool enable_caption = false;
  bool reconnect = false, flight_download = false, manage = false;
  bool monitor = false, debug = false, edit = false;

  bool operator==(const DeviceListButtons &) const noexcept = default;
};

/** The descriptor facts the buttons need. */
struct DeviceButtonState {
  DeviceConfig config;
  PortStatus status = PortStatus::Failed;
  bool reopen_pending = false;
  bool logger = false;
  bool manageable = false;
};

/**
 * @param slot the cursor's slot, 10 without a row
 * @param descriptor null without devices
 */
[[gnu::pure]] DeviceListButtons
ComputeDeviceListButtons(unsigned slot, const DeviceConfig *settings,
                         const DeviceButtonState *descriptor,
                         bool simulator) noexcept;
