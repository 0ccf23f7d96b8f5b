#pragma once

#include "Foundation/OS/Path.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FileRepository;

/** The address of one repository's index and its local file. */
struct RepositoryLink {
  std::string uri;
  std::string file;
};

/* the profile keys of the four fixed index addresses; the defaults are
   the product's servers */
constexpr const char *REPOSITORY_MAIN_URI_KEY = "RepositoryMainURI";
constexpr const char *REPOSITORY_RELEASE_URI_KEY = "RepositoryReleaseURI";
constexpr const char *REPOSITORY_PROGRAMS_URI_KEY = "RepositoryProgramsURI";
constexpr const char *REPOSITORY_TESTING_URI_KEY = "RepositoryTestingURI";

std::string
GetRepositoryMainUri();

/** The release data and programs indexes, the testing index while "Test
    versions" is on, then the pilot's "UserRepositoriesList". */
std::vector<RepositoryLink>
GetRepositoryUris();

/** "cache/<name>": where the index download goes, relative to the data
    directory. */
std::string
RepositoryCachePath(std::string_view name);

/**
 * The index file @p name: the data directory's "cache" (where the
 * downloads go), the per-user cache directory, the data directory, its
 * "repository" folder; the first of them when none exists.
 */
AllocatedPath
FindRepositoryFile(std::string_view name);

/** The main index, then every repository's; unreadable files are
    skipped. */
void
LoadRepository(FileRepository &repository);

/** Queues the index downloads that are due: forced, never queued, or
    older than @p max_age. */
void
MaybeUpdateRepository(bool force, bool main, bool all,
                      std::optional<std::chrono::steady_clock::duration> max_age);

void
RequestRepositoryDownload(bool force, bool main, bool all);

/** On the first show of the file manager or a download picker. */
void
RefreshRepositoryOnFirstShow();

/** The indexes one after the other in the foreground, each under a
    progress dialog. */
void
UpdateRepository(bool main, bool all);

/** Deletes the cached index of every user repository whose address
    changed from @p old_list to @p new_list ("|"-separated). */
void
DeleteStaleUserRepositoryIndexes(std::string_view old_list,
                                 std::string_view new_list);

/** "repository" or "user_repository_*": an index arrived. */
[[gnu::pure]] bool
IsRepositoryIndexDownload(std::string_view path) noexcept;

/** The base name of a download path. */
[[gnu::pure]] std::string_view
DownloadBaseName(std::string_view path) noexcept;

/** Forgets the refresh stamps (tests). */
void
ResetRepositoryStamps() noexcept;
