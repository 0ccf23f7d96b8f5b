#pragma once

#include "DeviceConfig.hpp"
#include "Foundation/OS/Path.hpp"

#include <boost/json/value.hpp>

#include <span>
#include <string>
#include <string_view>

class ProfileMap;

/*
 * The device ports file "device_ports.zpd" in the per-user settings
 * directory: the ten slot configurations as compact JSON, apart from the
 * pilot profiles.  The system setting "DevicesInProfile" keeps them in the
 * profile keys instead.
 */

/** The file's path; null when there is no settings directory. */
AllocatedPath
GetDevicePortsPath();

/**
 * The JSON object of the file: "version" 1 and "ports", one object per
 * slot that differs from a disabled default slot, holding "index",
 * "type" and every member that differs from the default.
 */
boost::json::value
DevicePortsToJson(std::span<const DeviceConfig, NUMDEV> slots);

/**
 * Fills the ten slots from the file's JSON object: each slot is cleared,
 * then every object of "ports" with an "index" 0..9 replaces its slot.
 * Members that are missing or of another type keep the default.
 *
 * @return false (and the slots untouched) when the root is not an object
 * or "ports" is not an array
 */
bool
DevicePortsFromJson(const boost::json::value &root,
                    std::span<DeviceConfig, NUMDEV> slots);

/**
 * Reads the file into the slots.  A missing file gives false; an
 * unreadable one is logged and gives false.  On false the slots keep
 * their values.
 */
bool
ReadDevicePortsFile(std::span<DeviceConfig, NUMDEV> slots) noexcept;

/**
 * Replaces the file with the ten slots; the old file stays when this
 * fails (logged).
 */
bool
WriteDevicePortsFile(std::span<const DeviceConfig, NUMDEV> slots) noexcept;

/**
 * A key of the older port file in the profile form: "Port<N>Driver"
 * becomes "DeviceA" ... "DeviceJ", "Port1<rest>" becomes "Port<rest>",
 * everything else stays.
 */
std::string
ConvertOldPortKey(std::string_view key);

/**
 * Reads the older port file (key="value" lines in the data directory)
 * into the slots with the profile rules.  False when the file cannot be
 * read (logged) or holds nothing; the slots are then untouched.
 */
bool
ConvertOldPortFile(Path path, std::span<DeviceConfig, NUMDEV> slots) noexcept;

/**
 * Normalises the COM names of all slots and logs each change; with a
 * @p profile, each changed slot's keys are written to it.
 *
 * @return whether any slot changed
 */
bool
NormalizeComPortNames(std::span<DeviceConfig, NUMDEV> slots,
                      ProfileMap *profile) noexcept;

/**
 * Start-up, after the profile has filled the slots: with
 * "DevicesInProfile" the profile stays the store; otherwise the file,
 * else the older file of the data directory, else the profile's slots are
 * taken, and the file is written where needed.
 */
void
LoadDevicePorts(std::span<DeviceConfig, NUMDEV> slots) noexcept;

/**
 * Stores @p config in slot @p index and saves it: the whole file, or with
 * "DevicesInProfile" that slot's profile keys and the profile.
 *
 * @return false when the file could not be written
 */
bool
SaveDevicePorts(std::span<DeviceConfig, NUMDEV> slots, unsigned index,
                const DeviceConfig &config) noexcept;
