#include "StandbyThread.hpp"

void
StandbyThread::Trigger()
{
  stop = false;
  pending = true;

  if (alive) {
    cond.notify_all();
    return;
  }

  /* an earlier loop has ended (it no longer needs the lock): collect it */
  if (Thread::IsDefined())
    Thread::Join();

  Thread::Start();
  alive = true;
}

void
StandbyThread::WaitDone(std::unique_lock<std::mutex> &lock) noexcept
{
  cond.wait(lock, [this]{ return !alive || (!pending && !busy); });
}

void
StandbyThread::StopAsync() noexcept
{
  stop = true;
  pending = false;
  cond.notify_all();
}

void
StandbyThread::Stop() noexcept
{
  std::unique_lock lock{mutex};
  StopAsync();

  if (Thread::IsDefined()) {
    lock.unlock();
    Thread::Join();
  }
}

void
StandbyThread::Run() noexcept
{
  std::unique_lock lock{mutex};
  alive = true;

  while (true) {
    if (stop) {
      alive = false;
      cond.notify_all();
      return;
    }

    if (!pending) {
      cond.wait(lock);
      continue;
    }

    pending = false;
    busy = true;
    Tick(lock);
    busy = false;
    cond.notify_all();
  }
}
