#include "CoInjectTask.hpp"
#include "Loop.hpp"

namespace Co {

InjectTask::InjectTask(EventLoop &loop) noexcept
  :event(loop, [this]{ OnInject(); })
{
}

InjectTask::~InjectTask() noexcept
{
  Cancel();

  if (coroutine)
    std::exchange(coroutine, nullptr).destroy();

  event.Cancel();
}

void
InjectTask::Start(Task<void> task, Callback _callback) noexcept
{
  ++generation;

  /* a replaced coroutine (one that completed) is destroyed here, by the
     caller */
  Task<void> old{std::exchange(coroutine, task.Release())};

  callback = std::move(_callback);
  pending = true;
  event.Schedule();
}

void
InjectTask::OnInject() noexcept
{
  if (!pending || !coroutine)
    return;

  auto &promise = coroutine.promise();
  promise.continuation = nullptr;
  promise.completion = OnCompletion;
  promise.completion_context = this;
  coroutine.resume();
}

void
InjectTask::OnCompletion(void *context, std::exception_ptr error) noexcept
{
  auto &task = *static_cast<InjectTask *>(context);
  if (!task.pending)
    return;

  task.pending = false;
  task.callback(std::move(error));
}

void
InjectTask::Cancel() noexcept
{
  if (!pending)
    return;

  /* not picked up yet: it never runs */
  event.Cancel();

  const unsigned id = generation;

  try {
    GetEventLoop().InjectCall([this, id]{
      if (generation == id && coroutine)
        std::exchange(coroutine, nullptr).destroy();
    });
  } catch (...) {
    /* the function does not throw */
  }

  /* a Start() from another thread in the meantime keeps its coroutine */
  if (generation == id)
    pending = false;
}

} // namespace Co
