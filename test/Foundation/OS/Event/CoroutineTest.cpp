#include "Foundation/OS/Event/AsioThread.hpp"
#include "Foundation/OS/Event/CoInjectTask.hpp"
#include "Foundation/OS/Event/CoTask.hpp"
#include "Foundation/OS/Event/Loop.hpp"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

/** Suspends a coroutine until a socket is readable; destroying the frame
    stops the watch. */
class ReadableAwaitable {
  SocketEvent event;
  std::coroutine_handle<> continuation;
  std::atomic<std::thread::id> *destroyed_on;

public:
  ReadableAwaitable(EventLoop &loop, int fd,
                    std::atomic<std::thread::id> *_destroyed_on)
    :event(loop, [this](unsigned){
      event.Cancel();
      continuation.resume();
    }, SocketDescriptor{fd}),
     destroyed_on(_destroyed_on) {}

  ~ReadableAwaitable() noexcept {
    if (destroyed_on != nullptr)
      destroyed_on->store(std::this_thread::get_id());
  }

  bool await_ready() const noexcept {
    return false;
  }

  void await_suspend(std::coroutine_handle<> h) noexcept {
    continuation = h;
    event.Schedule(SocketEvent::READ);
  }

  void await_resume() const noexcept {}
};

struct Response {
  int status;
  std::multimap<std::string, std::string> headers;
  std::string body;
};

Co::Task<Response>
MakeResponse()
{
  co_return Response{200, {{"a", "1"}}, "body"};
}

Co::Task<int>
Fail()
{
  throw std::runtime_error("inner failure");
  co_return 0;
}

} // namespace

TEST(CoTask, AwaitMovesTheValueOrRethrows)
{
  Response result;
  std::string error;

  auto outer = [&]() -> Co::Task<void> {
    auto task = MakeResponse();
    result = co_await task;

    try {
      auto failing = Fail();
      co_await failing;
    } catch (const std::runtime_error &e) {
      error = e.what();
    }
  };

  Co::Task<void> task = outer();
  auto handle = task.Release();
  handle.resume();
  EXPECT_TRUE(handle.done());
  handle.destroy();

  EXPECT_EQ(result.status, 200);
  EXPECT_EQ(result.body, "body");
  EXPECT_EQ(result.headers.size(), 1u);
  EXPECT_EQ(error, "inner failure");
}

TEST(CoInjectTask, CancelBeforePickUpRunsNothing)
{
  /* no thread runs this loop: the task stays queued */
  EventLoop loop;

  bool body_ran = false, callback_ran = false;
  auto body = [&]() -> Co::Task<void> {
    body_ran = true;
    co_return;
  };

  Co::InjectTask task(loop);
  task.Start(body(), [&](std::exception_ptr){ callback_ran = true; });
  EXPECT_TRUE(task.IsPending());

  task.Cancel();
  EXPECT_FALSE(task.IsPending());

  /* running the loop now finds nothing to do */
  DeferEvent quit(loop, [&]{ loop.Break(); });
  quit.Schedule();
  loop.Run();

  EXPECT_FALSE(body_ran);
  EXPECT_FALSE(callback_ran);
}

TEST(CoInjectTask, CancelWhileWaitingOnASocketDestroysTheFrameOnTheLoop)
{
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);

  AsioThread thread;
  EventLoop &loop = thread.GetEventLoop();
  thread.Start();

  std::thread::id loop_thread;
  loop.InjectCall([&]{ loop_thread = std::this_thread::get_id(); });

  std::atomic<std::thread::id> destroyed_on{};
  std::promise<void> waiting;
  std::atomic<bool> resumed{false}, callback_ran{false};

  auto body = [&]() -> Co::Task<void> {
    ReadableAwaitable readable{loop, fds[0], &destroyed_on};
    waiting.set_value();
    co_await readable;
    resumed = true;
  };

  {
    Co::InjectTask task(loop);
    task.Start(body(), [&](std::exception_ptr){ callback_ran = true; });
    ASSERT_EQ(waiting.get_future().wait_for(10s), std::future_status::ready);

    task.Cancel();
    EXPECT_FALSE(task.IsPending());
    /* synchronous: destroyed before Cancel() returned */
    EXPECT_EQ(destroyed_on.load(), loop_thread);
  }

  /* data arriving now finds no watch */
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  loop.InjectCall([]{});

  thread.Stop();
  EXPECT_FALSE(resumed);
  EXPECT_FALSE(callback_ran);

  close(fds[0]);
  close(fds[1]);
}

TEST(CoInjectTask, CompletionAndRestart)
{
  AsioThread thread;
  EventLoop &loop = thread.GetEventLoop();
  thread.Start();

  Co::InjectTask task(loop);

  /* a throwing coroutine delivers its exception */
  {
    std::promise<std::exception_ptr> done;
    auto body = []() -> Co::Task<void> {
      throw std::runtime_error("coroutine failure");
      co_return;
    };
    task.Start(body(), [&](std::exception_ptr e){
      /* hand over the only reference: the loop thread keeps none */
      done.set_value(std::move(e));
    });

    auto future = done.get_future();
    ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
    const auto error = future.get();
    ASSERT_TRUE(error);
    try {
      std::rethrow_exception(error);
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), "coroutine failure");
    }
    EXPECT_FALSE(task.IsPending());
  }

  /* started again: the new coroutine runs and reports success */
  for (unsigned i = 0; i < 2; ++i) {
    std::promise<std::exception_ptr> done;
    std::atomic<bool> on_loop{false};
    auto body = [&]() -> Co::Task<void> {
      on_loop = loop.IsInside();
      co_return;
    };
    task.Start(body(), [&](std::exception_ptr e){
      /* hand over the only reference: the loop thread keeps none */
      done.set_value(std::move(e));
    });

    auto future = done.get_future();
    ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(future.get());
    EXPECT_TRUE(on_loop);
    EXPECT_FALSE(task.IsPending());
  }

  /* a cancel after the completion changes nothing */
  task.Cancel();
  thread.Stop();
}
