#pragma once

// Text that crosses the border to a device: typed text going into a
// sentence or command line, and device bytes going into a file name.

#include <cstddef>
#include <string>
#include <string_view>

namespace DeviceText {

/**
 * Typed text (pilot, glider, waypoint names) made safe for a device
 * sentence: bytes below 0x20, '$' and '*' are left out; each byte of
 * @p separators is replaced by @p replacement, or left out when that is
 * 0.  Bytes left out do not count towards @p max_length.
 */
std::string
Clean(std::string_view text, std::string_view separators = {},
      char replacement = 0,
      std::size_t max_length = std::string_view::npos);

/**
 * Typed text for a command line whose fields are separated by commas:
 * Clean() that also leaves out every byte from 0x80 on and replaces ','
 * by a blank.
 */
std::string
CleanCommandText(std::string_view text,
                 std::size_t max_length = std::string_view::npos);

/**
 * Bytes read from a device (manufacturer, serial) made fit for a part of
 * a file name: every byte that is not an ASCII letter or digit becomes
 * '_'.
 */
std::string
FileNamePart(std::string_view device_bytes);

} // namespace DeviceText
