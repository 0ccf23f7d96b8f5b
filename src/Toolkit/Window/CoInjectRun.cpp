#include "CoInjectRun.hpp"

#include <cassert>

namespace UI {

CoInjectRun::CoInjectRun(::EventLoop &loop, std::function<void()> on_end,
                         ErrorFunction on_error) noexcept
  :inject(loop), notify(std::move(on_end)), on_loop_error(std::move(on_error))
{
}

CoInjectRun::~CoInjectRun() noexcept
{
  Cancel();
}

void
CoInjectRun::Start(Co::Task<void> task)
{
  assert(!running);
  running = true;

  inject.Start(std::move(task), [this](std::exception_ptr e) {
    if (e) {
      if (on_loop_error)
        on_loop_error(e);
      const std::lock_guard lock{mutex};
      error = std::move(e);
    }
    notify.SendNotification();
  });
}

bool
CoInjectRun::End(std::exception_ptr &thrown) noexcept
{
  if (!running || inject.IsPending())
    return false;

  running = false;
  thrown = TakeError();
  return true;
}

std::exception_ptr
CoInjectRun::TakeError() noexcept
{
  const std::lock_guard lock{mutex};
  return std::exchange(error, nullptr);
}

void
CoInjectRun::Cancel() noexcept
{
  inject.Cancel();
  running = false;
  notify.ClearNotification();
  const std::lock_guard lock{mutex};
  error = nullptr;
}

} // namespace UI
