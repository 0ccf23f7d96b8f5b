#pragma once

#include "../Job/JobTestUtil.hpp"
#include "Foundation/OS/Event/AsioThread.hpp"

#include <coroutine>
#include <functional>

/** Never resumes: a coroutine that runs until it is cancelled. */
struct Forever {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const noexcept {}
  void await_resume() const noexcept {}
};

/** The UI thread driven by the test, and an I/O loop on its own thread. */
class CoInjectTest : public UIThreadTest {
protected:
  AsioThread io;

  void SetUp() override {
    UIThreadTest::SetUp();
    io.Start();
  }

  void TearDown() override {
    io.Stop();
    UIThreadTest::TearDown();
  }

  /** Dispatches until @p condition or time-out. */
  bool DispatchUntil(const std::function<bool()> &condition) {
    return WaitFor([&]{ DispatchPending(); return condition(); });
  }
};
