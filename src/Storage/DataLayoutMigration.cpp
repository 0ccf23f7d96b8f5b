#include "DataLayoutMigration.hpp"
#include "Foundation/Util/StringStrip.hpp"
#include "StorageHooks.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/ReplaceProfilePath.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/Util/StringCompare.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

namespace {

bool
EndsWithIgnoreCase(std::string_view s, std::string_view suffix) noexcept
{
  return s.size() >= suffix.size() &&
    StringIsEqualIgnoreCase(s.substr(s.size() - suffix.size()), suffix);
}

bool
IsWildcard(const char *pattern) noexcept
{
  return std::strchr(pattern, '*') != nullptr;
}

/** The first type that names @p name exactly. */
FileType
FindExactType(std::string_view name) noexcept
{
  for (unsigned i = 1; i <= MAX_FILE_TYPE; ++i)
    for (const char *pattern : GetFileTypePatterns(FileType(i)))
      if (!IsWildcard(pattern) && StringIsEqualIgnoreCase(pattern, name))
        return FileType(i);
  return FileType::UNKNOWN;
}

bool
MatchesWildcardOf(FileType type, std::string_view name) noexcept
{
  for (const char *pattern : GetFileTypePatterns(type))
    if (IsWildcard(pattern) && MatchWildcard(pattern, name))
      return true;
  return false;
}

/** The type recorded with a planned move. */
FileType
GetEntryType(std::string_view name) noexcept
{
  if (const FileType exact = FindExactType(name); exact != FileType::UNKNOWN)
    return exact;

  std::array<FileType, 2> found{};
  unsigned n = 0;
  for (unsigned i = 1; i <= MAX_FILE_TYPE; ++i)
    if (MatchesWildcardOf(FileType(i), name)) {
      if (n < found.size())
        found[n] = FileType(i);
      ++n;
    }

  if (n == 1)
    return found[0];
  if (n == 2 && found[0] == FileType::WAYPOINT && found[1] == FileType::TASK &&
      EndsWithIgnoreCase(name, ".cup"))
    return FileType::WAYPOINT;
  return FileType::UNKNOWN;
}

constexpr bool
IsBlank(char ch) noexcept
{
  return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' ||
    ch == '\f' || ch == '\v';
}

/** "AC x": an OpenAir class line. */
bool
IsClassLine(std::string_view line) noexcept
{
  if (line.size() < 4 || !StartsWithIgnoreCase(line, "AC") || !IsBlank(line[2]))
    return false;
  for (const char ch : line.substr(3))
    if (!IsBlank(ch))
      return true;
  return false;
}

/** The target of a ".txt" file that no type names: judged by its first
    non-empty lines. */
const char *
GetTextFileTarget(Path path) noexcept
{
  try {
    std::ifstream file(path.c_str(), std::ios::binary);
    if (!file)
      return nullptr;

    /* only the head is looked at, also of a file without line breaks */
    constexpr std::size_t MAX_LINE = 4096;
    constexpr unsigned MAX_LINES = 64;

    bool section = false, details = false;
    unsigned keywords = 0;
    unsigned lines = 0;
    std::string buffer;
    while (lines < MAX_LINES) {
      buffer.clear();
      bool any = false;
      for (int ch; (ch = file.get()) != EOF;) {
        any = true;
        if (ch == '\n')
          break;
        if (buffer.size() < MAX_LINE)
          buffer.push_back(char(ch));
      }
      if (!any)
        break;

      const std::string_view line = StripString(buffer);
      if (line.empty())
        continue;
      ++lines;

      if (line.size() >= 3 && line.front() == '[' &&
          line.find(']', 2) != line.npos) {
        section = true;
      } else if (StartsWithIgnoreCase(line, "image=") ||
                 StartsWithIgnoreCase(line, "file=")) {
        if (section)
          details = true;
      } else if (const bool ac = IsClassLine(line);
                 ac || StartsWithIgnoreCase(line, "INCLUDE=") ||
                 StartsWithIgnoreCase(line, "TYPE=") ||
                 StartsWithIgnoreCase(line, "TITLE=")) {
        if (!section && !details && (ac || keywords > 0))
          return GetFileTypeSubdirectory(FileType::AIRSPACE);
        ++keywords;
      } else if (keywords > 0 && section) {
        return nullptr;
      }
    }

    return section && details && keywords == 0
      ? GetFileTypeSubdirectory(FileType::WAYPOINTDETAILS)
      : nullptr;
  } catch (...) {
    return nullptr;
  }
}

/** Moves one file, creating the destination's folder. */
bool
MoveOne(const MigrationEntry &e) noexcept
{
  try {
    Directory::CreateRecursive(e.destination.GetParent());
  } catch (...) {
  }

  if (File::RenameNoReplace(e.source, e.destination))
    return true;

  LogFormat("Data layout migration: cannot move {} to {}: {}",
            e.source, e.destination, std::strerror(errno));
  return false;
}

void
UpdateProfiles(const std::vector<MigrationEntry> &moved)
{
  std::vector<ProfilePathMove> moves;
  moves.reserve(moved.size());
  for (const auto &e : moved)
    moves.push_back({e.source, e.destination});
  Profile::UpdateMigratedProfiles(moves);
}

/** The regular files directly in @p directory that are plane files. */
std::vector<std::string>
ListPlaneFiles(Path directory)
{
  std::vector<std::string> names;
  for (const DirEntry &entry : ListDirEntries(directory))
    if (!entry.is_directory && Path(entry.name.c_str()).IsValidFilename() &&
        MatchesWildcardOf(FileType::PLANE, entry.name))
      names.push_back(entry.name);
  return names;
}

void
CreateMarker(Path path)
{
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0)
    throw std::system_error(errno, std::system_category(),
                            fmt::format("Failed to create {}", path));
  close(fd);
}

} // namespace

const char *
GetMigrationTarget(Path path) noexcept
{
  const Path base = path.GetBase();
  if (base.IsNull())
    return nullptr;
  const std::string_view name = base.ToStringView();

  if (const FileType exact = FindExactType(name); exact != FileType::UNKNOWN)
    return GetFileTypeSubdirectory(exact);

  if (EndsWithIgnoreCase(name, ".txt"))
    return GetTextFileTarget(path);

  for (unsigned i = 1; i <= MAX_FILE_TYPE; ++i)
    if (MatchesWildcardOf(FileType(i), name))
      return GetFileTypeSubdirectory(FileType(i));

  if (StringIsEqualIgnoreCase(name, "notams.json") ||
      StringIsEqualIgnoreCase(name, "repository") ||
      StartsWithIgnoreCase(name, "user_repository_"))
    return "cache";

  return nullptr;
}

MigrationPlan
BuildMigrationPlan(Path data_path)
{
  MigrationPlan plan;
  for (const DirEntry &entry : ListDirEntries(data_path)) {
    const Path name{entry.name.c_str()};
    if (entry.is_directory || !name.IsValidFilename() ||
        entry.name == DATA_LAYOUT_MARKER)
      continue;

    auto source = AllocatedPath::Build(data_path, entry.name);
    const char *target = GetMigrationTarget(source);
    if (target == nullptr) {
      ++plan.unknown;
      continue;
    }

    auto destination =
      AllocatedPath::Build(AllocatedPath::Build(data_path, target), entry.name);
    if (File::Exists(destination)) {
      ++plan.conflicts;
      continue;
    }

    plan.moves.push_back({std::move(source), std::move(destination),
                    GetEntryType(entry.name)});
  }
  return plan;
}

bool
RelocateProfilePaths(Path old_path, Path new_path) noexcept
try {
  ProfileFileChanges changes;
  bool changed =
    ReplaceProfilePath(Profile::GetMap(), old_path, new_path, &changes);
  if (changed)
    profile_files_changed(changes);

  if (const Path current = Profile::GetCurrentPath();
      !current.IsNull() && current == old_path) {
    Profile::SetFiles(AllocatedPath{new_path}.c_str());
    changed = true;
  }
  return changed;
} catch (...) {
  LogError(std::current_exception());
  return false;
}

OrganizeCounts
ApplyOrganizePlan(const MigrationPlan &plan) noexcept
{
  OrganizeCounts counts;
  for (const MigrationEntry &e : plan.moves) {
    if (!MoveOne(e)) {
      ++counts.failed;
      continue;
    }
    ++counts.organized;
    if (RelocateProfilePaths(e.source, e.destination))
      counts.profile_changed = true;
  }
  return counts;
}

void
MovePlanesFromProfiles(Path data_path) noexcept
try {
  const auto old_dir = AllocatedPath::Build(data_path, "profiles/planes");
  const auto new_dir = AllocatedPath::Build(data_path, "planes");

  std::vector<MigrationEntry> moved;
  std::vector<std::string> moved_names;

  if (Directory::Exists(old_dir)) {
    Directory::CreateRecursive(new_dir);
    for (const std::string &name : ListPlaneFiles(old_dir)) {
      MigrationEntry e{AllocatedPath::Build(old_dir, name),
                       AllocatedPath::Build(new_dir, name), FileType::PLANE};
      if (File::Exists(e.destination) || !MoveOne(e))
        continue;
      moved_names.push_back(name);
      moved.push_back(std::move(e));
    }
  }

  /* planes moved by an earlier start: profiles may still name the old
     place */
  if (Directory::Exists(new_dir))
    for (const std::string &name : ListPlaneFiles(new_dir)) {
      if (std::find(moved_names.begin(), moved_names.end(), name) !=
          moved_names.end())
        continue;
      auto old_path = AllocatedPath::Build(old_dir, name);
      if (!File::Exists(old_path))
        moved.push_back({std::move(old_path),
                         AllocatedPath::Build(new_dir, name), FileType::PLANE});
    }

  if (!moved.empty())
    UpdateProfiles(moved);
} catch (...) {
  LogErrorWithMessage(std::current_exception(), "Data layout migration");
}

void
MigrateDataLayout(Path data_path) noexcept
{
  MovePlanesFromProfiles(data_path);

  try {
    const auto marker = AllocatedPath::Build(data_path, DATA_LAYOUT_MARKER);
    if (File::IsRegular(marker))
      return;

    const auto plan = BuildMigrationPlan(data_path).moves;
    std::vector<MigrationEntry> moved;
    for (const MigrationEntry &e : plan)
      if (MoveOne(e))
        moved.push_back({e.source.Clone(), e.destination.Clone(), e.type});

    if (!moved.empty())
      UpdateProfiles(moved);

    if (moved.empty() && !plan.empty()) {
      LogFormat("Data layout migration: all {} file moves failed",
                unsigned(plan.size()));
      return;
    }

    CreateMarker(marker);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "Data layout migration");
  }
}
