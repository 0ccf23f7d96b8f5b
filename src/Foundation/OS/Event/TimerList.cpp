#include "TimerList.hpp"

TimerList::TimerList() noexcept = default;
TimerList::~TimerList() noexcept = default;

void
TimerList::Insert(FineTimer &t) noexcept
{
  /* an equal key goes to its upper bound */
  timers.insert(t);
}

Event::Duration
TimerList::Run(Event::TimePoint now) noexcept
{
  while (!timers.empty()) {
    FineTimer &t = *timers.begin();
    if (t.due > now)
      return t.due - now;

    timers.erase(timers.begin());
    t.Run();
  }

  return Event::NO_TIMEOUT;
}
