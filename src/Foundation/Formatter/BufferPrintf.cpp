#include "BufferPrintf.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstring>

std::size_t
BufferPrintf(char *buffer, std::size_t size, const char *format, ...) noexcept
{
  if (buffer == nullptr || size == 0)
    return 0;

  std::va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, size, format, args);
  va_end(args);

  if (n < 0) {
    *buffer = 0;
    return 0;
  }

  if (std::size_t(n) >= size)
    return std::size_t(CropIncompleteUTF8(buffer) - buffer);

  return std::size_t(n);
}
