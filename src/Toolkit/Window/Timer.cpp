#include "Timer.hpp"

namespace UI {

void
Timer::Schedule(Duration delay) noexcept
{
  Cancel();

  EventQueue *queue = EventQueue::GetInstance();
  if (queue == nullptr)
    return;

  pending = true;
  queue->AddTimer(*this, delay);
}

void
Timer::Cancel() noexcept
{
  if (!pending)
    return;

  pending = false;
  if (EventQueue *queue = EventQueue::GetInstance())
    queue->CancelTimer(*this);
}

void
Timer::Invoke()
{
  pending = false;
  callback();
}

PeriodicTimer::~PeriodicTimer() noexcept
{
  if (alive != nullptr)
    *alive = false;

  interval = Duration{-1};
  timer.Cancel();
}

void
PeriodicTimer::Drive()
{
  bool still_alive = true;
  alive = &still_alive;

  try {
    callback();
  } catch (...) {
    /* the flag lives in this frame: never leave a pointer to it behind */
    if (still_alive)
      alive = nullptr;
    throw;
  }

  if (!still_alive)
    /* destroyed by the callback */
    return;

  alive = nullptr;

  if (interval >= Duration::zero() && !timer.IsPending())
    timer.Schedule(interval);
}

} // namespace UI
