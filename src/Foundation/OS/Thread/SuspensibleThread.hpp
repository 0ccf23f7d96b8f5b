#pragma once

#include "Thread.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>

/**
 * A thread that polls stop and suspend requests.  Every flag lives under
 * #mutex; subclasses may guard their own data with it as well.
 */
class SuspensibleThread : public Thread {
protected:
  using Duration = std::chrono::steady_clock::duration;

  std::mutex mutex;

  /** wakes the thread */
  std::condition_variable command_trigger;

  /** wakes a client waiting for the thread */
  std::condition_variable client_trigger;

  bool stop_received = false;
  bool suspend_received = false;

  /** the thread is parked in a wait and will not touch shared data */
  bool suspended = false;

public:
  using Thread::Thread;

  void Start(bool suspended = false);

  void BeginStop() noexcept;
  void BeginSuspend() noexcept;

  /**
   * Requests a suspend and waits until the thread sits in one of its
   * waits; it then runs no work until Resume().
   */
  void Suspend() noexcept;

  void Resume() noexcept;

  bool IsCommandPending() noexcept;

protected:
  /** Caller holds the lock (the thread).  Parks while a suspend is
      requested; returns whether a stop is requested. */
  bool CheckStoppedOrSuspended(std::unique_lock<std::mutex> &lock) noexcept;

  /** Caller holds the lock (the thread).  Waits up to @p duration (whole
      milliseconds) unless a command arrives; returns whether a stop is
      requested. */
  bool WaitForStopped(std::unique_lock<std::mutex> &lock,
                      Duration duration) noexcept;

  /** Caller holds the lock. */
  bool IsStopRequested() const noexcept {
    return stop_received;
  }

  void WaitUntilSuspended(std::unique_lock<std::mutex> &lock) noexcept;
};
