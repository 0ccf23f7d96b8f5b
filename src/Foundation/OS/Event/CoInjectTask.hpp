#pragma once

#include "CoTask.hpp"
#include "InjectEvent.hpp"

#include <atomic>
#include <exception>
#include <functional>

namespace Co {

/**
 * Runs a coroutine on the I/O loop on behalf of another thread.  The
 * completion callback runs on the loop thread with the exception that
 * escaped the coroutine (null on success).  Cancel() is synchronous: when
 * it returns, the coroutine has been destroyed on the loop thread and the
 * callback will not run.
 */
class InjectTask {
public:
  using Callback = std::function<void(std::exception_ptr error)>;

private:
  InjectEvent event;

  Task<void>::Handle coroutine;

  Callback callback;

  std::atomic<bool> pending{false};
  std::atomic<unsigned> generation{0};

public:
  explicit InjectTask(EventLoop &loop) noexcept;
  ~InjectTask() noexcept;

  InjectTask(const InjectTask &) = delete;
  InjectTask &operator=(const InjectTask &) = delete;

  EventLoop &GetEventLoop() const noexcept {
    return event.GetEventLoop();
  }

  bool IsPending() const noexcept {
    return pending.load();
  }

  /**
   * Any thread: queues @p task for the loop.  Start again only after the
   * completion or after Cancel().
   */
  void Start(Task<void> task, Callback callback) noexcept;

  /**
   * Any thread but a loop callback that the cancellation would wait for:
   * destroys a pending coroutine on the loop thread.
   */
  void Cancel() noexcept;

private:
  void OnInject() noexcept;
  static void OnCompletion(void *context, std::exception_ptr error) noexcept;
};

} // namespace Co
