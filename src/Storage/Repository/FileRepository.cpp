#include "FileRepository.hpp"
#include "RepositoryGlue.hpp"
#include "Storage/Download/DownloadManager.hpp"
#include "Foundation/IO/LineReader.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"
#include "Foundation/Util/NumberParser.hpp"
#include "Foundation/Util/TruncateString.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

bool
AvailableFile::HasSha256() const noexcept
{
  return std::any_of(sha256.begin(), sha256.end(),
                     [](std::byte b){ return b != std::byte{0}; });
}

AllocatedPath
AvailableFile::GetRelativePath() const
{
  if (name.empty())
    return nullptr;

  const char *directory = GetFileTypeSubdirectory(type);
  if (directory == nullptr)
    return AllocatedPath{Path{name.c_str()}};

  return AllocatedPath{Path{(std::string{directory} + "/" + name).c_str()}};
}

bool
IsFileOlderThan(Path path, const BrokenDate &update) noexcept
{
  if (update.year == 0)
    return false;

  const auto modified = BrokenDateTime::FromTimePoint(File::GetLastModification(path));
  const BrokenDate file_date{modified.year, modified.month, modified.day};
  return std::tie(file_date.year, file_date.month, file_date.day) <
    std::tie(update.year, update.month, update.day);
}

bool
AvailableFile::IsOutOfDate() const noexcept
try {
  const auto relative = GetRelativePath();
  if (relative.IsNull())
    return false;

  const auto path = LocalPath(relative.ToStringView());
  if (!File::IsRegular(path))
    return true;

  return IsFileOlderThan(path, update);
} catch (...) {
  return false;
}

void
AvailableFile::RequestDownload() const
{
  const auto relative = GetRelativePath();
  if (relative.IsNull())
    return;

  if (const char *directory = GetFileTypeSubdirectory(type);
      directory != nullptr) {
    const auto dir = LocalPath(directory);
    Directory::CreateRecursive(dir);
    if (!Directory::Exists(dir)) {
      LogFormat("Cannot create {}", dir.c_str());
      return;
    }
  }

  Net::DownloadManager::Enqueue(uri.c_str(), relative.c_str(), type,
                                HasSha256() ? &sha256 : nullptr);
}

const AvailableFile *
FileRepository::FindByName(std::string_view name) const noexcept
{
  for (const auto &file : files)
    if (file.name == name)
      return &file;
  return nullptr;
}

namespace {

struct TypeKeyword {
  const char *keyword;
  FileType type;
};

constexpr TypeKeyword type_keywords[] = {
  {"airspace", FileType::AIRSPACE},
  {"rasp", FileType::RASP},
  {"waypoint", FileType::WAYPOINT},
  {"waypoint-details", FileType::WAYPOINTDETAILS},
  {"map", FileType::MAP},
  {"flarmnet", FileType::FLARMNET},
  {"task", FileType::TASK},
  {"checklist", FileType::CHECKLIST},
  {"frequencies", FileType::FREQUENCY},
  {"zpi", FileType::INPUTEVENTS},
};

constexpr const char *program_keywords[] = {
  "win64-zip", "win32-zip", "deb", "kobo", "apk",
};

/** The entry being read and what the platform filter needs of it. */
struct PendingEntry {
  AvailableFile file;
  std::string device;
  bool program = false;
};

bool
IsBlank(char ch) noexcept
{
  return static_cast<unsigned char>(ch) <= 32;
}

std::string_view
StripBlank(std::string_view s) noexcept
{
  while (!s.empty() && IsBlank(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back()))
    s.remove_suffix(1);
  return s;
}

bool
ParseDate(std::string_view value, BrokenDate &date) noexcept
{
  unsigned year, month, day;
  const std::string copy{value};
  if (std::sscanf(copy.c_str(), "%04u-%02u-%02u", &year, &month, &day) != 3)
    return false;

  date = BrokenDate(year, month, day);
  return true;
}

bool
ParseDigest(std::string_view value, SHA256State::Digest &digest) noexcept
try {
  if (value.size() != digest.size() * 2)
    throw std::invalid_argument("Hex string has wrong length.");

  SHA256State::Digest result;
  for (std::size_t i = 0; i < result.size(); ++i)
    result[i] = std::byte{ParseHexByte(value.substr(i * 2, 2))};
  digest = result;
  return true;
} catch (...) {
  LogErrorWithMessage(std::current_exception(),
                      "Bad sha256 in the repository index");
  return false;
}

/** The platform filter, then the entry goes to @p repository. */
bool
CommitRepositoryEntry(FileRepository &repository, PendingEntry &entry)
{
  if (entry.program) {
    const bool keep = entry.device == "win64";
    entry.program = false;
    entry.device.clear();
    if (!keep) {
      entry.file.Clear();
      return true;
    }
    entry.file.type = FileType::PROGRAM;
  }
  entry.device.clear();

  if (entry.file.name.empty())
    return true;

  if (!Path{entry.file.name.c_str()}.IsValidFilename() ||
      entry.file.uri.empty())
    return false;

  repository.files.push_back(std::move(entry.file));
  entry.file.Clear();
  return true;
}

void
ApplyValue(PendingEntry &entry, std::string_view key, std::string_view value)
{
  AvailableFile &file = entry.file;
  if (key == "uri") {
    file.uri = value;
  } else if (key == "description") {
    file.description = value;
  } else if (key == "device") {
    entry.device = value;
  } else if (key == "area") {
    CopyTruncateString(file.area.data(), file.area.size(), value);
  } else if (key == "type") {
    for (const auto &k : type_keywords)
      if (value == k.keyword)
        file.type = k.type;
    for (const char *k : program_keywords)
      if (value == k)
        entry.program = true;
  } else if (key == "update") {
    ParseDate(value, file.update);
  } else if (key == "sha256") {
    ParseDigest(value, file.sha256);
  }
}

} // namespace

bool
ParseRepositoryIndex(FileRepository &repository, NLineReader &reader)
{
  PendingEntry entry;

  char *line;
  while ((line = reader.ReadLine()) != nullptr) {
    std::string_view s{line};
    while (!s.empty() && IsBlank(s.front()))
      s.remove_prefix(1);
    if (s.empty() || s.front() == '#')
      continue;

    const auto eq = s.find('=');
    if (eq == s.npos)
      return false;

    const std::string_view key = StripBlank(s.substr(0, eq));
    if (key.empty())
      return false;
    const std::string_view value = StripBlank(s.substr(eq + 1));

    if (key == "name") {
      if (!CommitRepositoryEntry(repository, entry))
        return false;
      entry.file.name = value;
    } else if (!entry.file.name.empty()) {
      ApplyValue(entry, key, value);
    }
  }

  return CommitRepositoryEntry(repository, entry);
}

bool
NameFitsFileType(const char *name, FileType type) noexcept
{
  if (name == nullptr || *name == 0)
    return false;
  if (GetFileTypePatterns(type).empty())
    return true;
  return MatchesFileType(name, type);
}

AllocatedPath
LocalPathForType(const char *name, FileType type)
{
  const char *directory = GetFileTypeSubdirectory(type);
  if (directory == nullptr)
    return LocalPath(name);
  return LocalPath(std::string{directory} + "/" + name);
}
