#include "RadioFrequency.hpp"
#include "NumberParser.hpp"

#include <cstdio>

RadioFrequency
RadioFrequency::Parse(std::string_view s) noexcept
{
  const auto mhz = ParseDouble(s);
  if (!mhz || *mhz < 118 || *mhz > 137)
    return Null();

  return FromKiloHertz(unsigned(*mhz * 1000 + 0.5));
}

char *
RadioFrequency::Format(char *buffer, std::size_t size) const noexcept
{
  if (!IsValid())
    return nullptr;

  const unsigned khz = GetKiloHertz();
  int n = snprintf(buffer, size, "%u.%03u", khz / 1000, khz % 1000);
  if (n < 0 || std::size_t(n) >= size)
    return nullptr;

  return buffer;
}
