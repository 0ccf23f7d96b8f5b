#pragma once

#include "Job.hpp"
#include "ThreadedOperationEnvironment.hpp"
#include "Foundation/OS/Thread/Thread.hpp"

#include <atomic>
#include <exception>
#include <memory>

namespace UI { class Notify; }

/**
 * Runs one job at a time in the background.  The job reports through a
 * threaded environment to an environment on the UI thread; when it ends
 * (and was not cancelled) a notification is sent, whose handler collects
 * the job with Wait().
 *
 * The runner owns the job until Wait() and never frees it, nor itself,
 * under a running job: Wait() and the destructor wait until it has
 * ended.  The notification must outlive the runner (or the runner must
 * be idle); destroying the runner withdraws a notification still queued.
 * UI thread, except IsBusy().
 */
class AsyncJobRunner final : Thread {
  std::unique_ptr<Job> job;
  std::unique_ptr<ThreadedOperationEnvironment> env;
  UI::Notify *notify = nullptr;

  std::atomic_bool running{false};

  /** what the job threw; read only after the thread ended */
  std::exception_ptr exception;

public:
  AsyncJobRunner() noexcept :Thread("AsyncJob") {}

  /** Cancels a job still running, waits for its end and withdraws the
      notification. */
  ~AsyncJobRunner() noexcept override;

  /** Whether the job runs (any thread). */
  bool IsBusy() const noexcept {
    return running;
  }

  /**
   * Runs @p job, which reports to @p env (which must outlive the job).
   * When it has ended uncancelled, @p notify (may be null) is sent.  The
   * runner must be idle (never started, or collected by Wait()).  Throws
   * when the thread cannot be started; the runner stays idle then.
   */
  void Start(std::unique_ptr<Job> job, OperationEnvironment &env,
             UI::Notify *notify = nullptr);

  /**
   * Waits until the job has ended, delivers its last reports to the
   * environment and makes the runner idle; rethrows what the job threw,
   * otherwise hands the job back (null when idle).
   */
  std::unique_ptr<Job> Wait();

  /**
   * Cancels the running job (it ends when it notices) and withdraws a
   * pending end notification; Wait() is still needed to collect it.
   */
  void Cancel() noexcept;

private:
  /* Thread */
  void Run() noexcept override;
};
