#include "FileOutputStream.hpp"
#include "Reader.hpp"
#include "Foundation/OS/SystemError.hpp"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

AllocatedPath
FileOutputStream::MakeTemporaryPath(Path target)
{
  if (target.empty())
    return nullptr;

  /* the whole name plus ".tmp": replacing the suffix would let the
     writers of a.prf and a.cup share a.tmp */
  std::string name{target.ToStringView()};
  name += ".tmp";
  return AllocatedPath::FromUTF8(std::string_view{name});
}

FileOutputStream::FileOutputStream(Path _path, Mode _mode,
                                   mode_t permissions)
  :path(_path), mode(_mode)
{
  const char *name = path.IsNull() ? "" : path.c_str();

  switch (mode) {
  case Mode::CreateViaTemporary:
    tmp_path = MakeTemporaryPath(path);
    if (tmp_path.IsNull())
      throw FormatSystemError(ENOENT, "Failed to create temporary file {}",
                              tmp_path);

    /* a leftover of a crashed writer */
    unlink(tmp_path.c_str());

    fd = open(tmp_path.c_str(),
              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
              permissions);
    if (fd < 0)
      throw FormatSystemError(errno, "Failed to create temporary file {}",
                              tmp_path);

    /* the replacement keeps the permissions of the file it replaces (a
       file readable only by its owner stays so) */
    if (struct stat st; stat(name, &st) == 0 && S_ISREG(st.st_mode))
      fchmod(fd, st.st_mode & 07777);
    break;

  case Mode::CreateInPlace:
    fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY,
              permissions);
    if (fd < 0)
      throw FormatSystemError(errno, "Failed to create {}", path);
    break;

  case Mode::AppendToExisting:
  case Mode::AppendOrCreate:
    fd = open(name,
              O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY |
              (mode == Mode::AppendOrCreate ? O_CREAT : 0),
              permissions);
    if (fd < 0)
      throw FormatSystemError(errno, "Failed to append to {}", path);

    if (lseek(fd, 0, SEEK_END) < 0) {
      const int e = errno;
      close(fd);
      fd = -1;
      throw FormatSystemError(e, "Failed seek end-of-file of {}", path);
    }
    break;
  }
}

FileOutputStream::~FileOutputStream() noexcept
{
  if (fd >= 0)
    Cancel();
}

void
WriteAllToFile(int fd, std::span<const std::byte> src, Path path)
{
  while (!src.empty()) {
    const ssize_t n = write(fd, src.data(), src.size());
    if (n < 0) {
      if (errno == EINTR)
        continue;
      throw FormatSystemError(errno, "Failed to write to {}", path);
    }

    if (n == 0)
      throw FormatSystemError(ENOSPC, "Failed to write to {}", path);

    src = src.subspan(n);
  }
}

void
FileOutputStream::Write(std::span<const std::byte> src)
{
  WriteAllToFile(fd, src, path);
}

void
FileOutputStream::Sync()
{
  if (fsync(fd) < 0)
    throw FormatSystemError(errno, "Failed to sync {}", path);
}

namespace {

/* makes a rename inside the directory durable; failures only cost
   durability, not correctness */
void
SyncParentDirectory(Path path) noexcept
{
  const AllocatedPath parent = path.GetParent();
  const int dir_fd = open(parent.c_str(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    fsync(dir_fd);
    close(dir_fd);
  }
}

} // namespace

void
FileOutputStream::Commit()
{
  if (mode != Mode::CreateViaTemporary) {
    close(fd);
    fd = -1;
    return;
  }

  if (fsync(fd) < 0) {
    const int e = errno;
    Cancel();
    throw FormatSystemError(e, "Failed to sync {}", path);
  }

  close(fd);
  fd = -1;

  if (rename(tmp_path.c_str(), path.c_str()) < 0) {
    const int e = errno;
    unlink(tmp_path.c_str());
    throw MakeLastError(e, "Failed to rename file");
  }

  SyncParentDirectory(path);
}

void
FileOutputStream::Cancel() noexcept
{
  if (fd < 0)
    return;

  close(fd);
  fd = -1;

  if (mode == Mode::CreateViaTemporary)
    unlink(tmp_path.c_str());
}

void
CopyReaderToStream(Reader &reader, OutputStream &os)
{
  std::array<std::byte, 65536> buffer;

  while (true) {
    const std::size_t n = reader.Read(buffer);
    if (n == 0)
      break;

    os.Write(std::span{buffer}.first(n));
  }
}
