#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

/**
 * The "/dev/ttyX" of a USB serial adapter with these ids, looked up in
 * @p sysfs_tty (normally "/sys/class/tty"); nothing when none is there.
 */
std::optional<std::string>
FindUsbSerialPort(std::uint16_t vendor, std::uint16_t product,
                  const char *sysfs_tty = "/sys/class/tty");

/** The same; a folder that cannot be listed sets @p error. */
std::optional<std::string>
FindUsbSerialPort(std::uint16_t vendor, std::uint16_t product,
                  const char *sysfs_tty, std::error_code &error);
