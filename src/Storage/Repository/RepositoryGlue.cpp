#include "RepositoryGlue.hpp"
#include "Foundation/IO/SizeLimit.hpp"
#include "FileRepository.hpp"
#include "Storage/Download/DownloadManager.hpp"
#include "Storage/Download/ProgressDownload.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/SystemSettings.hpp"
#include "Foundation/IO/FileLineReader.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "NetClient/Curl/Setup.hpp"

#include <array>
#include <cstring>
#include <exception>
#include <mutex>

namespace {

constexpr const char *default_main_uri =
  "https://download.zeplor.org/repository";
constexpr const char *default_release_uri =
  "https://download.zeplor.org/data/repository";
constexpr const char *default_programs_uri =
  "https://download.zeplor.org/programs/repository";
constexpr const char *default_testing_uri =
  "https://download.zeplor.org/testing/repository";

std::string
GetUri(const char *key, const char *fallback)
{
  const char *value = Profile::Get(key, fallback);
  return value != nullptr && *value != 0 ? value : fallback;
}

/** A steady-clock time that may be unset. */
struct UpdateStamp {
  std::optional<std::chrono::steady_clock::time_point> when;

  bool IsDue(bool force,
             std::optional<std::chrono::steady_clock::duration> max_age,
             std::chrono::steady_clock::time_point now) const noexcept {
    if (force || !when)
      return true;
    return max_age && now - *when >= *max_age;
  }
};

std::mutex stamp_mutex;
UpdateStamp main_stamp, all_stamp;

/** Calls @p f with each non-empty item of a "|"-separated list. */
template<typename F>
void
ForEachItem(std::string_view list, F &&f)
{
  while (!list.empty()) {
    const auto bar = list.find('|');
    const std::string_view item = list.substr(0, bar);
    if (!item.empty())
      f(item);
    if (bar == list.npos)
      break;
    list.remove_prefix(bar + 1);
  }
}

std::vector<std::string_view>
SplitItems(std::string_view list)
{
  std::vector<std::string_view> items;
  ForEachItem(list, [&](std::string_view item){ items.push_back(item); });
  return items;
}

} // namespace

std::string
GetRepositoryMainUri()
{
  return GetUri(REPOSITORY_MAIN_URI_KEY, default_main_uri);
}

std::vector<RepositoryLink>
GetRepositoryUris()
{
  const std::string release = GetUri(REPOSITORY_RELEASE_URI_KEY,
                                     default_release_uri);
  const std::string programs = GetUri(REPOSITORY_PROGRAMS_URI_KEY,
                                      default_programs_uri);
  const std::string testing = GetUri(REPOSITORY_TESTING_URI_KEY,
                                     default_testing_uri);
  const bool test_versions = GetSystemSettings().test_versions;

  std::vector<RepositoryLink> links;
  links.push_back({release, "user_repository_zeplor"});
  links.push_back({programs, "user_repository_programs"});
  if (test_versions)
    links.push_back({testing, "user_repository_testing"});

  unsigned n = 0;
  ForEachItem(Profile::Get("UserRepositoriesList", ""),
              [&](std::string_view item){
    ++n;
    if (item == release || item == programs ||
        (test_versions && item == testing))
      return;
    links.push_back({std::string{item}, "user_repository_" + std::to_string(n)});
  });

  return links;
}

std::string
RepositoryCachePath(std::string_view name)
{
  return "cache/" + std::string{name};
}

/** Where an index file may be, in the order of the search. */
static std::array<AllocatedPath, 4>
RepositoryFileCandidates(std::string_view name)
{
  const std::string n{name};
  return {
    LocalPath(RepositoryCachePath(name)),
    /* looked at, never created */
    AllocatedPath{Path{(std::string{GetCachePath().c_str()} + "/" + n).c_str()}},
    LocalPath(n),
    LocalPath("repository/" + n),
  };
}

AllocatedPath
FindRepositoryFile(std::string_view name)
{
  auto candidates = RepositoryFileCandidates(name);
  for (auto &c : candidates)
    if (File::IsRegular(c))
      return std::move(c);
  return std::move(candidates[0]);
}

static void
LoadRepositoryFile(FileRepository &repository, std::string_view name)
{
  const auto path = FindRepositoryFile(name);
  try {
    CheckFileSize(path, SizeLimit::TEXT_FILE);
    FileLineReaderA reader{path};
    if (!ParseRepositoryIndex(repository, reader))
      LogFormat("Malformed line in the repository index {}", path.c_str());
  } catch (const InputTooLargeError &) {
    LogError(std::current_exception());
  } catch (const std::runtime_error &) {
    /* missing or unreadable: skipped */
  }
}

void
LoadRepository(FileRepository &repository)
{
  LoadRepositoryFile(repository, "repository");
  for (const auto &link : GetRepositoryUris())
    LoadRepositoryFile(repository, link.file);
}

void
MaybeUpdateRepository(bool force, bool main, bool all,
                      std::optional<std::chrono::steady_clock::duration> max_age)
{
  const auto now = std::chrono::steady_clock::now();
  bool queue_main = false, queue_all = false;
  {
    const std::lock_guard lock{stamp_mutex};
    if (main && main_stamp.IsDue(force, max_age, now)) {
      main_stamp.when = now;
      queue_main = true;
    }
    if (all && all_stamp.IsDue(force, max_age, now)) {
      all_stamp.when = now;
      queue_all = true;
    }
  }

  if (queue_main)
    Net::DownloadManager::Enqueue(GetRepositoryMainUri().c_str(),
                                  RepositoryCachePath("repository").c_str());
  if (queue_all)
    for (const auto &link : GetRepositoryUris())
      Net::DownloadManager::Enqueue(link.uri.c_str(),
                                    RepositoryCachePath(link.file).c_str());
}

void
RequestRepositoryDownload(bool force, bool main, bool all)
{
  MaybeUpdateRepository(force, main, all, std::nullopt);
}

void
RefreshRepositoryOnFirstShow()
{
  using namespace std::chrono_literals;
  const char *version = Curl::user_agent_version();
  const bool test_build = version != nullptr && std::strstr(version, ".t") != nullptr;
  MaybeUpdateRepository(false, true, true,
                        test_build ? std::chrono::steady_clock::duration{0}
                        : std::chrono::steady_clock::duration{15min});
}

void
UpdateRepository(bool main, bool all)
{
  const char *caption = TranslateText("Updating repository");

  if (main) {
    try {
      if (DownloadWithProgressDialog(caption, GetRepositoryMainUri().c_str(),
                                     RepositoryCachePath("repository").c_str())) {
        const std::lock_guard lock{stamp_mutex};
        main_stamp.when = std::chrono::steady_clock::now();
      }
    } catch (...) {
      ShowError(std::current_exception(), caption);
    }
  }

  if (all) {
    bool all_ok = true;
    for (const auto &link : GetRepositoryUris()) {
      try {
        if (!DownloadWithProgressDialog(caption, link.uri.c_str(),
                                        RepositoryCachePath(link.file).c_str()))
          return;
      } catch (...) {
        ShowError(std::current_exception(), caption);
        all_ok = false;
      }
    }

    if (all_ok) {
      const std::lock_guard lock{stamp_mutex};
      all_stamp.when = std::chrono::steady_clock::now();
    }
  }
}

void
DeleteStaleUserRepositoryIndexes(std::string_view old_list,
                                 std::string_view new_list)
{
  const auto old_items = SplitItems(old_list);
  const auto new_items = SplitItems(new_list);

  for (std::size_t i = 0; i < old_items.size(); ++i) {
    if (i < new_items.size() && old_items[i] == new_items[i])
      continue;

    /* every copy: an older one must not stand in for it */
    for (const auto &path : RepositoryFileCandidates("user_repository_" +
                                                     std::to_string(i + 1)))
      if (File::IsRegular(path))
        File::Delete(Path{path});
  }
}

std::string_view
DownloadBaseName(std::string_view path) noexcept
{
  const auto slash = path.find_last_of("/\\");
  return slash == path.npos ? path : path.substr(slash + 1);
}

bool
IsRepositoryIndexDownload(std::string_view path) noexcept
{
  const auto base = DownloadBaseName(path);
  return base == "repository" || base.starts_with("user_repository_");
}

void
ResetRepositoryStamps() noexcept
{
  const std::lock_guard lock{stamp_mutex};
  main_stamp = {};
  all_stamp = {};
}
