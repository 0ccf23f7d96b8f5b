#pragma once

#include "Path.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/*
 * File and directory operations.  Queries and plain operations report
 * failure by their result, never by an exception.
 */

/**
 * Case-insensitive wildcard match: '*' matches any sequence (also an
 * empty one), '?' any one byte; ASCII letters are compared ignoring case,
 * all other bytes exactly.
 */
[[gnu::pure]] bool
MatchWildcard(std::string_view pattern, std::string_view name) noexcept;

/**
 * The path that @p name names inside @p folder (a relative name starts
 * there; "..", "." and links resolved), or empty when it lies outside
 * the folder or is the folder itself.
 */
std::string
ResolveInsideFolder(const char *folder, std::string_view name);

namespace File {

class Visitor {
public:
  virtual ~Visitor() noexcept = default;

  /** Called for each file found, with its full path and its name. */
  virtual void Visit(Path path, Path filename) = 0;
};

/** True when anything (file or directory) exists at the path. */
bool
Exists(Path path) noexcept;

/** True when the path exists and is not a directory. */
bool
IsRegular(Path path) noexcept;

/** Size of a regular file in bytes; 0 for anything else or on failure. */
std::uint64_t
GetSize(Path path) noexcept;

/** Last write time; the epoch (0) for a directory or on failure. */
std::chrono::system_clock::time_point
GetLastModification(Path path) noexcept;

/** Sets the last write time of an existing file to now; never creates
    a file.  True on success. */
bool
Touch(Path path) noexcept;

/** Deletes a file, ignoring failure; an empty or null name deletes
    nothing. */
void
Delete(Path path) noexcept;

void
Delete(const char *path) noexcept;

void
Delete(std::string_view path) noexcept;

/** Renames @p from to @p to, replacing an existing target.  True on
    success. */
bool
Replace(Path from, Path to) noexcept;

/**
 * Moves @p from to @p to only when nothing exists at @p to: an existing
 * target is never replaced, not even by a file appearing at the same
 * moment.  Where the file system refuses the no-replace rename, a hard
 * link and the removal of the old name do the same.  True on success.
 */
bool
RenameNoReplace(Path from, Path to) noexcept;

} // namespace File

namespace Directory {

class DirEntryVisitor {
public:
  virtual void Visit(Path path, Path name, bool is_directory) = 0;
  virtual ~DirEntryVisitor() noexcept = default;
};

bool
Exists(Path path) noexcept;

/** Creates one directory level, ignoring failure. */
void
Create(Path path) noexcept;

/** Creates the directory and its missing parents, ignoring failure. */
void
CreateRecursive(Path path) noexcept;

/**
 * Deletes a directory tree; a symbolic link in it is removed, never its
 * target.  True on success, also when the path is not a directory.  When
 * an entry cannot be removed, the rest is removed and the directory stays.
 */
bool
RemoveRecursive(Path path) noexcept;

/*
 * Walks never descend through a symbolic link to a directory, so a link
 * loop cannot make them endless.  A directory that cannot be listed is
 * skipped.  Entries come in the order the file system returns them.
 */

/** Visits the files whose names match @p pattern (see MatchWildcard()). */
void
VisitFiles(Path path, const char *pattern, File::Visitor &visitor,
           bool recursive = false);

/** The same with the pattern "*". */
void
VisitAll(Path path, File::Visitor &visitor, bool recursive = false);

/** Visits directories and files. */
void
VisitDirectoriesAndFiles(Path path, DirEntryVisitor &visitor,
                         bool recursive = false);

} // namespace Directory

struct DirEntry {
  std::string name;
  bool is_directory;

  /** Only for files whose size is not 0. */
  std::optional<std::uint64_t> size;

  /** Milliseconds since 1970; only for files whose time is not 0. */
  std::optional<std::int64_t> last_modified_ms;
};

/** The directory's immediate entries. */
std::vector<DirEntry>
ListDirEntries(Path path);
