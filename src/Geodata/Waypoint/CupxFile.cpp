#include "CupxFile.hpp"
#include "Foundation/OS/SystemError.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CupxFile
CupxFile::TryOpen(Path path) noexcept
{
  CupxFile file;
  if (!path.IsNull())
    file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  return file;
}

CupxFile
CupxFile::Open(Path path)
{
  CupxFile file = TryOpen(path);
  if (!file.IsOpen())
    throw FormatSystemError(errno, "Failed to open '{}'", path);
  return file;
}

CupxFile::~CupxFile() noexcept
{
  Close();
}

CupxFile &
CupxFile::operator=(CupxFile &&src) noexcept
{
  if (this != &src) {
    Close();
    fd = src.fd;
    src.fd = -1;
  }
  return *this;
}

void
CupxFile::Close() noexcept
{
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
}

int64_t
CupxFile::GetSize() const noexcept
{
  struct stat st;
  if (fd < 0 || fstat(fd, &st) < 0 || !S_ISREG(st.st_mode))
    return -1;
  return st.st_size;
}

bool
CupxFile::ReadAt(int64_t offset, std::span<std::byte> dest) const noexcept
{
  if (fd < 0 || offset < 0)
    return false;

  while (!dest.empty()) {
    const ssize_t n = ::pread(fd, dest.data(), dest.size(), offset);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    if (n == 0)
      return false;
    dest = dest.subspan(n);
    offset += n;
  }
  return true;
}
