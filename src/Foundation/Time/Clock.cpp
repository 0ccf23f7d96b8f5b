#include "Clock.hpp"

namespace {

double
SteadySeconds() noexcept
{
  return std::chrono::duration<double>(
    std::chrono::steady_clock::now().time_since_epoch()).count();
}

double
ProgramStart() noexcept
{
  static const double start = SteadySeconds() - 1.0;
  return start;
}

/* pins the start to program load, not to the first reading */
[[maybe_unused]] const double program_start_pinned = ProgramStart();

} // namespace

double
MonotonicClockSeconds() noexcept
{
  return SteadySeconds() - ProgramStart();
}
