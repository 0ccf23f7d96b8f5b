#include "FileUtil.hpp"
#include "KeepAside.hpp"
#include "Foundation/Util/StringCompare.hpp"

#include <dirent.h>
#include <stdio.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>

namespace {

bool
Stat(Path path, struct stat &st) noexcept
{
  return !path.IsNull() && stat(path.c_str(), &st) == 0;
}

enum class EntryType { FILE, DIRECTORY, DIRECTORY_LINK, OTHER };

/* What an entry is, following a symbolic link only to tell whether its
   target is a directory. */
EntryType
GetEntryType(const std::string &path, unsigned char d_type) noexcept
{
  struct stat st;

  switch (d_type) {
  case DT_DIR:
    return EntryType::DIRECTORY;

  case DT_REG:
    return EntryType::FILE;

  case DT_LNK:
    if (stat(path.c_str(), &st) != 0)
      /* a dangling link */
      return EntryType::OTHER;
    return S_ISDIR(st.st_mode) ? EntryType::DIRECTORY_LINK : EntryType::FILE;

  case DT_UNKNOWN:
    if (lstat(path.c_str(), &st) != 0)
      return EntryType::OTHER;
    if (S_ISDIR(st.st_mode))
      return EntryType::DIRECTORY;
    if (S_ISLNK(st.st_mode))
      return GetEntryType(path, DT_LNK);
    return EntryType::FILE;

  default:
    /* devices, pipes and sockets count as files, as on other systems */
    return EntryType::FILE;
  }
}

struct Entry {
  std::string name;
  unsigned char d_type;
};

/* Reads the whole listing first, so that visitors may create or delete
   files and deep walks do not hold many directories open. */
bool
ReadEntries(const char *path, std::vector<Entry> &entries) noexcept
try {
  DIR *dir = opendir(path);
  if (dir == nullptr)
    return false;

  bool ok = true;
  try {
    while (true) {
      errno = 0;
      const struct dirent *e = readdir(dir);
      if (e == nullptr) {
        ok = errno == 0;
        break;
      }

      const std::string_view name{e->d_name};
      if (name == "." || name == "..")
        continue;

      entries.push_back({std::string{name}, e->d_type});
    }
  } catch (...) {
    closedir(dir);
    throw;
  }

  closedir(dir);
  return ok;
} catch (...) {
  return false;
}

std::string
DirectoryPrefix(Path path)
{
  std::string prefix{path.ToStringView()};
  if (prefix.empty() || prefix.back() != '/')
    prefix.push_back('/');
  return prefix;
}

void
VisitFilesImpl(Path path, const char *pattern, File::Visitor &visitor,
               bool recursive)
{
  std::vector<Entry> entries;
  ReadEntries(path.c_str(), entries);

  const std::string prefix = DirectoryPrefix(path);
  std::vector<std::string> subdirectories;

  for (const auto &e : entries) {
    std::string full = prefix + e.name;
    switch (GetEntryType(full, e.d_type)) {
    case EntryType::FILE:
      if (MatchWildcard(pattern, e.name))
        visitor.Visit(full.c_str(), e.name.c_str());
      break;

    case EntryType::DIRECTORY:
      if (recursive)
        subdirectories.push_back(std::move(full));
      break;

    case EntryType::DIRECTORY_LINK:
    case EntryType::OTHER:
      break;
    }
  }

  for (const auto &d : subdirectories)
    VisitFilesImpl(d.c_str(), pattern, visitor, recursive);
}

} // namespace

bool
MatchWildcard(std::string_view pattern, std::string_view name) noexcept
{
  /* greedy with backtracking to the last star: linear for the usual
     patterns, never exponential */
  std::size_t p = 0, n = 0;
  std::size_t star = pattern.npos, star_n = 0;

  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || ToLowerASCII(pattern[p]) == ToLowerASCII(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (star != pattern.npos) {
      p = star + 1;
      n = ++star_n;
    } else
      return false;
  }

  while (p < pattern.size() && pattern[p] == '*')
    ++p;

  return p == pattern.size();
}

bool
File::Exists(Path path) noexcept
{
  struct stat st;
  return Stat(path, st);
}

bool
File::IsRegular(Path path) noexcept
{
  struct stat st;
  return Stat(path, st) && !S_ISDIR(st.st_mode);
}

std::uint64_t
File::GetSize(Path path) noexcept
{
  struct stat st;
  if (!Stat(path, st) || !S_ISREG(st.st_mode))
    return 0;
  return st.st_size;
}

std::chrono::system_clock::time_point
File::GetLastModification(Path path) noexcept
{
  struct stat st;
  if (!Stat(path, st) || S_ISDIR(st.st_mode))
    return {};

  using namespace std::chrono;
  return system_clock::time_point{duration_cast<system_clock::duration>(
      seconds{st.st_mtim.tv_sec} + nanoseconds{st.st_mtim.tv_nsec})};
}

bool
File::Touch(Path path) noexcept
{
  if (path.IsNull())
    return false;

  /* O_NONBLOCK: opening a pipe must not hang */
  const int fd = open(path.c_str(),
                      O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0)
    return false;

  const bool ok = futimens(fd, nullptr) == 0;
  close(fd);
  return ok;
}

void
File::Delete(Path path) noexcept
{
  if (!path.empty())
    unlink(path.c_str());
}

void
File::Delete(const char *path) noexcept
{
  Delete(Path{path});
}

void
File::Delete(std::string_view path) noexcept
try {
  if (!path.empty())
    Delete(Path{std::string{path}.c_str()});
} catch (...) {
}

bool
File::Replace(Path from, Path to) noexcept
{
  return !from.IsNull() && !to.IsNull() &&
    rename(from.c_str(), to.c_str()) == 0;
}

bool
File::RenameNoReplace(Path from, Path to) noexcept
{
  if (from.IsNull() || to.IsNull())
    return false;

  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(),
                RENAME_NOREPLACE) == 0)
    return true;

  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
    return false;

  /* link() fails on an existing target: still no test-then-rename */
  if (link(from.c_str(), to.c_str()) != 0)
    return false;
  if (unlink(from.c_str()) != 0) {
    const int e = errno;
    unlink(to.c_str());
    errno = e;
    return false;
  }
  return true;
}

AllocatedPath
File::KeepAside(Path path) noexcept
try {
  if (path.IsNull() || path.empty())
    return nullptr;

  const std::string base = std::string{path.ToStringView()} + ".bad";
  for (unsigned i = 0; i < 100; ++i) {
    AllocatedPath target =
      AllocatedPath::FromUTF8(i == 0 ? base : base + "." + std::to_string(i));
    if (RenameNoReplace(path, target))
      return target;
    if (errno != EEXIST)
      /* a read-only folder, a vanished file: another name fares no better */
      return nullptr;
  }
  return nullptr;
} catch (...) {
  return nullptr;
}

bool
Directory::Exists(Path path) noexcept
{
  struct stat st;
  return Stat(path, st) && S_ISDIR(st.st_mode);
}

void
Directory::Create(Path path) noexcept
{
  if (!path.empty())
    mkdir(path.c_str(), 0777);
}

void
Directory::CreateRecursive(Path path) noexcept
try {
  if (path.empty() || Directory::Exists(path))
    return;

  const AllocatedPath parent = path.GetParent();
  if (!parent.IsNull() && !parent.ToStringView().empty() &&
      parent != path)
    CreateRecursive(parent);

  Create(path);
} catch (...) {
  /* out of memory for the parent's path: give up like any other
     failure */
}

bool
Directory::RemoveRecursive(Path path) noexcept
try {
  struct stat st;
  if (path.IsNull() || lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return true;

  std::vector<Entry> entries;
  const bool listed = ReadEntries(path.c_str(), entries);

  const std::string prefix = DirectoryPrefix(path);
  bool all_removed = true;
  for (const auto &e : entries) {
    const std::string full = prefix + e.name;

    bool is_directory = e.d_type == DT_DIR;
    if (e.d_type == DT_UNKNOWN)
      is_directory = lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);

    /* a link is removed itself, not what it points to */
    const bool removed = is_directory
      ? RemoveRecursive(full.c_str())
      : unlink(full.c_str()) == 0;
    all_removed = all_removed && removed;
  }

  if (!all_removed && listed)
    return false;

  return rmdir(path.c_str()) == 0 && all_removed;
} catch (...) {
  return false;
}

void
Directory::VisitFiles(Path path, const char *pattern, File::Visitor &visitor,
                      bool recursive)
{
  if (path.IsNull())
    return;

  VisitFilesImpl(path, pattern != nullptr ? pattern : "*", visitor, recursive);
}

void
Directory::VisitAll(Path path, File::Visitor &visitor, bool recursive)
{
  VisitFiles(path, "*", visitor, recursive);
}

void
Directory::VisitDirectoriesAndFiles(Path path, DirEntryVisitor &visitor,
                                    bool recursive)
{
  if (path.IsNull())
    return;

  std::vector<Entry> entries;
  ReadEntries(path.c_str(), entries);

  const std::string prefix = DirectoryPrefix(path);
  for (const auto &e : entries) {
    const std::string full = prefix + e.name;
    switch (GetEntryType(full, e.d_type)) {
    case EntryType::FILE:
      visitor.Visit(full.c_str(), e.name.c_str(), false);
      break;

    case EntryType::DIRECTORY:
      visitor.Visit(full.c_str(), e.name.c_str(), true);
      if (recursive)
        VisitDirectoriesAndFiles(full.c_str(), visitor, recursive);
      break;

    case EntryType::DIRECTORY_LINK:
      /* reported, but never descended into */
      visitor.Visit(full.c_str(), e.name.c_str(), true);
      break;

    case EntryType::OTHER:
      break;
    }
  }
}

std::vector<DirEntry>
ListDirEntries(Path path)
{
  struct Collector final : Directory::DirEntryVisitor {
    std::vector<DirEntry> entries;

    void Visit(Path full, Path name, bool is_directory) override {
      DirEntry e{std::string{name.ToStringView()}, is_directory, {}, {}};
      if (!is_directory) {
        if (const auto size = File::GetSize(full); size != 0)
          e.size = size;

        using namespace std::chrono;
        const auto t = File::GetLastModification(full);
        if (t.time_since_epoch().count() != 0)
          e.last_modified_ms =
            duration_cast<milliseconds>(t.time_since_epoch()).count();
      }
      entries.push_back(std::move(e));
    }
  } collector;

  Directory::VisitDirectoriesAndFiles(path, collector, false);
  return std::move(collector.entries);
}

std::string
ResolveInsideFolder(const char *folder, std::string_view name)
{
  namespace fs = std::filesystem;
  if (folder == nullptr || *folder == 0 || name.empty())
    return {};

  std::error_code ec;
  fs::path base = fs::weakly_canonical(folder, ec);
  if (ec || base.empty())
    return {};
  if (base.filename().empty())
    base = base.parent_path();

  fs::path path{std::string{name}};
  if (path.is_relative())
    path = base / path;
  const fs::path resolved = fs::weakly_canonical(path, ec);
  if (ec)
    return {};

  const auto [b, r] = std::mismatch(base.begin(), base.end(),
                                    resolved.begin(), resolved.end());
  if (b != base.end() || r == resolved.end())
    return {};
  return resolved.string();
}
