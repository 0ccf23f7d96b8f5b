#pragma once

#include <cstddef>
#include <cstdint>

namespace InfoBoxLayout { struct Layout; }

/** All twelve InfoBox groups. */
constexpr std::uint32_t ALL_INFOBOX_GROUPS = 0xfff;

/**
 * The names of the groups set in @p mask, joined by ", " into @p buffer
 * of @p capacity bytes; "All" and "None" for all and no groups.  A piece
 * (a separator or a name) that does not fit ends the text.
 */
const char *
FormatInfoBoxGroups(std::uint32_t mask, char *buffer,
                    std::size_t capacity) noexcept;

/**
 * Whether the boxes of @p layout stand in fewer columns than rows, for
 * the window in which the pilot rearranges them.
 */
[[gnu::pure]] bool
IsVerticalInfoBoxArrangement(const InfoBoxLayout::Layout &layout) noexcept;
