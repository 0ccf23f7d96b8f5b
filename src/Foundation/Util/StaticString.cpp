#include "StaticString.hpp"
#include "UTF8.hpp"

#include <cstdio>

void
StaticStringDetail::VFormat(char *dest, std::size_t size, const char *format,
                            std::va_list args) noexcept
{
  const int n = std::vsnprintf(dest, size, format, args);
  if (n < 0)
    /* the formatter may have left anything here: keep the buffer valid */
    *dest = 0;
  else if (std::size_t(n) >= size)
    CropIncompleteUTF8(dest);
}
