#include "RateLimiter.hpp"

static UI::TimePoint
Now() noexcept
{
  if (EventQueue *queue = EventQueue::GetInstance())
    return queue->GetNow();
  return UI::Clock::now();
}

void
RateLimiter::Trigger() noexcept
{
  if (timer.IsPending())
    /* the planned run will see the newest state */
    return;

  UI::Duration wait = delay;

  if (last_run != UI::TimePoint{}) {
    const UI::Duration elapsed = Now() - last_run;
    if (elapsed >= UI::Duration::zero() && elapsed < period_minus_delay)
      wait += period_minus_delay - elapsed;
  }

  timer.Schedule(wait);
}

void
RateLimiter::OnTimer()
{
  last_run = Now();
  Run();
}
