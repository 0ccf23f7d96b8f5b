#pragma once

#include "ProfileFileChanges.hpp"
#include "ProfileMap.hpp"

#include <optional>

struct GeoPoint;

/*
 * The process-wide profile: every setting of the pilot lives in one
 * key/value map, read by the loaders at start-up and written back by the
 * setters.  It is used on the UI thread only (and by start-up code before
 * other threads run).
 */
namespace Profile {

/** The process-wide map: created at first use, never destroyed. */
ProfileMap &
GetMap() noexcept;

inline const char *
Get(std::string_view key, const char *default_value = nullptr) noexcept
{
  return GetMap().Get(key, default_value);
}

inline bool
Exists(std::string_view key) noexcept
{
  return GetMap().Exists(key);
}

inline bool
GetCString(std::string_view key, char *buffer, std::size_t size) noexcept
{
  return GetMap().GetCString(key, buffer, size);
}

inline bool
GetBool(std::string_view key, bool &value) noexcept
{
  return GetMap().GetBool(key, value);
}

inline bool
GetInteger(std::string_view key, int &value) noexcept
{
  return GetMap().GetInteger(key, value);
}

inline bool
GetUnsigned(std::string_view key, unsigned &value) noexcept
{
  return GetMap().GetUnsigned(key, value);
}

inline bool
GetLong(std::string_view key, long &value) noexcept
{
  return GetMap().GetLong(key, value);
}

inline bool
GetInt16(std::string_view key, std::int16_t &value) noexcept
{
  return GetMap().GetInt16(key, value);
}

inline bool
GetUInt16(std::string_view key, std::uint16_t &value) noexcept
{
  return GetMap().GetUInt16(key, value);
}

inline bool
GetUInt8(std::string_view key, std::uint8_t &value) noexcept
{
  return GetMap().GetUInt8(key, value);
}

template<typename E>
requires std::is_enum_v<E>
inline bool
GetEnum(std::string_view key, E &value) noexcept
{
  return GetMap().GetEnum(key, value);
}

inline bool
GetDouble(std::string_view key, double &value) noexcept
{
  return GetMap().GetDouble(key, value);
}

inline bool
GetColour(std::string_view key, RGB8Color &value) noexcept
{
  return GetMap().GetColour(key, value);
}

inline bool
GetGeoPoint(std::string_view key, GeoPoint &value) noexcept
{
  return GetMap().GetGeoPoint(key, value);
}

inline bool
GetLegacy(std::string_view key, bool (*accept)(std::uint8_t),
          std::string_view old_key, std::span<const std::uint8_t> old_values,
          std::uint8_t &value) noexcept
{
  return GetMap().GetLegacy(key, accept, old_key, old_values, value);
}

inline AllocatedPath
GetPath(std::string_view key)
{
  return GetMap().GetPath(key);
}

inline std::vector<AllocatedPath>
GetMultiplePaths(std::string_view key, const char *patterns = nullptr)
{
  return GetMap().GetMultiplePaths(key, patterns);
}

inline bool
PathIsEqual(std::string_view key, Path path)
{
  return GetMap().PathIsEqual(key, path);
}

inline void
SetString(std::string_view key, std::string_view value)
{
  GetMap().SetString(key, value);
}

inline void
Set(std::string_view key, std::string_view value)
{
  GetMap().SetString(key, value);
}

inline void
Remove(std::string_view key) noexcept
{
  GetMap().Remove(key);
}

inline void
SetBool(std::string_view key, bool value)
{
  GetMap().SetBool(key, value);
}

inline void
SetInteger(std::string_view key, int value)
{
  GetMap().SetInteger(key, value);
}

inline void
SetUnsigned(std::string_view key, unsigned value)
{
  GetMap().SetUnsigned(key, value);
}

inline void
SetLong(std::string_view key, long value)
{
  GetMap().SetLong(key, value);
}

template<typename E>
requires std::is_enum_v<E>
inline void
SetEnum(std::string_view key, E value)
{
  GetMap().SetEnum(key, value);
}

inline void
SetDouble(std::string_view key, double value)
{
  GetMap().SetDouble(key, value);
}

inline void
SetColour(std::string_view key, RGB8Color value)
{
  GetMap().SetColour(key, value);
}

inline void
SetGeoPoint(std::string_view key, const GeoPoint &value)
{
  GetMap().SetGeoPoint(key, value);
}

inline void
SetPath(std::string_view key, Path value)
{
  GetMap().SetPath(key, value);
}

/**
 * "HomeWaypoint" and "TeamcodeRefWaypoint" := the waypoint id;
 * "HomeLocation" := the location when one is given.
 */
void
SetHomeLocation(int waypoint_id, const std::optional<GeoPoint> &location);

inline bool
IsModified() noexcept
{
  return GetMap().IsModified();
}

inline void
SetModified(bool modified) noexcept
{
  GetMap().SetModified(modified);
}

/** Empties the map, clears the modified flag and marks the profile as
    not loaded. */
void
Clear() noexcept;

/** Clear(), and no current profile file nor one to start with, and not
    read-only: the profile of a new process (for a test that ran the
    program in its own process). */
void
Reset() noexcept;

/**
 * Profile::LoadFile() into the process-wide map; a failure is logged and
 * what was read is kept.
 */
void
Load(Path path) noexcept;

/**
 * Loads the current profile file, marks the profile loaded and clears the
 * modified flag.  A password still stored in plain text is replaced by
 * its hash at once (marked modified, so the next save stores no plain
 * text).
 */
void
LoadCurrent() noexcept;

/**
 * Saves the process-wide map to @p path.
 *
 * @throws std::system_error
 */
void
SaveAs(Path path);

/**
 * Saves the current profile when it was loaded and is modified (and is
 * not read-only); then touches the startup profile when that is another
 * file.  Failures are logged, never thrown.  The modified flag stays.
 */
void
Save() noexcept;

/** Refuses every save until the program restarts. */
void
SetReadOnly() noexcept;

[[gnu::pure]] bool
IsReadOnly() noexcept;

[[gnu::pure]] bool
IsLoaded() noexcept;

/**
 * Chooses the current profile file: "default.prf" in the profiles
 * directory for null; a value with a path separator as it is; otherwise
 * that name in the profiles directory, with ".prf" appended when it has
 * no dot.  When a profile is loaded, it is marked modified first, so the
 * next save writes the new file.
 */
void
SetFiles(const char *name_or_path);

/**
 * Makes the existing profile file @p path the profile of the running
 * program: saves the current one first, then marks the new one as the
 * one to start with.  The new file's settings are not loaded; until the
 * restart loads them nothing is saved, so the running settings never
 * overwrite the new profile.  False when the file does not exist or
 * cannot be touched.
 */
bool
SwitchFile(Path path) noexcept;

/** The current profile file; null until one is set. */
[[gnu::pure]] Path
GetCurrentPath() noexcept;

/**
 * Saves the current profile, then makes @p path the profile to start with
 * next time (touched, and stored as "LastProfile" of the system
 * configuration).  Returns whether the touch succeeded.
 */
bool
ActivateStartupProfile(Path path) noexcept;

/**
 * The profile choice of the start-up dialog: checks the profile's
 * password; when it is accepted, makes the file current, moves the
 * primary data path to the profile's data directory when the file lies
 * elsewhere, touches it and stores it as "LastProfile".  False when the
 * password was refused or the file could not be read.
 */
bool
SelectAtStartup(Path path);

/** Creates an empty file (or empties an existing one); false when it
    cannot be opened. */
bool
CreateEmptyFile(Path path) noexcept;

/**
 * The "ProfileLoad" input event: loads the file into the running profile
 * and marks the map, waypoint, airfield and airspace files as changed, so
 * that they are loaded again.  Returns false for an empty path (nothing
 * done); on true the caller reloads all settings from the profile.
 */
bool
LoadFromEvent(const char *path, ProfileFileChanges &changes) noexcept;

} // namespace Profile
