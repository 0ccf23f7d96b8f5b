#include "NumberFormatter.hpp"
#include "BufferPrintf.hpp"

#include <cmath>

void
FormatDecimal(char *buffer, std::size_t size, double value) noexcept
{
  if (std::fabs(value) < 100)
    BufferPrintf(buffer, size, "%.1f", value);
  else
    BufferPrintf(buffer, size, "%.0f", value);
}

void
FormatByteSize(char *buffer, std::size_t size, std::uint64_t bytes,
               bool simplified) noexcept
{
  static constexpr const char *units[] = {"B", "KB", "MB", "GB", "TB"};
  static constexpr const char *simple_units[] = {"B", "K", "M", "G", "T"};

  double value = double(bytes);
  unsigned i = 0;
  while (value >= 1024 && i < 4) {
    value /= 1024;
    ++i;
  }

  const char *unit = simplified ? simple_units[i] : units[i];

  if (i == 0 || value >= 100)
    BufferPrintf(buffer, size, simplified ? "%.0f%s" : "%.0f %s", value, unit);
  else if (simplified)
    BufferPrintf(buffer, size, "%.1f%s", value, unit);
  else if (value >= 10)
    BufferPrintf(buffer, size, "%.1f %s", value, unit);
  else
    BufferPrintf(buffer, size, "%.2f %s", value, unit);
}
