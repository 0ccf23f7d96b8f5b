#include "FileReader.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/OS/SystemError.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static_assert(sizeof(off_t) == 8, "64-bit file offsets required");

FileReader::FileReader(Path path)
{
  /* a null path becomes the empty name, which the system rejects */
  const char *name = path.IsNull() ? "" : path.c_str();

  fd = open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    throw FormatSystemError(errno, "Failed to open {}", path);

  /* a directory can be opened for reading on Linux, but not read */
  struct stat st;
  int e = 0;
  if (fstat(fd, &st) < 0)
    e = errno;
  else if (S_ISDIR(st.st_mode))
    e = EISDIR;

  if (e != 0) {
    close(fd);
    throw FormatSystemError(e, "Failed to open {}", path);
  }
}

FileReader::~FileReader() noexcept
{
  close(fd);
}

uint64_t
FileReader::GetSize() const noexcept
{
  struct stat st;
  if (fstat(fd, &st) < 0)
    return 0;
  return st.st_size;
}

std::size_t
FileReader::Read(std::span<std::byte> dest)
{
  ssize_t n;
  do {
    n = read(fd, dest.data(), dest.size());
  } while (n < 0 && errno == EINTR);

  if (n < 0)
    throw MakeLastError("Failed to read from file");

  return std::size_t(n);
}

void
FileReader::Seek(off_t offset)
{
  if (lseek(fd, offset, SEEK_SET) < 0)
    throw MakeLastError("Failed to seek");
}

void
FileReader::Skip(off_t offset)
{
  if (lseek(fd, offset, SEEK_CUR) < 0)
    throw MakeLastError("Failed to seek");
}
