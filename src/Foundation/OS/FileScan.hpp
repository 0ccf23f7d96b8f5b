#pragma once

#include "FileType.hpp"
#include "FileUtil.hpp"

#include <span>
#include <string>
#include <string_view>
#include <vector>

/*
 * The scan behind a file-choice field: the data files of some file types
 * that match one pattern, and the filter that keeps files out of
 * data-directory backups.
 */

/** Program files a file-choice field never lists ("zeplor-checklist.txt"
    only with @p checklist). */
[[gnu::pure]] bool
IsIgnoredDataFile(std::string_view name, bool checklist) noexcept;

/**
 * Visits the files matching @p pattern for a field of @p types: without
 * a type that has a data subdirectory, every data path recursively;
 * otherwise the primary data path (not recursively), then each type's
 * subdirectory recursively, once, where it exists (waypoint details also
 * visit the airspace one).  Ignored program files are left out.  @p
 * visited, if given, receives every directory visited, in order.
 */
void
VisitFilesOfType(std::span<const FileType> types, const char *pattern,
                 File::Visitor &visitor,
                 std::vector<std::string> *visited = nullptr);

/**
 * Is the data-directory entry @p path (relative, '/' separated) left out
 * of backups: "*.log", "*.tar" (any case, at any depth) and "cache" with
 * everything below it?
 */
[[gnu::pure]] bool
IsBuiltinBackupExclusion(std::string_view path) noexcept;
