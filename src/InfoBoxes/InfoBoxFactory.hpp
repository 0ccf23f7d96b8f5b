#pragma once

#include <cstdint>
#include <memory>

class InfoBoxContent;
class InfoBoxContentUpdate;

/**
 * The catalogue of InfoBox types.  A type number is stored in profiles for
 * every box of every set, so each number keeps its meaning for good:
 * 0..138 are the base types, 500..512 the extended slots.  Every function
 * accepts any number.
 */
namespace InfoBoxFactory {

using Type = unsigned;
using Group = std::uint8_t;
/** bit g stands for group g */
using GroupMask = std::uint16_t;

/** the number of base types; also "no replacement" in the extended table */
constexpr Type NUM_TYPES = 139;
constexpr Type NO_REPLACEMENT = 139;
constexpr Type MIN_EXTENDED = 500;
constexpr Type MAX_EXTENDED = 512;
constexpr unsigned NUM_EXTENDED = MAX_EXTENDED - MIN_EXTENDED + 1;

constexpr unsigned NUM_GROUPS = 12;
constexpr Group GROUP_OTHER = 11;
constexpr GroupMask ALL_GROUPS = 4095;

/* the few types the framework itself names */
constexpr Type G_LOAD = 37;
constexpr Type ALTITUDE_AUTO = 94;
constexpr Type FIXED_TEXT = 138;

/** A new content for the type, or null for a number that is no type. */
std::unique_ptr<InfoBoxContent>
Create(Type type) noexcept;

/** The content of an extended slot with an update function, else null. */
std::unique_ptr<InfoBoxContentUpdate>
CreateExtended(Type type) noexcept;

/* texts (translation keys), null for numbers without one */

[[gnu::const]] const char *GetName(Type type) noexcept;
/** The caption of type 37 is translated here, with its context. */
const char *GetCaption(Type type) noexcept;
[[gnu::const]] const char *GetDescription(Type type) noexcept;

[[gnu::const]] const char *GetExtendedName(Type type) noexcept;
[[gnu::const]] const char *GetExtendedCaption(Type type) noexcept;
[[gnu::const]] const char *GetExtendedDescription(Type type) noexcept;

/** The group; 11 ("Other") for numbers that are no type. */
[[gnu::const]] Group GetGroup(Type type) noexcept;
[[gnu::const]] Group GetExtendedGroup(Type type) noexcept;

/** The group's name (a translation key); "Other" above 10. */
[[gnu::const]] const char *GetGroupName(unsigned group) noexcept;

/** A base type, or an extended slot in use without replacement. */
[[gnu::const]] bool IsValid(Type type) noexcept;

/** 0..138 or 500..512, whatever the slot holds. */
[[gnu::const]] bool IsInRange(Type type) noexcept;

/** The slot's replacement for an extended slot that has one; otherwise
    the number itself. */
[[gnu::const]] Type ResolveReplacement(Type type) noexcept;

/**
 * Makes the profile loader accept the numbers of this table (an old
 * number replaced, then any number in range).  Called once at start-up.
 */
void
InstallProfileTypeResolver() noexcept;

} // namespace InfoBoxFactory
