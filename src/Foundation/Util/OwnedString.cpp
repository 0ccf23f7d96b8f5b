#include "OwnedString.hpp"

#include <cstring>

OwnedCString
DuplicateString(const char *s)
{
  if (s == nullptr)
    return nullptr;

  const std::size_t size = std::strlen(s) + 1;
  OwnedCString result{new char[size]};
  std::memcpy(result.get(), s, size);
  return result;
}

void
ReplaceOwnedString(OwnedCString &holder, const char *s)
{
  /* unique_ptr::reset() stores the new pointer before deleting the old */
  holder.reset(DuplicateString(s).release());
}
