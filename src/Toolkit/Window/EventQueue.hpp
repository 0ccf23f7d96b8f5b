#pragma once

#include <SDL_events.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>

namespace UI {

class Timer;

/** Durations and time points of the UI timers: the monotonic clock. */
using Clock = std::chrono::steady_clock;
using Duration = Clock::duration;
using TimePoint = Clock::time_point;

/** The pending UI timers, earliest first. */
class TimerQueue {
public:
  struct TimerRecord {
    TimePoint due;
    Timer *timer;

    /* by due time only: equal ones stay in the order of insertion */
    constexpr bool operator<(const TimerRecord &o) const noexcept {
      return due < o.due;
    }
  };

private:
  std::multiset<TimerRecord> records;

public:
  bool IsEmpty() const noexcept {
    return records.empty();
  }

  /** After every record due at the same time. */
  void Add(TimePoint due, Timer &timer) noexcept {
    records.insert(TimerRecord{due, &timer});
  }

  /** Removes the earliest record of @p timer, if any. */
  void Remove(const Timer &timer) noexcept;

  /** Due time of the earliest record; the queue must not be empty. */
  TimePoint GetEarliestDue() const noexcept {
    return records.begin()->due;
  }

  /** Removes and returns the earliest timer if it is due at @p now. */
  Timer *PopExpired(TimePoint now) noexcept;

  /** Empties the queue, marking every timer as no longer pending. */
  void Clear() noexcept;
};

} // namespace UI

/**
 * The UI thread's event queue on top of SDL's: user events that carry a
 * callback (the way other threads reach the UI thread), the UI timers and
 * a quit flag.  One instance exists while the user interface runs;
 * GetInstance() finds it.
 */
class EventQueue {
public:
  using Callback = void (*)(void *ctx);
  using ClockFunction = std::function<UI::TimePoint()>;

private:
  static std::atomic<EventQueue *> instance;

  const ClockFunction clock;

  /** the time of the event being handled; the epoch means "read the
      clock at the next use" */
  UI::TimePoint now{};

  /** guards #timers */
  mutable std::mutex mutex;
  UI::TimerQueue timers;

  std::atomic_bool quit{false};

public:
  /**
   * Brings SDL's event queue up (throws "SDL_InitSubSystem(SDL_INIT_EVENTS)
   * has failed: {}") and becomes the instance.  @p clock replaces the
   * monotonic clock (tests).
   */
  explicit EventQueue(ClockFunction clock = {});

  /**
   * Stops being the instance and drops the queued user events; a
   * notification whose event is dropped becomes free to post again, and
   * every timer still scheduled stops being pending.
   */
  ~EventQueue() noexcept;

  EventQueue(const EventQueue &) = delete;
  EventQueue &operator=(const EventQueue &) = delete;

  /** The queue of the running user interface, or null; any thread. */
  static EventQueue *GetInstance() noexcept {
    return instance.load();
  }

  /**
   * The time base of the timers: read once after each fetched event, so
   * that everything scheduled while one event is handled counts from
   * the moment it was fetched.
   */
  UI::TimePoint GetNow() noexcept;

  /** The UI clock: the queue's GetNow(), or the clock itself while
      there is no queue. */
  static UI::TimePoint CurrentTime() noexcept;

  /** The next GetNow() reads the clock again. */
  void FlushClockCaches() noexcept {
    now = {};
  }

  /** A due timer or a queued SDL event, without waiting. */
  bool Poll(SDL_Event &event) noexcept;

  /**
   * Waits for a due timer or an SDL event; false only after Quit().
   */
  bool Wait(SDL_Event &event) noexcept;

  /** Poll() and Wait() answer false from now on. */
  void Quit() noexcept {
    quit = true;
  }

  bool IsQuit() const noexcept {
    return quit;
  }

  /**
   * Queues a user event that runs @p callback (@p ctx) on the UI thread.
   * Any thread; false when SDL refused it (queue full or not running).
   */
  static bool PushUserEvent(Callback callback, void *ctx) noexcept;

  /** Removes every queued user event of exactly this pair. */
  void PurgeUserEvents(Callback callback, void *ctx) noexcept;

  /**
   * Drops the queued events of @p type for which @p predicate answers
   * true; every other event keeps its place in the queue.
   */
  void FilterEvents(Uint32 type,
                    bool (*predicate)(const SDL_Event &event, void *ctx),
                    void *ctx) noexcept;

  /** Schedules @p timer at GetNow() + @p delay (UI thread). */
  void AddTimer(UI::Timer &timer, UI::Duration delay) noexcept;

  /** Removes @p timer's earliest record (UI thread). */
  void CancelTimer(const UI::Timer &timer) noexcept;

  /**
   * If the earliest timer is due, removes it and turns @p event into the
   * user event that invokes it.
   */
  bool PopExpiredTimer(SDL_Event &event) noexcept;

  /**
   * The time-out of a wait for a timer due in @p remaining: whole
   * milliseconds, truncated, 0 when due (SDL takes an int).
   */
  [[gnu::const]] static int ToWaitTimeout(UI::Duration remaining) noexcept;

private:
  /** -1 without timers, else ToWaitTimeout() of the earliest. */
  int GetWaitTimeout() noexcept;

  void DropUserEvents() noexcept;
};

/** Whether @p event is a user event of exactly this callback and context. */
[[gnu::pure]] bool
MatchUserEvent(const SDL_Event &event, EventQueue::Callback callback,
               void *ctx) noexcept;

/** Runs the callback of a user event; false for other events. */
bool
RunUserEvent(const SDL_Event &event);
