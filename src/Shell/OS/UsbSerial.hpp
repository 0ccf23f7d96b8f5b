#pragma once

#include <cstdint>
#include <optional>
#include <string>

/**
 * The "/dev/ttyX" of a USB serial adapter with these ids, looked up in
 * @p sysfs_tty (normally "/sys/class/tty"); nothing when none is there.
 */
std::optional<std::string>
FindUsbSerialPort(std::uint16_t vendor, std::uint16_t product,
                  const char *sysfs_tty = "/sys/class/tty");
