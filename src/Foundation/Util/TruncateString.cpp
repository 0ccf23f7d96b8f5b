#include "TruncateString.hpp"
#include "UTF8.hpp"

#include <algorithm>
#include <cstring>

char *
CopyTruncateString(char *dest, std::size_t size, std::string_view src) noexcept
{
  const std::size_t n = std::min(src.size(), size - 1);
  if (n > 0)
    /* an empty view may carry a null pointer, which memcpy must not get */
    std::memcpy(dest, src.data(), n);
  dest[n] = 0;

  if (src.size() < size)
    return dest + n;

  return CropIncompleteUTF8(dest);
}

char *
CopyTruncateCString(char *dest, std::size_t size, const char *src) noexcept
{
  const std::size_t n = strnlen(src, size - 1);
  std::memcpy(dest, src, n);
  dest[n] = 0;
  return CropIncompleteUTF8(dest);
}

bool
CopyValidatedUTF8(char *dest, std::size_t size, const char *src) noexcept
{
  if (!ValidateUTF8(src))
    return false;

  CopyTruncateString(dest, size, src);
  CropIncompleteUTF8(dest);
  return true;
}
