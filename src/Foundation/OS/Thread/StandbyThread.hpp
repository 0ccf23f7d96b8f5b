#pragma once

#include "Thread.hpp"

#include <condition_variable>
#include <mutex>

/**
 * A thread that sleeps until it is handed work, started on the first
 * request.  Requests made while a step runs are remembered as one.
 *
 * The operations marked "caller holds the lock" expect #mutex locked by
 * the caller; subclasses guard their request data with the same lock.
 */
class StandbyThread : private Thread {
protected:
  std::mutex mutex;

private:
  std::condition_variable cond;

  /** the thread's loop runs */
  bool alive = false;

  /** work was requested */
  bool pending = false;

  /** Tick() runs */
  bool busy = false;

  bool stop = false;

public:
  explicit StandbyThread(const char *name) noexcept
    :Thread(name) {}

  /** Subclasses call Stop() in their destructor. */
  ~StandbyThread() noexcept override = default;

  using Thread::GetName;

protected:
  /**
   * Caller holds the lock.  Requests a step; starts the thread when its
   * loop is not running.  May throw when the thread cannot be started.
   */
  void Trigger();

  /** Caller holds the lock.  Waits until no step is pending or running. */
  void WaitDone(std::unique_lock<std::mutex> &lock) noexcept;

  /** Caller holds the lock.  Asks the loop to end; drops a pending step. */
  void StopAsync() noexcept;

  /** Stops the loop and waits for the thread. */
  void Stop() noexcept;

  /** Caller holds the lock: whether a stop is requested (tested by
      Tick() between steps of long work). */
  bool IsStopped() const noexcept {
    return stop;
  }

  /** Caller holds the lock. */
  bool IsBusy() const noexcept {
    return pending || busy;
  }

  /**
   * The work step, entered with the lock held; it may release the lock
   * around long work.
   */
  virtual void Tick(std::unique_lock<std::mutex> &lock) noexcept = 0;

private:
  void Run() noexcept final;
};
