#include "AsyncJobRunner.hpp"
#include "Toolkit/Window/Notify.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <cassert>

AsyncJobRunner::~AsyncJobRunner() noexcept
{
  if (Thread::IsDefined()) {
    Cancel();
    Thread::Join();

    if (notify != nullptr)
      notify->ClearNotification();

    if (exception)
      LogErrorWithMessage(exception, "Background job failed");
  }
}

void
AsyncJobRunner::Start(std::unique_ptr<Job> _job, OperationEnvironment &_env,
                      UI::Notify *_notify)
{
  assert(!Thread::IsDefined());
  assert(_job != nullptr);

  job = std::move(_job);
  env = std::make_unique<ThreadedOperationEnvironment>(_env);
  notify = _notify;
  exception = {};
  running = true;

  try {
    Thread::Start();
  } catch (...) {
    running = false;
    job.reset();
    notify = nullptr;
    env.reset();
    throw;
  }
}

std::unique_ptr<Job>
AsyncJobRunner::Wait()
{
  Thread::Join();

  if (env != nullptr) {
    /* the last reports would be lost with the environment */
    env->DeliverPending();
    env.reset();
  }

  notify = nullptr;

  if (exception) {
    job.reset();
    std::rethrow_exception(std::exchange(exception, {}));
  }

  return std::move(job);
}

void
AsyncJobRunner::Cancel() noexcept
{
  if (env == nullptr)
    return;

  env->Cancel();

  /* after the cancel, the job thread sends nothing more */
  if (notify != nullptr)
    notify->ClearNotification();
}

void
AsyncJobRunner::Run() noexcept
{
  try {
    job->Run(*env);
  } catch (...) {
    exception = std::current_exception();
  }

  running = false;

  /* checked and sent under the environment's lock, so that a Cancel()
     either comes first (nothing sent) or withdraws what was sent */
  if (notify != nullptr)
    env->InvokeUnlessCancelled([this]{ notify->SendNotification(); });
}
