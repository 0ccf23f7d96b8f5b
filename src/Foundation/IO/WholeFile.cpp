#include "WholeFile.hpp"
#include "Foundation/OS/Path.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

bool
ReadFileToBuffer(Path path, char *buffer, std::size_t size) noexcept
{
  if (path.IsNull() || size == 0)
    return false;

  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    return false;

  ssize_t n;
  do {
    n = read(fd, buffer, size - 1);
  } while (n < 0 && errno == EINTR);

  close(fd);

  if (n < 0)
    return false;

  buffer[n] = 0;
  return true;
}

bool
WriteStringToExistingFile(Path path, const char *text) noexcept
{
  if (path.IsNull())
    return false;

  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    return false;

  const std::size_t length = std::strlen(text);
  ssize_t n;
  do {
    n = write(fd, text, length);
  } while (n < 0 && errno == EINTR);

  const bool closed = close(fd) == 0;
  return n >= 0 && std::size_t(n) == length && closed;
}
