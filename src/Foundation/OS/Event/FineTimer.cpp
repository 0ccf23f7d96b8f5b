#include "FineTimer.hpp"
#include "Loop.hpp"

void
FineTimer::Schedule(Event::Duration d) noexcept
{
  Cancel();
  due = loop.CachedNow() + d;
  loop.Insert(*this);
}

void
FineTimer::ScheduleEarlier(Event::Duration d) noexcept
{
  const Event::TimePoint new_due = loop.CachedNow() + d;
  if (IsPending() && new_due >= due)
    return;

  Cancel();
  due = new_due;
  loop.Insert(*this);
}
