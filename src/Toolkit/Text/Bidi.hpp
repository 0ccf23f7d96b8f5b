#pragma once

#include <string>
#include <string_view>

/** Whether a UTF-8 text holds a right-to-left letter (Hebrew, Arabic). */
[[gnu::pure]] bool
HasRightToLeft(std::string_view text) noexcept;

/**
 * The code points of one line of UTF-8 text in the order they are drawn
 * from left to right: right-to-left runs reversed (their brackets
 * mirrored), numbers and left-to-right words inside them kept in reading
 * order.  The line's direction is that of its first strong letter.  A
 * simplified form of the Unicode bidirectional algorithm, without
 * explicit embeddings, enough for interface texts.
 */
std::u32string
VisualOrder(std::string_view text);
