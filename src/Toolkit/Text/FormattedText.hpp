#pragma once

#include <functional>
#include <string_view>
#include <vector>

/** Flags of Canvas::DrawFormattedText(). */
namespace TextFormat {

inline constexpr unsigned CENTER = 0x1;
inline constexpr unsigned RIGHT = 0x2;
inline constexpr unsigned VCENTER = 0x4;
/** nothing is drawn and there is no line limit */
inline constexpr unsigned MEASURE_ONLY = 0x400;
inline constexpr unsigned UNDERLINE = 0x800;

} // namespace TextFormat

/** Width of a line in pixels. */
using TextWidthFunction = std::function<unsigned(std::string_view)>;

/**
 * Splits @p text into lines for a rectangle @p width pixels wide: "\n"
 * ends a line (a line beyond @p max_lines stops the text there; 0 = no
 * limit), "\r" is dropped, other control bytes become spaces.  A line
 * too wide is cut at its last space that makes it fit; a line without
 * any space is cut by characters after its longest prefix that fits (at
 * least one character).  A line whose first word alone is too wide stays
 * too wide.
 *
 * @param buffer work space (reused); the lines point into it
 * @return the lines, empty ones included
 */
std::vector<std::string_view>
WrapText(std::string_view text, unsigned width, unsigned max_lines,
         const TextWidthFunction &measure, std::vector<char> &buffer);
