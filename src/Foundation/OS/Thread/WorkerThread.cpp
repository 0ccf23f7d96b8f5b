#include "WorkerThread.hpp"

WorkerThread::WorkerThread(const char *_name, Duration _period_min,
                           Duration _idle_min, Duration _delay) noexcept
  :SuspensibleThread(_name),
   period_min(_period_min), idle_min(_idle_min), delay(_delay)
{
}

void
WorkerThread::Trigger() noexcept
{
  const std::lock_guard lock{mutex};
  if (!pending) {
    pending = true;
    trigger_condition.notify_one();
  }
}

void
WorkerThread::Suspend() noexcept
{
  std::unique_lock lock{mutex};
  suspend_received = true;
  command_trigger.notify_all();
  trigger_condition.notify_one();
  WaitUntilSuspended(lock);
}

void
WorkerThread::BeginStop() noexcept
{
  const std::lock_guard lock{mutex};
  stop_received = true;
  command_trigger.notify_all();
  trigger_condition.notify_one();
}

void
WorkerThread::Run() noexcept
{
  std::unique_lock lock{mutex};

  while (true) {
    if (!pending) {
      if (CheckStoppedOrSuspended(lock))
        break;

      if (!pending && !stop_received && !suspend_received)
        trigger_condition.wait(lock);
    }

    if (delay > Duration::zero()) {
      if (WaitForStopped(lock, delay))
        break;
    } else if (CheckStoppedOrSuspended(lock))
      break;

    if (!pending)
      continue;

    pending = false;
    lock.unlock();

    const auto t0 = std::chrono::steady_clock::now();
    Tick();

    lock.lock();

    Duration pause = GetIdleMin();
    const Duration period = GetPeriodMin();
    if (period > Duration::zero()) {
      const Duration elapsed = std::chrono::steady_clock::now() - t0;
      if (pause + elapsed < period)
        pause = period - elapsed;
    }

    if (pause > Duration::zero() && WaitForStopped(lock, pause))
      break;
  }
}
