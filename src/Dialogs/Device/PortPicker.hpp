#pragma once

#include "Device/Config/DeviceConfig.hpp"
#include "Device/Config/PortType.hpp"

#include <span>

class DataFieldEnum;
struct SerialPortDetection;

/**
 * Fills the "Port" row: the fixed kinds, the detected serial ports (not
 * those of the reserved slots 8 and 9) and the configured port, which
 * stays listed and selected even when it is absent now.  Logs what the
 * detection found.
 */
void
FillPorts(DataFieldEnum &df, const DeviceConfig &config,
          std::span<const DeviceConfig> slots,
          const SerialPortDetection &detection);

/** The port type of the selected entry; the only reader of entry ids. */
[[gnu::pure]] PortType
GetSelectedPortType(const DataFieldEnum &df) noexcept;

/** The tag drawn right of an entry of that type, or null. */
[[gnu::pure]] const char *
GetPortTypeTag(PortType type) noexcept;

/**
 * The picker dialog over @p df with "Select" and "Cancel"; true when the
 * selection changed (the row's listener was told).  UI thread.
 */
bool
ShowPortPicker(DataFieldEnum &df, const char *caption);
