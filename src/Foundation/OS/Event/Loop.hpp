#pragma once

#include "Chrono.hpp"
#include "DeferEvent.hpp"
#include "InjectEvent.hpp"
#include "SocketEvent.hpp"
#include "TimerList.hpp"
#include "TimerWheel.hpp"

#include <boost/intrusive/list.hpp>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

/**
 * The I/O thread's reactor: watches sockets (epoll), runs fine and coarse
 * timers, deferred and idle calls, and calls injected by other threads,
 * which wake it through an eventfd.
 *
 * Only InjectEvent::Schedule(), InjectEvent::Cancel(), InjectCall() and
 * InjectBreak() may be called from other threads.  The lock guards only
 * the inject list and two flags and is never held during a callback.
 */
class EventLoop {
  friend class SocketEvent;
  friend class DeferEvent;
  friend class IdleEvent;
  friend class InjectEvent;
  template<typename, typename>
  friend class BasicTimer;

  template<typename T>
  using List = boost::intrusive::list<T,
    boost::intrusive::member_hook<T, typename T::Hook, &T::hook>,
    boost::intrusive::constant_time_size<false>>;

  int epoll_fd;
  int wake_fd;

  SocketEvent wake_event;

  TimerWheel coarse_timers;
  TimerList fine_timers;

  List<DeferEvent> defer;
  List<IdleEvent> idle;

  std::mutex mutex;

  /* under #mutex */
  List<InjectEvent> inject;

  List<SocketEvent> sockets, ready_sockets;

  std::atomic<std::thread::id> thread_id;

  /** a thread will run the loop: other threads must inject */
  std::atomic<bool> alive;

  bool quit = false;

  /** something was scheduled during this iteration: do not block */
  bool again = false;

  /** a stop was asked from another thread; under #mutex */
  bool quit_injected = false;

  /** the loop is not waiting; under #mutex */
  bool busy = true;

  /** wake-ups written; under #mutex */
  unsigned wakeup_count = 0;

  Event::TimePoint now_cache{};

public:
  /** A loop that no thread runs yet (see SetAlive()).  Throws a system
      error when the system refuses the wake-up or the poll set. */
  EventLoop();

  /** A loop that @p id will run; calls from other threads inject. */
  explicit EventLoop(std::thread::id id);

  ~EventLoop() noexcept;

  EventLoop(const EventLoop &) = delete;
  EventLoop &operator=(const EventLoop &) = delete;

  /** Runs until Break() or InjectBreak(). */
  void Run() noexcept;

  /** Loop thread: ends Run() after the current callback. */
  void Break() noexcept {
    quit = true;
  }

  /** Any thread: asks the loop to end and wakes it. */
  void InjectBreak() noexcept;

  void SetAlive(bool _alive) noexcept {
    alive.store(_alive);
  }

  bool IsAlive() const noexcept {
    return alive.load();
  }

  /** Whether the caller is the loop's thread (false before it ran). */
  bool IsInside() const noexcept {
    return thread_id.load() == std::this_thread::get_id();
  }

  /**
   * Runs @p f on the loop thread and returns after it ran, rethrowing what
   * it threw.  On the loop thread itself, or while no thread runs the loop,
   * @p f is called directly.
   */
  void InjectCall(const std::function<void()> &f);

  /** The steady clock, read once per iteration. */
  Event::TimePoint CachedNow() noexcept {
    if (now_cache.time_since_epoch().count() <= 0)
      now_cache = Event::Clock::now();
    return now_cache;
  }

  /** How often another thread had to wake the loop (diagnostics). */
  unsigned GetWakeupCount() noexcept {
    const std::lock_guard lock{mutex};
    return wakeup_count;
  }

private:
  void Wakeup() noexcept;
  void OnWakeup(unsigned flags) noexcept;

  /** Lock held; released around each call. */
  void RunInject(std::unique_lock<std::mutex> &lock) noexcept;

  void RunDeferred() noexcept;
  bool RunOneIdle() noexcept;
  void Wait(Event::Duration timeout) noexcept;

  /* for the events */
  bool AddFD(int fd, unsigned flags, SocketEvent &event) noexcept;
  bool ModifyFD(int fd, unsigned flags, SocketEvent &event) noexcept;
  void RemoveFD(int fd) noexcept;

  void AddInject(InjectEvent &event) noexcept;
  void RemoveInject(InjectEvent &event) noexcept;

  void AddDefer(DeferEvent &event) noexcept;
  void AddIdle(IdleEvent &event) noexcept;

  void Insert(CoarseTimer &t) noexcept {
    coarse_timers.Insert(t, CachedNow());
    again = true;
  }

  void Insert(FineTimer &t) noexcept {
    fine_timers.Insert(t);
    again = true;
  }
};
