#pragma once

#include <SDL_events.h>

class EventQueue;

namespace UI {

class TopWindow;

/**
 * Fetches and dispatches the UI thread's events; the whole tree is
 * repainted once whenever a burst of events has been drained, before the
 * loop blocks.  The main loop and every modal dialog run one.
 */
class EventLoop {
  EventQueue &queue;
  TopWindow *const top_window;

  /** draining a burst of events */
  bool bulk = true;

public:
  explicit EventLoop(EventQueue &_queue,
                     TopWindow *_top_window = nullptr) noexcept
    :queue(_queue), top_window(_top_window) {}

  EventLoop(const EventLoop &) = delete;
  EventLoop &operator=(const EventLoop &) = delete;

  /** The next event; false once the queue was told to quit. */
  bool Get(SDL_Event &event);

  /**
   * Runs a user event's callback, or hands the event to the top window;
   * a handled key or mouse button/motion event resets the idle clock.
   */
  void Dispatch(const SDL_Event &event);
};

} // namespace UI

/** Notes a user interaction now. */
void
ResetUserIdle() noexcept;

/** Whether no interaction happened during the last @p ms milliseconds. */
bool
IsUserIdle(unsigned ms) noexcept;
