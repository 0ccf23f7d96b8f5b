#include "FileDescriptor.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/OS/SystemError.hpp"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

bool
FileDescriptor::OpenReadOnly(Path path) noexcept
{
  fd = open(path.IsNull() ? "" : path.c_str(),
            O_RDONLY | O_CLOEXEC | O_NOCTTY, 0666);
  return fd >= 0;
}

void
FileDescriptor::Close() noexcept
{
  if (fd >= 0) {
    close(fd);
    fd = -1;
  }
}

void
FileDescriptor::FullRead(std::span<std::byte> dest) const
{
  while (!dest.empty()) {
    const ssize_t n = read(fd, dest.data(), dest.size());
    if (n < 0) {
      if (errno == EINTR)
        continue;
      throw MakeErrno("Failed to read");
    }

    if (n == 0)
      throw std::runtime_error("Unexpected end of file");

    dest = dest.subspan(n);
  }
}

void
FileDescriptor::FullWrite(std::span<const std::byte> src) const
{
  while (!src.empty()) {
    const ssize_t n = write(fd, src.data(), src.size());
    if (n < 0) {
      if (errno == EINTR)
        continue;
      throw MakeErrno("Failed to write");
    }

    if (n == 0)
      throw std::runtime_error("Failed to write");

    src = src.subspan(n);
  }
}
