#include "DataPath.hpp"
#include "FileUtil.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace {

constexpr std::string_view DATA_DIRECTORY_NAME = "ZeplorData";
constexpr std::string_view LOCAL_PATH_PREFIX = "%LOCAL_PATH%";

std::mutex data_path_mutex;
std::vector<AllocatedPath> data_paths;
AllocatedPath cache_path;
bool cache_path_computed = false;
AllocatedPath user_settings_path;

/** An environment variable holding an absolute path; unset, empty and
    relative values do not count (as the XDG rules say). */
std::optional<std::string>
GetEnvironmentDirectory(const char *name)
{
  const char *value = std::getenv(name);
  if (value == nullptr || *value != '/')
    return std::nullopt;
  return std::string{value};
}

/** $VARIABLE, else $HOME + @p home_relative */
std::optional<std::string>
GetUserDirectory(const char *variable, std::string_view home_relative)
{
  if (auto value = GetEnvironmentDirectory(variable))
    return value;
  if (auto home = GetEnvironmentDirectory("HOME"))
    return *home + "/" + std::string{home_relative};
  return std::nullopt;
}

/** The executable's file name, or null when it cannot be read. */
AllocatedPath
ReadExecutablePath()
{
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer));
  if (n <= 0 || std::size_t(n) >= sizeof(buffer))
    return nullptr;
  return AllocatedPath::FromUTF8(std::string_view{buffer, std::size_t(n)});
}

Path
GetPrimaryLocked() noexcept
{
  return data_paths.empty() ? Path{} : Path{data_paths.front()};
}

AllocatedPath
LocalPathLocked(std::string_view name)
{
  return AllocatedPath::Build(GetPrimaryLocked(), name);
}

AllocatedPath
ComputeCachePath()
{
  if (const auto base = GetUserDirectory("XDG_CACHE_HOME", ".cache")) {
    Directory::CreateRecursive(base->c_str());
    return AllocatedPath::Build(std::string_view{*base}, "Zeplor");
  }
  return LocalPathLocked("cache");
}

AllocatedPath
ComputeUserSettingsPath()
{
  if (const auto base = GetUserDirectory("XDG_CONFIG_HOME", ".config"))
    return AllocatedPath::Build(std::string_view{*base}, "Zeplor");

  const Path primary = GetPrimaryLocked();
  if (primary.IsNull())
    return nullptr;
  const AllocatedPath parent = primary.GetParent();
  if (parent.IsNull() || parent == Path{"."})
    return nullptr;
  return AllocatedPath::Build(Path{parent}, ".zeplor");
}

Path
GetCachePathLocked()
{
  if (!cache_path_computed) {
    cache_path = ComputeCachePath();
    cache_path_computed = !cache_path.IsNull();
  }
  return cache_path;
}

} // namespace

void
SetSingleDataPath(Path path)
{
  const std::lock_guard lock{data_path_mutex};
  data_paths.clear();
  data_paths.emplace_back(path);
  /* the cache may lie inside the data folder: found again at its next use */
  cache_path_computed = false;
}

std::vector<AllocatedPath>
FindDataPaths(Path executable)
{
  std::vector<AllocatedPath> result;

  if (!executable.IsNull()) {
    const std::string_view exe = executable.ToStringView();
    std::size_t slash = exe.size();
    while (slash > 0 && !IsPathSeparator(exe[slash - 1]))
      --slash;
    std::string candidate{exe.substr(0, slash)};
    candidate += DATA_DIRECTORY_NAME;
    if (Directory::Exists(candidate.c_str()))
      result.push_back(AllocatedPath::FromUTF8(std::string_view{candidate}));
  }

  if (const auto documents = GetUserDirectory("XDG_DOCUMENTS_DIR", "Documents")) {
    if (result.empty())
      Directory::CreateRecursive(documents->c_str());
    result.push_back(AllocatedPath::Build(std::string_view{*documents}, DATA_DIRECTORY_NAME));
  }

  return result;
}

void
InitialiseDataPath()
{
  {
    const std::lock_guard lock{data_path_mutex};

    if (data_paths.empty())
      data_paths = FindDataPaths(ReadExecutablePath());
    if (data_paths.empty())
      throw std::runtime_error("No data path found");

    cache_path_computed = false;
    GetCachePathLocked();
    user_settings_path = ComputeUserSettingsPath();
  }

  /* the log cannot tell: it would be written to that folder */
  if (const auto problem = CheckDataPath())
    std::fprintf(stderr, "%s\n", problem->c_str());
}

namespace {

/**
 * Creates and removes a file in the folder: 0 when that works, else the
 * error.  access() would only look at the permission bits, which the
 * super-user passes anyway, and would miss a read-only mount.
 */
int
ProbeWrite(const char *directory) noexcept
{
  /* an unnamed file leaves nothing behind, even after a crash */
  int fd = open(directory, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) {
    close(fd);
    return 0;
  }
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
    return errno;

  /* a file system without unnamed files */
  std::string name{directory};
  name += "/.zeplor-write-test-XXXXXX";
  fd = mkstemp(name.data());
  if (fd < 0)
    return errno;
  close(fd);
  unlink(name.c_str());
  return 0;
}

/** 0 when the folder can be listed, else the error. */
int
ProbeRead(const char *directory) noexcept
{
  DIR *dir = opendir(directory);
  if (dir == nullptr)
    return errno;
  closedir(dir);
  return 0;
}

std::string
DescribeProblem(Path path, const char *what, int error)
{
  return fmt::format("Data path {} {} ({}): the program cannot keep its log, profile or flights there",
                     path.ToStringView(), what, std::strerror(error));
}

} // namespace

std::optional<std::string>
CheckDataFolder(Path path)
{
  if (path.IsNull() || path.empty())
    return std::nullopt;

  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode))
      return fmt::format("Data path {} is not a folder: the program cannot keep its log, profile or flights there",
                         path.ToStringView());

    if (const int error = ProbeRead(path.c_str()))
      return DescribeProblem(path, "cannot be read", error);

    if (const int error = ProbeWrite(path.c_str()))
      return DescribeProblem(path, "cannot be written", error);

    return std::nullopt;
  }

  if (errno != ENOENT)
    return DescribeProblem(path, "cannot be reached", errno);

  /* missing: it is created at the first write, inside its nearest
     existing parent */
  AllocatedPath parent = path.GetParent();
  while (!parent.IsNull() && !parent.empty() &&
         stat(parent.c_str(), &st) != 0 && errno == ENOENT) {
    AllocatedPath up = parent.GetParent();
    if (up.IsNull() || up == Path{parent})
      break;
    parent = std::move(up);
  }

  if (parent.IsNull() || parent.empty())
    parent = AllocatedPath::FromUTF8(".");

  if (stat(parent.c_str(), &st) != 0)
    return DescribeProblem(path, "cannot be created", errno);
  if (!S_ISDIR(st.st_mode))
    return DescribeProblem(path, "cannot be created", ENOTDIR);
  if (const int error = ProbeWrite(parent.c_str()))
    return DescribeProblem(path, "cannot be created", error);

  return std::nullopt;
}

std::optional<std::string>
CheckDataPath()
{
  AllocatedPath primary;
  {
    const std::lock_guard lock{data_path_mutex};
    primary = AllocatedPath{GetPrimaryLocked()};
  }
  return CheckDataFolder(primary);
}

void
SetPrimaryDataPath(Path path)
{
  const std::lock_guard lock{data_path_mutex};
  std::erase_if(data_paths, [path](const AllocatedPath &p) { return p == path; });
  data_paths.insert(data_paths.begin(), AllocatedPath{path});
}

void
DeinitialiseDataPath() noexcept
{
  const std::lock_guard lock{data_path_mutex};
  data_paths.clear();
}

Path
GetPrimaryDataPath() noexcept
{
  const std::lock_guard lock{data_path_mutex};
  return GetPrimaryLocked();
}

std::vector<AllocatedPath>
GetDataPaths()
{
  const std::lock_guard lock{data_path_mutex};
  std::vector<AllocatedPath> result;
  result.reserve(data_paths.size());
  for (const auto &p : data_paths)
    result.push_back(p.Clone());
  return result;
}

void
VisitDataFiles(const char *pattern, File::Visitor &visitor)
{
  /* a copy: the visitor may ask for data paths itself */
  for (const auto &path : GetDataPaths())
    Directory::VisitFiles(path, pattern, visitor, true);
}

AllocatedPath
LocalPath(std::string_view name)
{
  const std::lock_guard lock{data_path_mutex};
  return LocalPathLocked(name);
}

AllocatedPath
CreateLocalDirectory(std::string_view name)
{
  AllocatedPath path = LocalPath(name);
  Directory::Create(path);
  return path;
}

AllocatedPath
ExpandLocalPath(Path src)
{
  std::string_view s = src.ToStringView();
  if (src.IsNull() || !s.starts_with(LOCAL_PATH_PREFIX) ||
      s.size() == LOCAL_PATH_PREFIX.size() ||
      !IsPathSeparator(s[LOCAL_PATH_PREFIX.size()]))
    return AllocatedPath{src};

  s.remove_prefix(LOCAL_PATH_PREFIX.size());
  while (!s.empty() && IsPathSeparator(s.front()))
    s.remove_prefix(1);
  if (s.empty())
    return AllocatedPath{src};

  return LocalPath(s);
}

AllocatedPath
ContractLocalPath(Path src)
{
  const std::lock_guard lock{data_path_mutex};
  const Path relative = src.RelativeTo(GetPrimaryLocked());
  if (relative.IsNull())
    return nullptr;

  std::string result{LOCAL_PATH_PREFIX};
  result += '/';
  result += relative.ToStringView();
  return AllocatedPath::FromUTF8(std::string_view{result});
}

Path
GetCachePath()
{
  const std::lock_guard lock{data_path_mutex};
  return GetCachePathLocked();
}

AllocatedPath
MakeCacheFilePath(std::string_view name)
{
  const Path cache = GetCachePath();
  if (cache.IsNull())
    return nullptr;
  Directory::CreateRecursive(cache);
  return AllocatedPath::Build(cache, name);
}

AllocatedPath
MakeCacheSubdirectory(std::string_view name)
{
  const Path cache = GetCachePath();
  if (cache.IsNull())
    return nullptr;
  Directory::Create(cache);
  AllocatedPath path = AllocatedPath::Build(cache, name);
  Directory::Create(path);
  return path;
}

AllocatedPath
MakeCachePath(std::string_view name)
{
  std::string relative{"cache/"};
  relative += name;
  return LocalPath(relative);
}

AllocatedPath
EnsureStoredDirectory()
{
  AllocatedPath path;
  {
    const std::lock_guard lock{data_path_mutex};
    if (user_settings_path.IsNull())
      return nullptr;
    path = user_settings_path.Clone();
  }

  /* the XDG base directory itself may be missing on a fresh account */
  Directory::CreateRecursive(path);
  return path;
}

AllocatedPath
GetLocalFilePath(FileType type, const char *name)
{
  if (name == nullptr)
    return nullptr;

  const char *subdirectory = GetFileTypeSubdirectory(type);
  if (subdirectory == nullptr)
    return LocalPath(name);

  if (*name == 0)
    return LocalPath({});

  const AllocatedPath directory = LocalPath(subdirectory);
  if (directory.IsNull())
    return nullptr;
  Directory::CreateRecursive(directory);
  return AllocatedPath::Build(Path{directory}, name);
}

AllocatedPath
FindDataFile(FileType type, const char *name)
{
  return FindExistingFile(type, name);
}

AllocatedPath
FindExistingFile(FileType type, const char *name,
                 std::span<const char *const> candidates)
{
  if (name == nullptr || *name == 0)
    return nullptr;

  AllocatedPath in_subdirectory = GetLocalFilePath(type, name);
  if (File::IsRegular(in_subdirectory))
    return in_subdirectory;

  if (AllocatedPath old_place = LocalPath(name); File::IsRegular(old_place))
    return old_place;

  for (const char *candidate : candidates)
    if (AllocatedPath path = LocalPath(candidate); File::IsRegular(path))
      return path;

  return in_subdirectory;
}

AllocatedPath
ResolveDataFilePath(Path stored, FileType type)
{
  if (stored.IsNull())
    return nullptr;
  if (File::IsRegular(stored))
    return AllocatedPath{stored};

  AllocatedPath primary;
  {
    const std::lock_guard lock{data_path_mutex};
    primary = AllocatedPath{GetPrimaryLocked()};
  }

  const Path name = stored.GetBase();
  if (stored.RelativeTo(primary).IsNull() || name.IsNull() || !name.IsValidFilename())
    return AllocatedPath{stored};

  if (type == FileType::UNKNOWN) {
    AllocatedPath found;
    for (unsigned i = 1; i <= MAX_FILE_TYPE; ++i) {
      const FileType t = FileType(i);
      const char *subdirectory = GetFileTypeSubdirectory(t);
      if (subdirectory == nullptr || !MatchesFileType(name.c_str(), t))
        continue;

      AllocatedPath candidate =
        AllocatedPath::Build(Path{AllocatedPath::Build(Path{primary}, subdirectory)},
                             name.ToStringView());
      if (!File::IsRegular(candidate) || candidate == found)
        continue;

      if (!found.IsNull())
        /* copies in two subdirectories: no way to tell which was meant */
        return AllocatedPath{stored};
      found = std::move(candidate);
    }

    if (!found.IsNull())
      return found;

    type = FindFileTypeForName(name.c_str());
    if (type == FileType::UNKNOWN)
      return AllocatedPath{stored};
  }

  AllocatedPath result = FindDataFile(type, name.c_str());
  if (result.IsNull())
    return AllocatedPath{stored};
  return result;
}

AllocatedPath
MigrateDataFile(const char *name)
{
  static constexpr const char *log_book_files[] = {"logbook.csv", "logbook-files.txt"};

  bool present = false;
  for (const char *f : log_book_files)
    if (File::Exists(LocalPath(f)))
      present = true;

  if (!present) {
    for (const char *f : log_book_files) {
      const AllocatedPath old_place = LocalPath(std::string{"logs/"} + f);
      if (File::IsRegular(old_place))
        File::Replace(old_place, LocalPath(f));
    }
  }

  return LocalPath(name);
}
