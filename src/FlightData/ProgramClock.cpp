#include "ProgramClock.hpp"

#include "Foundation/Time/Clock.hpp"

ProgramClock::ProgramClock(Source _source) noexcept
  :source(std::move(_source)),
   origin(source() - 1.0) {}

double
ProgramClockSeconds() noexcept
{
  // the Foundation clock already counts from program start
  return MonotonicClockSeconds();
}
