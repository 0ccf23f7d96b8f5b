#include "FileType.hpp"
#include "FileUtil.hpp"
#include "Path.hpp"
#include "Foundation/Util/StringCompare.hpp"

namespace {

struct FileTypeRow {
  const char *patterns;
  const char *subdirectory;
};

/* indexed by the type's value */
constexpr FileTypeRow file_types[] = {
  {"\0", nullptr},
  {"*.openair\0*.txt\0*.air\0*.sua\0", "airspace"},
  {"*-rasp*.dat\0", "weather/rasp"},
  {"*.dat\0*.zpw\0*.cup\0*.cupx\0*.wpz\0*.wpt\0", "waypoints"},
  {"*.txt\0", "waypoints/details"},
  {"*.zpm\0*.lkm\0", "maps"},
  {"*.fln\0", "flarm"},
  {"zeplor-flarm.txt\0flarm-msg-data.csv\0", "flarm"},
  {"*.igc\0", "igc"},
  {"*.nmea\0", "logs"},
  {"*.lrsx\0", "logs"},
  {"*.tsk\0*.cup\0*.igc\0", "tasks"},
  {"*.zpc\0zeplor-checklist.txt\0", "checklists"},
  {"*.zpf\0", "frequencies"},
  {"*.prf\0", "profiles"},
  {"*.zpp\0", "planes"},
  {"*.zpi\0", "input"},
  {"*.lua\0", "lua"},
  {"Zeplor-*.zip\0Zeplor-*.deb\0Zeplor-*.apk\0Zeplor-*-KoboRoot.tgz\0", "programs"},
};

static_assert(std::size(file_types) == MAX_FILE_TYPE + 1);

constexpr const FileTypeRow &
GetRow(FileType type) noexcept
{
  const unsigned i = unsigned(type);
  return i < std::size(file_types) ? file_types[i] : file_types[0];
}

/* "Zeplor-*.zip" is a wildcard too, not only the patterns that start
   with one: taken as an exact name it would never match a program file */
constexpr bool
IsWildcard(const char *pattern) noexcept
{
  for (; *pattern != 0; ++pattern)
    if (*pattern == '*')
      return true;
  return false;
}

} // namespace

FileTypePatterns
GetFileTypePatterns(FileType type) noexcept
{
  return FileTypePatterns{GetRow(type).patterns};
}

const char *
GetFileTypeSubdirectory(FileType type) noexcept
{
  return GetRow(type).subdirectory;
}

AllocatedPath
GetFileTypeDirectory(FileType type)
{
  return AllocatedPath::FromUTF8(GetFileTypeSubdirectory(type));
}

FileType
FindFileType(const char *name) noexcept
{
  if (name == nullptr)
    return FileType::UNKNOWN;

  for (unsigned i = 1; i <= MAX_FILE_TYPE; ++i)
    for (const char *pattern : GetFileTypePatterns(FileType(i)))
      if (!IsWildcard(pattern) && StringIsEqualIgnoreCase(pattern, name))
        return FileType(i);

  return FileType::UNKNOWN;
}

bool
MatchesFileType(const char *name, FileType type) noexcept
{
  if (name == nullptr)
    return false;

  bool wildcard_hit = false;
  for (const char *pattern : GetFileTypePatterns(type)) {
    if (IsWildcard(pattern)) {
      if (MatchWildcard(pattern, name))
        wildcard_hit = true;
    } else if (StringIsEqualIgnoreCase(pattern, name)) {
      return true;
    }
  }

  if (!wildcard_hit)
    return false;

  /* a file whose exact name belongs to another type is not claimed by a
     wildcard */
  const FileType exact = FindFileType(name);
  return exact == FileType::UNKNOWN || exact == type;
}

FileType
FindFileTypeForName(const char *name) noexcept
{
  const FileType exact = FindFileType(name);
  if (exact != FileType::UNKNOWN && GetFileTypeSubdirectory(exact) != nullptr)
    return exact;

  for (unsigned i = 1; i <= MAX_FILE_TYPE; ++i)
    if (GetFileTypeSubdirectory(FileType(i)) != nullptr &&
        MatchesFileType(name, FileType(i)))
      return FileType(i);

  return FileType::UNKNOWN;
}
