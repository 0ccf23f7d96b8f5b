#include "BrokenTime.hpp"

BrokenTime
BrokenTime::AddSeconds(std::int64_t delta) const noexcept
{
  std::int64_t t = std::int64_t(GetSecondOfDay()) + delta;
  if (t < 0)
    /* the same as adding whole days until it is not negative, without a
       loop that a huge delta would make long */
    t = t % 86400 + 86400;

  return FromSecondOfDay(unsigned(t % 86400));
}
