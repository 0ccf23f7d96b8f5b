#include "SuspensibleThread.hpp"

void
SuspensibleThread::Start(bool _suspended)
{
  {
    const std::lock_guard lock{mutex};
    stop_received = false;
    suspended = false;
    suspend_received = _suspended;
  }

  Thread::Start();
}

void
SuspensibleThread::BeginStop() noexcept
{
  const std::lock_guard lock{mutex};
  stop_received = true;
  command_trigger.notify_all();
}

void
SuspensibleThread::BeginSuspend() noexcept
{
  const std::lock_guard lock{mutex};
  suspend_received = true;
  command_trigger.notify_all();
}

void
SuspensibleThread::WaitUntilSuspended(std::unique_lock<std::mutex> &lock) noexcept
{
  client_trigger.wait(lock, [this]{ return suspended; });
}

void
SuspensibleThread::Suspend() noexcept
{
  BeginSuspend();

  std::unique_lock lock{mutex};
  WaitUntilSuspended(lock);
}

void
SuspensibleThread::Resume() noexcept
{
  const std::lock_guard lock{mutex};
  suspend_received = false;
  command_trigger.notify_all();
}

bool
SuspensibleThread::IsCommandPending() noexcept
{
  const std::lock_guard lock{mutex};
  return stop_received || suspend_received;
}

bool
SuspensibleThread::CheckStoppedOrSuspended(std::unique_lock<std::mutex> &lock) noexcept
{
  if (suspend_received && !stop_received) {
    suspended = true;
    client_trigger.notify_all();
    command_trigger.wait(lock, [this]{
      return !suspend_received || stop_received;
    });
    suspended = false;
  }

  return stop_received;
}

bool
SuspensibleThread::WaitForStopped(std::unique_lock<std::mutex> &lock,
                                  Duration duration) noexcept
{
  suspended = true;
  /* a client may be waiting in Suspend() for this */
  client_trigger.notify_all();

  if (!stop_received) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(duration);
    command_trigger.wait_for(lock, ms, [this]{
      return stop_received || suspend_received;
    });

    if (suspend_received)
      CheckStoppedOrSuspended(lock);
  }

  suspended = false;
  return stop_received;
}
