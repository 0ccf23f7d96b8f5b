#pragma once

#include "ThreadedOperationEnvironment.hpp"
#include "Foundation/OS/Thread/Thread.hpp"

#include <atomic>
#include <exception>

class Job;

/**
 * Runs one job on a thread of its own, with itself as the job's
 * environment; its reports reach the target environment on the UI
 * thread, and OnComplete() is called there once, after the last of them.
 *
 * The object is never freed under a running job: the destructor cancels
 * the job and waits until it has ended.
 */
class JobThread : public Thread, public ThreadedOperationEnvironment {
  Job &job;

  /** the job runs; written by the job thread */
  std::atomic_bool running{false};

  /** started and completion not yet reported (UI thread only) */
  bool started = false;

  /** what the job threw; read only after the thread ended */
  std::exception_ptr exception;

public:
  JobThread(OperationEnvironment &target, Job &_job) noexcept
    :Thread("Job"), ThreadedOperationEnvironment(target), job(_job) {}

  ~JobThread() noexcept override;

  bool IsRunning() const noexcept {
    return running;
  }

  /** Starts the thread; throws when the system refuses (nothing runs). */
  void Start();

  /**
   * Waits until the job has ended (however long that takes; cancel it
   * first to hurry it), then rethrows what the job threw, once.
   */
  void Join();

protected:
  /** UI thread, once after the job ended and its last reports were
      delivered. */
  virtual void OnComplete() noexcept = 0;

  /* Thread */
  void Run() noexcept override;

  /* ThreadedOperationEnvironment */
  void OnNotification() noexcept override;
};
