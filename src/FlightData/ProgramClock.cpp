#include "ProgramClock.hpp"

#include "Foundation/Time/Clock.hpp"

ProgramClock::ProgramClock(Source _source) noexcept
  :source(std::move(_source)),
   origin(source() - 1.0) {}

namespace {

const ProgramClock &
GetProgramClock() noexcept
{
  static const ProgramClock clock{MonotonicClockSeconds};
  return clock;
}

/* pins the start to program load, not to the first record */
[[maybe_unused]] const bool program_clock_started =
  (GetProgramClock(), true);

} // namespace

double
ProgramClockSeconds() noexcept
{
  return GetProgramClock().Now();
}
