#pragma once

#include "Timer.hpp"

#include <SDL_events.h>

#include <atomic>
#include <functional>

namespace UI {

/**
 * Asks for a call of the callback on the UI thread, from any thread.
 * Requests coalesce: any number of sends before the UI thread gets to it
 * give one call.
 */
class Notify {
  std::atomic_bool pending{false};
  std::function<void()> callback;

public:
  explicit Notify(std::function<void()> _callback) noexcept
    :callback(std::move(_callback)) {}

  ~Notify() noexcept {
    ClearNotification();
  }

  Notify(const Notify &) = delete;
  Notify &operator=(const Notify &) = delete;

  /**
   * Any thread.  Posts one user event unless one is pending.  While no
   * event queue exists (or SDL refuses the event) nothing can be
   * delivered: the request is dropped and the next one posts normally.
   */
  void SendNotification() noexcept;

  /** Withdraws a pending request (UI thread). */
  void ClearNotification() noexcept;

  /**
   * The event queue drops @p event unrun; when it belongs to a
   * notification, that notification may post again.
   */
  static void ReleaseDroppedEvent(const SDL_Event &event) noexcept;

private:
  static void RunTrampoline(void *ctx);
  void RunNotification();
};

/**
 * A notification whose callback runs a fixed delay after the first
 * request of a burst; requests meanwhile do not move the due time.
 */
class DelayedNotify {
  const Duration delay;
  Timer timer;
  Notify notify;

public:
  DelayedNotify(Duration _delay, std::function<void()> callback) noexcept
    :delay(_delay), timer(std::move(callback)),
     notify([this]{ timer.SchedulePreserve(delay); }) {}

  /** Any thread. */
  void SendNotification() noexcept {
    notify.SendNotification();
  }

  /** Withdraws a request, whether still queued or already timed. */
  void ClearNotification() noexcept {
    notify.ClearNotification();
    timer.Cancel();
  }
};

} // namespace UI
