#pragma once

#include "Loop.hpp"
#include "Foundation/OS/Thread/Thread.hpp"

namespace Cares { class Channel; }

/** The I/O thread "asio", which runs the program's EventLoop. */
class AsioThread final : Thread {
  EventLoop event_loop;

public:
  AsioThread()
    :Thread("asio") {}

  ~AsioThread() noexcept override {
    Stop();
  }

  EventLoop &GetEventLoop() noexcept {
    return event_loop;
  }

  /** Marks the loop alive (calls from other threads are injected from
      now on) and starts the thread. */
  void Start();

  /**
   * Any thread but the I/O thread: asks the loop to end and waits for
   * the thread.  Calls made afterwards run directly on their caller.
   */
  void Stop() noexcept;

private:
  void Run() noexcept override;
};

/** The program's I/O thread; null before InitialiseAsioThread(). */
extern AsioThread *asio_thread;

/** The process-wide DNS resolver channel on the I/O loop. */
extern Cares::Channel *global_cares_channel;

/**
 * Creates the I/O thread with its loop, the resolver channel on it, and
 * starts the thread.  Throws on failure (nothing is left behind).
 */
void
InitialiseAsioThread();

/** Destroys the resolver channel on the I/O thread, then stops the thread. */
void
DeinitialiseAsioThread() noexcept;
