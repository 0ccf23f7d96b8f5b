#include "StorageDevice.hpp"
#include "Foundation/IO/FileReader.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "Device/Port/OperationCancelled.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

std::string
LocalFilesystemDevice::GetId() const
{
  return root.IsNull() ? std::string{} : std::string{root.c_str()};
}

std::string
LocalFilesystemDevice::GetName() const
{
  return GetId();
}

std::string
LocalFilesystemDevice::GetLabel() const
{
  return GetName();
}

AllocatedPath
LocalFilesystemDevice::Resolve(std::string_view path) const
{
  if (path.empty())
    return root.Clone();
  std::string_view base = root.ToStringView();
  if (base.ends_with('/'))
    base.remove_suffix(1);
  return AllocatedPath::Build(base, path);
}

std::unique_ptr<Reader>
LocalFilesystemDevice::OpenRead(std::string_view path) const
{
  return std::make_unique<FileReader>(Resolve(path));
}

std::unique_ptr<OutputStream>
LocalFilesystemDevice::OpenWrite(std::string_view path, bool replace)
{
  return std::make_unique<FileOutputStream>(Resolve(path),
    replace ? FileOutputStream::Mode::CreateInPlace
            : FileOutputStream::Mode::AppendOrCreate);
}

std::vector<DirEntry>
LocalFilesystemDevice::ListEntries(std::string_view dir) const
{
  return ListDirEntries(Resolve(dir));
}

bool
LocalFilesystemDevice::IsDirectory(std::string_view path) const noexcept
try {
  return Directory::Exists(Resolve(path));
} catch (...) {
  return false;
}

bool
LocalFilesystemDevice::Exists(std::string_view path) const noexcept
try {
  struct stat st;
  return lstat(Resolve(path).c_str(), &st) == 0;
} catch (...) {
  return false;
}

void
LocalFilesystemDevice::CopyOut(std::string_view path, Path local,
                               OperationEnvironment *)
{
  FileReader reader{Resolve(path)};
  FileOutputStream out{local};
  CopyReaderToStream(reader, out);
  out.Commit();
}

void
LocalFilesystemDevice::CopyIn(Path local, std::string_view path,
                              OperationEnvironment *)
{
  const auto target = Resolve(path);
  if (const auto parent = target.GetParent(); !parent.IsNull())
    Directory::Create(parent);

  FileReader reader{local};
  FileOutputStream out{target};
  CopyReaderToStream(reader, out);
  out.Commit();
}

bool
LocalFilesystemDevice::DeleteFile(std::string_view path) noexcept
try {
  const auto target = Resolve(path);
  struct stat st;
  return lstat(target.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) &&
    unlink(target.c_str()) == 0;
} catch (...) {
  return false;
}

void
CopyWithProgress(Reader &reader, OutputStream &out, OperationEnvironment *env,
                 std::uint64_t size)
{
  static constexpr std::size_t BLOCK = 65536;
  const bool progress = env != nullptr && size != 0;
  if (progress) {
    env->SetProgressRange(unsigned((size + BLOCK - 1) / BLOCK));
    env->SetProgressPosition(0);
  }

  const auto buffer = std::make_unique<std::byte[]>(BLOCK);
  unsigned position = 0;
  while (true) {
    if (env != nullptr && env->IsCancelled())
      throw OperationCancelled();
    const std::size_t n = reader.Read({buffer.get(), BLOCK});
    if (n == 0)
      break;
    out.Write({buffer.get(), n});
    if (progress)
      env->SetProgressPosition(++position);
  }
}

bool
IsDirectoryWritable(Path path) noexcept
try {
  if (path.IsNull() || path.empty() || !Directory::Exists(path))
    return false;

  std::string prefix{path.c_str()};
  if (!prefix.ends_with('/') && !prefix.ends_with('\\'))
    prefix += '/';

  struct timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const unsigned long ms = (unsigned long)ts.tv_sec * 1000UL +
    (unsigned long)ts.tv_nsec / 1000000UL;

  for (unsigned i = 0; i < 8; ++i) {
    const std::string probe = prefix +
      fmt::format("_wt{:08x}.tmp", unsigned(ms ^ (unsigned long)getpid() ^ i));
    if (probe.size() > 259)
      return false;
    const int fd = open(probe.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC,
                        0600);
    if (fd >= 0) {
      close(fd);
      unlink(probe.c_str());
      return true;
    }
  }
  return false;
} catch (...) {
  return false;
}
