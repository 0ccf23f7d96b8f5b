#include "FlarmId.hpp"

#include <cstdlib>

FlarmId
FlarmId::Parse(const char *input, char **endptr) noexcept
{
  return FlarmId(static_cast<std::uint32_t>(std::strtoul(input, endptr, 16)));
}

StaticString<12>
FlarmId::Format() const noexcept
{
  StaticString<12> s;
  s.Format("%X", static_cast<unsigned>(value));
  return s;
}
