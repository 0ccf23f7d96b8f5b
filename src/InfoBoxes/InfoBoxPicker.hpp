#pragma once

#include <cstdint>
#include <locale>
#include <vector>

/*
 * The type picker and the group picker: all InfoBox types, filtered by
 * group and sorted by their translated names.
 */

/**
 * The group mask of the type picker: all groups at start, kept for the
 * whole run, never stored.
 */
std::uint32_t &
GetInfoBoxGroupMaskFilter() noexcept;

/**
 * The types the picker lists: the initial type, and every valid type
 * of a group in @p mask except 77 ("Free RAM"), sorted by translated
 * name with the collation of the user's locale (byte order in the "C"
 * locale).
 */
std::vector<unsigned>
BuildInfoBoxPickerList(unsigned initial, std::uint32_t mask);

/** Whether the translated name of @p a sorts before that of @p b in
    the collation of @p locale. */
[[gnu::pure]] bool
CompareInfoBoxNames(unsigned a, unsigned b, const std::locale &locale);

/**
 * The type under @p cursor of @p list, or @p initial when the cursor is
 * outside the list.
 */
[[gnu::pure]] unsigned
GetPickedType(const std::vector<unsigned> &list, unsigned cursor,
              unsigned initial) noexcept;

/** The picker's dialog; true (and @p type set) on Select. */
bool
InfoBoxPicker(const char *caption, unsigned &type);

/** The group picker's dialog; true (and @p mask set) on OK. */
bool
InfoBoxGroupPicker(std::uint32_t &mask);
