#pragma once

#include "Toolkit/Window/EventLoop.hpp"
#include "Toolkit/Window/EventQueue.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "Foundation/OS/Thread/Thread.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

/**
 * A UI-side environment that notes every report as a short text
 * ("range 10", "text abc", ...).  Any thread may read the log through
 * Get().
 */
class RecordingEnvironment : public OperationEnvironment {
  mutable std::mutex mutex;
  std::vector<std::string> log;

public:
  void Note(std::string s) {
    const std::lock_guard lock(mutex);
    log.push_back(std::move(s));
  }

  std::vector<std::string> Get() const {
    const std::lock_guard lock(mutex);
    return log;
  }

  void Clear() {
    const std::lock_guard lock(mutex);
    log.clear();
  }

  void SetProgressRange(unsigned v) noexcept override {
    Note("range " + std::to_string(v));
  }
  void SetProgressPosition(unsigned v) noexcept override {
    Note("position " + std::to_string(v));
  }
  void SetProgressExtra(unsigned v) noexcept override {
    Note("extra " + std::to_string(v));
  }
  bool IsCancelled() const noexcept override { return false; }
  void SetCancelHandler(CancelHandler) noexcept override {}
  void Sleep(std::chrono::nanoseconds) noexcept override {}
  void SetErrorMessage(const char *text) noexcept override {
    Note(std::string("error ") + text);
  }
  void SetText(const char *text) noexcept override {
    Note(std::string("text ") + text);
  }
};

/** Runs a function on a thread of its own; joined on destruction. */
class TestThread final : public Thread {
  std::function<void()> f;

public:
  explicit TestThread(std::function<void()> _f)
    :Thread("test"), f(std::move(_f)) {}

  ~TestThread() noexcept override {
    Join();
  }

protected:
  void Run() noexcept override {
    f();
  }
};

/** Polls @p condition every millisecond for up to @p limit. */
inline bool
WaitFor(const std::function<bool()> &condition,
        std::chrono::milliseconds limit = std::chrono::seconds{10})
{
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds{1});
  }
  return true;
}

/** Whether a user event is queued (the UI thread has work). */
inline bool
HasUserEvent()
{
  return SDL_HasEvent(SDL_USEREVENT) == SDL_TRUE;
}

/**
 * The UI thread's queue and loop, driven by the test; the clock moves
 * only when the test says so (a null clock means the real one).
 */
class UIThreadTest : public ::testing::Test {
protected:
  UI::TimePoint now = UI::TimePoint{} + std::chrono::hours{1};
  std::optional<EventQueue> queue;
  std::optional<UI::EventLoop> loop;

  void SetUp() override {
    queue.emplace([this]{ return now; });
    loop.emplace(*queue);
  }

  void TearDown() override {
    loop.reset();
    queue.reset();
  }

  void Advance(UI::Duration d) {
    now += d;
    queue->FlushClockCaches();
  }

  /** Dispatches what is due without waiting; the number of events. */
  unsigned DispatchPending() {
    unsigned n = 0;
    SDL_Event event;
    while (queue->Poll(event)) {
      loop->Dispatch(event);
      ++n;
    }
    return n;
  }
};
