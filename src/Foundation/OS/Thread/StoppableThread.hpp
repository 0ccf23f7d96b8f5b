#pragma once

#include "Thread.hpp"

/**
 * A thread with a stop signal that its body can wait on together with its
 * own I/O: GetStopFileDescriptor() becomes readable (poll) on Stop() and
 * stays so until the next Start().
 */
class StoppableThread : public Thread {
  int stop_fd;

public:
  /** Throws a system error when the stop signal cannot be created. */
  explicit StoppableThread(const char *name);
  ~StoppableThread() noexcept override;

  /** Clears the stop signal and starts the thread. */
  void Start();

  /** Signals the stop and waits for the thread. */
  void Stop() noexcept;

  int GetStopFileDescriptor() const noexcept {
    return stop_fd;
  }

  /** Whether the stop is signalled (does not clear it). */
  bool IsStopped() const noexcept;

  /**
   * Waits up to @p timeout (negative: without limit) for the stop
   * signal; returns whether it is signalled.
   */
  bool WaitForStop(std::chrono::milliseconds timeout) const noexcept;
};
