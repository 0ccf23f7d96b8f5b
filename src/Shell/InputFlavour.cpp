#include "InputFlavour.hpp"

#include <cstring>

namespace InputEvents {

/* UI thread only; always one of the literal names or null */
static const char *flavour = nullptr;

void
SetFlavour(const char *_flavour) noexcept
{
  flavour = _flavour;
}

bool
IsFlavour(const char *other) noexcept
{
  if (flavour == nullptr || other == nullptr)
    return flavour == other;
  return std::strcmp(flavour, other) == 0;
}

const char *
GetFlavour() noexcept
{
  return flavour;
}

} // namespace InputEvents
