#pragma once

#include "DeviceConfig.hpp"

class ProfileMap;

/*
 * The profile keys of a device slot: "Port" + suffix for slot A,
 * "Port2" ... "Port10" + suffix for slots B to J, and "DeviceA" ...
 * "DeviceJ" for the driver name.
 */

/**
 * Reads slot @p index (0..9) from the profile into @p config, which
 * already holds its start-up defaults.  A missing or unreadable key leaves
 * its field alone, except for the fields with their own rule (path, IP
 * address, TCP port, bulk baud rate, engine type, polar sync, alignment).
 * The old "Index" and "SpeedIndex" keys are read when the new ones are
 * missing.
 */
void
LoadDeviceConfig(const ProfileMap &map, unsigned index,
                 DeviceConfig &config) noexcept;

/** Writes every key of slot @p index (0..9), old keys excepted. */
void
SaveDeviceConfig(ProfileMap &map, unsigned index, const DeviceConfig &config);

/**
 * Reads all ten slots with LoadDeviceConfig(); what the start-up installs
 * as the settings loaders' device step.
 */
void
LoadDeviceConfigs(const ProfileMap &map,
                  std::span<DeviceConfig, NUMDEV> slots) noexcept;
