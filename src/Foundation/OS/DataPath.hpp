#pragma once

#include "FileType.hpp"
#include "Path.hpp"

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace File { class Visitor; }

/*
 * The data directories: an ordered list whose first entry is the primary
 * data path.  The list is set up at start-up (and on a profile change) on
 * one thread; paths borrowed from it stay valid until it changes.
 */

/** Replaces the list by this one path (the "-datapath" option); the cache
    path is looked up again at its next use. */
void
SetSingleDataPath(Path path);

/**
 * Fills the list by the search when it is empty, then computes the cache
 * path and the user settings path.  A primary data path that cannot serve
 * (CheckDataPath()) is reported on standard error.
 *
 * @throws std::runtime_error "No data path found"
 */
void
InitialiseDataPath();

/**
 * The search of InitialiseDataPath(): "ZeplorData" beside the executable
 * (@p executable; null to skip) when it exists, then "ZeplorData" in the
 * user's documents folder, which is created when missing only if the list
 * is still empty at that point.
 */
std::vector<AllocatedPath>
FindDataPaths(Path executable);

/**
 * What keeps @p path from serving as the data folder, as a sentence that
 * names the folder: it is not a folder, cannot be read or written, or is
 * missing and cannot be created.  Nothing when it is usable; a missing
 * folder counts as usable when its nearest existing parent is a writable
 * folder (it is created at the first write).  Writing is probed by
 * creating a file, not by the permission bits.
 */
std::optional<std::string>
CheckDataFolder(Path path);

/**
 * CheckDataFolder() of the primary data path; nothing without one.
 * InitialiseDataPath() prints it to standard error, since the log cannot
 * be written then; the shell shows it as a status message.
 */
std::optional<std::string>
CheckDataPath();

/** Removes an equal entry, then puts @p path at the front. */
void
SetPrimaryDataPath(Path path);

/** Empties the list (end of each restart pass of the program). */
void
DeinitialiseDataPath() noexcept;

/** The first entry; the list must not be empty. */
Path
GetPrimaryDataPath() noexcept;

/** A copy of the list. */
std::vector<AllocatedPath>
GetDataPaths();

/** Visits the matching files below every data path, recursively, in list
    order. */
void
VisitDataFiles(const char *pattern, File::Visitor &visitor);

/** primary data path + '/' + name */
AllocatedPath
LocalPath(std::string_view name);

inline AllocatedPath
MakeLocalPath(std::string_view name)
{
  return LocalPath(name);
}

/** LocalPath(name), creating that one directory level. */
AllocatedPath
CreateLocalDirectory(std::string_view name);

/**
 * Expands a stored "%LOCAL_PATH%/rest" (either separator, extra ones
 * skipped) to LocalPath(rest); any other text, and the prefix with nothing
 * after it, comes back as an unchanged copy.
 */
AllocatedPath
ExpandLocalPath(Path src);

/** The inverse: "%LOCAL_PATH%/" + the part inside the primary data path,
    or null when the path lies outside it. */
AllocatedPath
ContractLocalPath(Path src);

/** "$XDG_CACHE_HOME/Zeplor" (LocalPath("cache") without one), computed on
    first use. */
Path
GetCachePath();

/** cache path + '/' + name, creating the cache directory first. */
AllocatedPath
MakeCacheFilePath(std::string_view name);

/** Creates the cache directory and its subdirectory @p name. */
AllocatedPath
MakeCacheSubdirectory(std::string_view name);

/** LocalPath("cache/" + name); nothing is created. */
AllocatedPath
MakeCachePath(std::string_view name);

/** Creates the user settings directory ("$XDG_CONFIG_HOME/Zeplor") and
    returns it, or null when there is none. */
AllocatedPath
EnsureStoredDirectory();

/**
 * The path of a data file of this type: in the type's subdirectory, which
 * is created (null for a null name; the data path and a separator for an
 * empty name); for a type without subdirectory LocalPath(name).
 */
AllocatedPath
GetLocalFilePath(FileType type, const char *name);

/** FindExistingFile() without further candidates. */
AllocatedPath
FindDataFile(FileType type, const char *name);

/**
 * An existing data file: in the type's subdirectory, then directly in the
 * data directory (the old place), then each candidate name there.  When
 * none exists, the path in the subdirectory (new files go there).  Null
 * for a null or empty name.
 */
AllocatedPath
FindExistingFile(FileType type, const char *name,
                 std::span<const char *const> candidates = {});

/**
 * Resolves a path stored in the profile: an existing file as it is;
 * otherwise a file that has moved between the data directory and the
 * subdirectories is found again.  Anything else comes back unchanged.
 */
AllocatedPath
ResolveDataFilePath(Path stored, FileType type = FileType::UNKNOWN);

/**
 * The path of a log-book file in the data directory, moving "logbook.csv"
 * and "logbook-files.txt" up from "logs" when neither is in the data
 * directory yet.
 */
AllocatedPath
MigrateDataFile(const char *name);
