#include "Date.hpp"

#include <cstdio>

const char *
DataFieldDate::GetAsString() const noexcept
{
  std::snprintf(buffer, sizeof(buffer), "%04u-%02u-%02u",
                unsigned(value.year), unsigned(value.month),
                unsigned(value.day));
  return buffer;
}
