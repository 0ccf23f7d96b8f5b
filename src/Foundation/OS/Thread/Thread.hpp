#pragma once

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

/**
 * A thread of its own running Run().  The object must outlive the thread:
 * Join() waits for as long as the thread runs.
 */
class Thread {
  const char *const name;

  pthread_t handle;
  bool defined = false;

  /* set by the thread when Run() returned, so that a join can wait with
     a time limit on the steady clock */
  std::mutex finish_mutex;
  std::condition_variable finish_cond;
  bool finished = false;

public:
  /** How long Join() waits before it logs that the thread is still busy
      (and again after each further such interval). */
  static constexpr std::chrono::steady_clock::duration JOIN_LOG_INTERVAL =
    std::chrono::seconds{10};

  explicit Thread(const char *_name) noexcept
    :name(_name) {}

  Thread(const Thread &) = delete;
  Thread &operator=(const Thread &) = delete;

  /** A thread still held here is joined (it must not outlive us). */
  virtual ~Thread() noexcept;

  const char *GetName() const noexcept {
    return name;
  }

  /** Whether a thread was started and not yet joined. */
  bool IsDefined() const noexcept {
    return defined;
  }

  /**
   * Starts the thread.  Throws a system error "CreateThread() failed" when
   * the system refuses; the object then stays without thread.
   */
  void Start();

  /**
   * Waits until the thread has ended.  It never gives up: a thread that
   * does not end within #JOIN_LOG_INTERVAL is logged by name, again after
   * each further interval, and waited for.  Returns at once when no thread
   * is held.
   */
  void Join() noexcept {
    Join(JOIN_LOG_INTERVAL);
  }

  /** Join() with another log interval. */
  void Join(std::chrono::steady_clock::duration log_interval) noexcept;

  /**
   * Waits up to the given time; when the thread ended, releases it and
   * returns true.  False when it still runs or when no thread is held.
   */
  bool TryJoin(std::chrono::milliseconds timeout) noexcept;

protected:
  virtual void Run() noexcept = 0;

private:
  static void *ThreadFunction(void *p) noexcept;
  void Release() noexcept;
};

/** Puts the calling thread to the system's idle scheduling class. */
void
SetIdlePriority() noexcept;
