#pragma once

#include "FlightData/Profile/ProfileFileChanges.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/Util/Hook.hpp"

#include <vector>

/*
 * What backup and restore need of the shell.  The start-up installs the
 * real functions.
 */

/** The files the loggers write right now (the NMEA log they have open,
    the IGC file being recorded).  Default: none. */
inline Hook<std::vector<AllocatedPath>()> get_files_being_written{
  [] { return std::vector<AllocatedPath>{}; }};

/** The data directory's subdirectory that a top-level file belongs in
    ("waypoints" and the like), or null.  Default: none (files stay). */
inline Hook<const char *(Path file)> guess_data_file_directory{
  [](Path) -> const char * { return nullptr; }};

/** Whether the aircraft flies (the UI copy of the calculated data).
    Default: false. */
inline Hook<bool()> is_flying{[] { return false; }};

/** The kinds of data file whose profile settings a move of the file
    explorer rewrote, for the configuration's apply step.  Default:
    nothing. */
inline Hook<void(const ProfileFileChanges &changes)> profile_files_changed{
  [](const ProfileFileChanges &) {}};
