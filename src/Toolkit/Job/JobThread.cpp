#include "JobThread.hpp"
#include "Job.hpp"
#include "Foundation/OS/LogFile.hpp"

JobThread::~JobThread() noexcept
{
  /* the bases go before Thread's destructor could wait: wait here */
  if (Thread::IsDefined()) {
    Cancel();
    Thread::Join();
  }

  if (exception)
    LogErrorWithMessage(exception, "Job failed");
}

void
JobThread::Start()
{
  /* set before the thread exists, so that no notification can see an
     unstarted job as ended */
  running = true;

  try {
    Thread::Start();
  } catch (...) {
    running = false;
    throw;
  }

  started = true;
}

void
JobThread::Join()
{
  Thread::Join();

  if (exception)
    std::rethrow_exception(std::exchange(exception, {}));
}

void
JobThread::Run() noexcept
{
  try {
    job.Run(*this);
  } catch (...) {
    exception = std::current_exception();
  }

  running = false;

  /* the UI side runs at least once after the end */
  SendNotification();
}

void
JobThread::OnNotification() noexcept
{
  /* read before the reports are taken: every report of an ended job is
     then among them */
  const bool ended = started && !running;

  ThreadedOperationEnvironment::OnNotification();

  if (ended) {
    started = false;
    OnComplete();
  }
}
