#include "BasicTimer.hpp"
#include "CoarseTimer.hpp"
#include "FineTimer.hpp"
#include "Loop.hpp"

template<typename HookT, typename QueueT>
void
BasicTimer<HookT, QueueT>::Schedule(Event::Duration d) noexcept
{
  Cancel();
  due = loop.CachedNow() + d;
  loop.Insert(*this);
}

template<typename HookT, typename QueueT>
void
BasicTimer<HookT, QueueT>::ScheduleEarlier(Event::Duration d) noexcept
{
  const Event::TimePoint new_due = loop.CachedNow() + d;
  if (IsPending() && new_due >= due)
    return;

  Cancel();
  due = new_due;
  loop.Insert(*this);
}

/* the two kinds, declared extern in their headers */
template class BasicTimer<CoarseTimerHook, TimerWheel>;
template class BasicTimer<FineTimerHook, TimerList>;
