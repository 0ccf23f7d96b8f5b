#include "RateLimiter.hpp"
#include "EventQueue.hpp"

void
RateLimiter::Trigger() noexcept
{
  if (timer.IsPending())
    /* the planned run will see the newest state */
    return;

  UI::Duration wait = delay;

  if (last_run != UI::TimePoint{}) {
    const UI::Duration elapsed = EventQueue::CurrentTime() - last_run;
    if (elapsed >= UI::Duration::zero() && elapsed < period_minus_delay)
      wait += period_minus_delay - elapsed;
  }

  timer.Schedule(wait);
}

void
RateLimiter::OnTimer()
{
  last_run = EventQueue::CurrentTime();
  Run();
}
