#include "ThreadedOperationEnvironment.hpp"

ThreadedOperationEnvironment::ThreadedOperationEnvironment(OperationEnvironment &_target) noexcept
  :target(_target),
   notify(NOTIFY_DELAY, [this]{ OnNotification(); })
{
}

ThreadedOperationEnvironment::~ThreadedOperationEnvironment() noexcept
{
  /* nothing may reach a freed object: withdraw a delivery still queued
     or timed (the DelayedNotify would do it too, but only after this
     object's dynamic type is gone) */
  notify.ClearNotification();
}

void
ThreadedOperationEnvironment::Cancel() noexcept
{
  const std::lock_guard lock(mutex);
  if (cancelled)
    return;

  cancelled = true;
  cancel_cond.notify_all();

  if (cancel_handler)
    cancel_handler();
}

bool
ThreadedOperationEnvironment::IsCancelled() const noexcept
{
  const std::lock_guard lock(mutex);
  return cancelled;
}

void
ThreadedOperationEnvironment::SetCancelHandler(CancelHandler handler) noexcept
{
  const std::lock_guard lock(mutex);
  cancel_handler = std::move(handler);

  /* a handler installed too late still learns of the cancel */
  if (cancel_handler && cancelled)
    cancel_handler();
}

void
ThreadedOperationEnvironment::Sleep(std::chrono::nanoseconds duration) noexcept
{
  std::unique_lock lock(mutex);
  if (cancelled)
    return;

  cancel_cond.wait_for(lock, duration, [this]{ return cancelled; });
}

void
ThreadedOperationEnvironment::SetErrorMessage(const char *text) noexcept
{
  {
    const std::lock_guard lock(mutex);
    data.error = text != nullptr ? text : "";
    data.error_changed = true;
  }

  SendNotification();
}

void
ThreadedOperationEnvironment::SetText(const char *text) noexcept
{
  {
    const std::lock_guard lock(mutex);
    data.text = text != nullptr ? text : "";
    data.text_changed = true;
  }

  SendNotification();
}

bool
ThreadedOperationEnvironment::UpdateValue(unsigned &value, bool &changed,
                                          unsigned new_value) noexcept
{
  const std::lock_guard lock(mutex);
  if (new_value == value)
    return false;

  value = new_value;
  changed = true;
  return true;
}

void
ThreadedOperationEnvironment::SetProgressRange(unsigned range) noexcept
{
  if (UpdateValue(data.range, data.range_changed, range))
    SendNotification();
}

void
ThreadedOperationEnvironment::SetProgressPosition(unsigned position) noexcept
{
  if (UpdateValue(data.position, data.position_changed, position))
    SendNotification();
}

void
ThreadedOperationEnvironment::SetProgressExtra(unsigned value) noexcept
{
  if (UpdateValue(data.extra, data.extra_changed, value))
    SendNotification();
}

void
ThreadedOperationEnvironment::OnNotification() noexcept
{
  Data copy;

  {
    const std::lock_guard lock(mutex);
    copy = data;
    data.error_changed = data.text_changed = false;
    data.range_changed = data.position_changed = data.extra_changed = false;
  }

  if (copy.error_changed)
    target.SetErrorMessage(copy.error.c_str());

  if (copy.text_changed)
    target.SetText(copy.text.c_str());

  if (copy.range_changed)
    target.SetProgressRange(copy.range);

  if (copy.extra_changed)
    target.SetProgressExtra(copy.extra);

  if (copy.position_changed)
    target.SetProgressPosition(copy.position);
}
