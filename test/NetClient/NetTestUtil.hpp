#pragma once

#include "support/FakeHttpServer.hpp"
#include "NetClient/Curl/CoRequest.hpp"
#include "NetClient/Curl/Easy.hpp"
#include "NetClient/Curl/Global.hpp"
#include "Foundation/OS/Event/CoTask.hpp"
#include "Foundation/OS/Event/FineTimer.hpp"
#include "Foundation/OS/Event/Loop.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <exception>

namespace NetTest {

using namespace std::chrono_literals;

/** A loop on the test thread with a CurlGlobal on it; every run is
    bounded. */
struct LoopFixture : ::testing::Test {
  EventLoop loop;
  CurlGlobal curl{loop};

  long easy_handles_before = Curl::LiveEasyHandles().load();

  static void SetUpTestSuite() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
  }

  void TearDown() override {
    EXPECT_EQ(curl.CountRequests(), 0u);
    EXPECT_EQ(Curl::LiveEasyHandles().load(), easy_handles_before);
  }

  /** Runs the loop for @p d. */
  void RunFor(std::chrono::steady_clock::duration d) {
    FineTimer stop{loop, [this]{ loop.Break(); }};
    stop.Schedule(d);
    loop.Run();
  }

  /** Runs the loop until @p done() or @p timeout; the result of done(). */
  template<typename F>
  bool RunUntil(F &&done, std::chrono::steady_clock::duration timeout = 10s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done() && std::chrono::steady_clock::now() < end)
      RunFor(2ms);
    return done();
  }

  struct TaskState {
    EventLoop *loop;
    bool finished = false;
    std::exception_ptr error;
  };

  /**
   * Runs @p task on the loop until it ends or @p timeout passes; then
   * its frame is destroyed.  False on time-out; a failure of the task is
   * rethrown.
   */
  bool RunTask(Co::Task<void> task,
               std::chrono::steady_clock::duration timeout = 10s) {
    TaskState state;
    state.loop = &loop;
    auto handle = task.Release();
    handle.promise().completion = [](void *ctx, std::exception_ptr e) noexcept {
      auto &s = *static_cast<TaskState *>(ctx);
      s.finished = true;
      s.error = std::move(e);
      s.loop->Break();
    };
    handle.promise().completion_context = &state;

    FineTimer watchdog{loop, [this]{ loop.Break(); }};
    watchdog.Schedule(timeout);
    handle.resume();
    if (!state.finished)
      loop.Run();
    watchdog.Cancel();
    handle.destroy();

    if (state.error)
      std::rethrow_exception(state.error);
    return state.finished;
  }
};

/** A request that fetches @p url into @p response. */
inline Co::Task<void>
Fetch(CurlGlobal &curl, CurlEasyHandle easy, CurlResponse &response)
{
  response = co_await Curl::CoRequest(curl, std::move(easy));
}

inline Co::Task<void>
Fetch(CurlGlobal &curl, const std::string &url, CurlResponse &response)
{
  return Fetch(curl, CurlEasyHandle{url.c_str()}, response);
}

} // namespace NetTest
