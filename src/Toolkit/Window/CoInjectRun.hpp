#pragma once

#include "Notify.hpp"
#include "Foundation/OS/Event/CoInjectTask.hpp"
#include "Foundation/OS/Event/CoTask.hpp"

#include <exception>
#include <functional>
#include <mutex>

class EventLoop;

namespace UI {

/**
 * Runs one coroutine at a time on the I/O loop and brings its end, with
 * what it threw, back to the UI thread: there the owner's completion
 * pass takes it with End() or TakeError().  UI thread only, apart from
 * the loop's side.
 */
class CoInjectRun {
public:
  using ErrorFunction = std::function<void(const std::exception_ptr &error)>;

private:
  Co::InjectTask inject;
  Notify notify;

  const ErrorFunction on_loop_error;

  /* from Start() until End() or Cancel() */
  bool running = false;

  /* written on the loop */
  std::mutex mutex;
  std::exception_ptr error;

public:
  /**
   * @param on_end the owner's completion pass, called on the UI thread
   * once a run's coroutine is done
   * @param on_error when given, sees what a run threw on the loop,
   * before the UI thread hears of it
   */
  CoInjectRun(::EventLoop &loop, std::function<void()> on_end,
              ErrorFunction on_error = {}) noexcept;
  ~CoInjectRun() noexcept;

  CoInjectRun(const CoInjectRun &) = delete;
  CoInjectRun &operator=(const CoInjectRun &) = delete;

  /** Whether the coroutine is still on the loop. */
  bool IsPending() const noexcept {
    return inject.IsPending();
  }

  /** Whether a run was started and not yet ended or cancelled. */
  bool IsRunning() const noexcept {
    return running;
  }

  /** Starts @p task; start again only when IsRunning() is false: a
      start before End() has taken the last run would drop its end. */
  void Start(Co::Task<void> task);

  /**
   * Ends the run once its coroutine is done and gives what it threw
   * (null when it did not); false, and nothing given, while no run is
   * started (or after Cancel()) or it is still pending.
   */
  bool End(std::exception_ptr &thrown) noexcept;

  /** What the runs threw since it was last taken, for an owner that
      keeps track of its runs itself. */
  std::exception_ptr TakeError() noexcept;

  /** Destroys a pending coroutine (synchronously), withdraws the
      notification and forgets the run and what it threw. */
  void Cancel() noexcept;
};

} // namespace UI
