#include "Foundation/OS/Event/AsioThread.hpp"
#include "Foundation/OS/Event/Loop.hpp"
#include "Foundation/OS/Event/FineTimer.hpp"
#include "Foundation/OS/Net/Cares/Channel.hpp"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

struct SocketPair {
  int fds[2];

  SocketPair() {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) < 0)
      throw std::runtime_error("socketpair failed");
  }

  ~SocketPair() {
    close(fds[0]);
    close(fds[1]);
  }
};

/** Ends a loop run on the test thread after at most @p timeout, failing. */
class Watchdog {
  FineTimer timer;

public:
  Watchdog(EventLoop &loop, Clock::duration timeout = 10s)
    :timer(loop, [&loop]{
      ADD_FAILURE() << "the loop ran into its watchdog";
      loop.Break();
    }) {
    timer.Schedule(timeout);
  }
};

} // namespace

TEST(EventLoop, InjectDuringAnInfiniteWaitRunsAtOnce)
{
  AsioThread thread;
  EventLoop &loop = thread.GetEventLoop();
  thread.Start();

  /* once this ran, the loop has nothing to do and waits without limit */
  loop.InjectCall([]{});

  std::promise<Clock::time_point> ran;
  InjectEvent event(loop, [&]{ ran.set_value(Clock::now()); });

  std::this_thread::sleep_for(20ms);
  const auto t0 = Clock::now();
  event.Schedule();

  auto future = ran.get_future();
  ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
  EXPECT_LT(future.get() - t0, 1s);

  thread.Stop();
}

/* While the first inject is pending, later ones need no wake-up. */
TEST(EventLoop, BurstOfInjectsWakesTheLoopAtMostOnce)
{
  AsioThread thread;
  EventLoop &loop = thread.GetEventLoop();
  thread.Start();
  loop.InjectCall([]{});
  std::this_thread::sleep_for(20ms);

  const unsigned wakeups_before = loop.GetWakeupCount();

  std::mutex mutex;
  std::condition_variable cond;
  bool burst_done = false;
  std::atomic<unsigned> count{0};

  /* the first one holds the loop until the burst is queued */
  std::vector<std::unique_ptr<InjectEvent>> events;
  events.emplace_back(std::make_unique<InjectEvent>(loop, [&]{
    std::unique_lock lock{mutex};
    cond.wait_for(lock, 10s, [&]{ return burst_done; });
    ++count;
  }));
  for (unsigned i = 1; i < 1000; ++i)
    events.emplace_back(std::make_unique<InjectEvent>(loop, [&]{ ++count; }));

  for (auto &e : events)
    e->Schedule();

  {
    const std::lock_guard lock{mutex};
    burst_done = true;
    cond.notify_all();
  }

  loop.InjectCall([]{});
  EXPECT_EQ(count, 1000u);
  /* the burst, plus at most one for the final call */
  EXPECT_LE(loop.GetWakeupCount() - wakeups_before, 2u);

  thread.Stop();
}

TEST(EventLoop, InjectCallRethrowsAndRunsDirectlyOnTheLoopThread)
{
  AsioThread thread;
  EventLoop &loop = thread.GetEventLoop();
  thread.Start();

  try {
    loop.InjectCall([]{ throw std::runtime_error("injected failure"); });
    FAIL() << "no exception";
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "injected failure");
  }

  std::vector<int> order;
  std::thread::id inner_thread;
  loop.InjectCall([&]{
    order.push_back(1);
    /* queued, it would wait for itself */
    loop.InjectCall([&]{
      order.push_back(2);
      inner_thread = std::this_thread::get_id();
    });
    order.push_back(3);
  });

  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_NE(inner_thread, std::this_thread::get_id());

  thread.Stop();

  /* nobody runs the loop any more: the call is direct */
  std::thread::id after;
  loop.InjectCall([&]{ after = std::this_thread::get_id(); });
  EXPECT_EQ(after, std::this_thread::get_id());
}

TEST(EventLoop, DeferredRunInTheSameIterationIdleOnePerIteration)
{
  EventLoop loop;
  Watchdog watchdog{loop};
  std::vector<std::string> order;

  IdleEvent idle1(loop, [&]{ order.push_back("idle1"); });
  IdleEvent idle2(loop, [&]{ order.push_back("idle2"); loop.Break(); });
  DeferEvent defer2(loop, [&]{ order.push_back("defer2"); });
  DeferEvent defer1(loop, [&]{
    order.push_back("defer1");
    /* a deferred event scheduled by one runs before any idle event */
    defer2.Schedule();
  });
  DeferEvent defer3(loop, [&]{ order.push_back("defer3"); });
  FineTimer timer(loop, [&]{ order.push_back("timer"); });

  IdleEvent first(loop, [&]{
    order.push_back("first");
    /* timers and deferred events run again before the next idle event */
    defer3.Schedule();
    timer.Schedule(0s);
  });

  DeferEvent start(loop, [&]{
    defer1.Schedule();
    first.Schedule();
    idle1.Schedule();
    idle2.Schedule();
  });
  start.Schedule();

  loop.Run();

  EXPECT_EQ(order, (std::vector<std::string>{
        "defer1", "defer2", "first", "timer", "defer3", "idle1", "idle2"}));
}

TEST(EventLoop, SocketEventReportsReadiness)
{
  EventLoop loop;
  Watchdog watchdog{loop};
  SocketPair pair;

  std::vector<unsigned> seen;
  SocketEvent event(loop, [&](unsigned flags){
    seen.push_back(flags);
    if (flags & SocketEvent::READ) {
      char buffer[16];
      (void)read(pair.fds[0], buffer, sizeof(buffer));
      loop.Break();
    } else {
      /* writable: watch for reading only, then send */
      event.Schedule(SocketEvent::READ);
      ASSERT_EQ(write(pair.fds[1], "x", 1), 1);
    }
  }, SocketDescriptor{pair.fds[0]});

  ASSERT_TRUE(event.Schedule(SocketEvent::WRITE));
  loop.Run();

  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], SocketEvent::WRITE);
  EXPECT_EQ(seen[1], SocketEvent::READ);

  /* an event without a socket cannot be watched */
  SocketEvent empty(loop, [](unsigned){});
  EXPECT_FALSE(empty.Schedule(SocketEvent::READ));
  EXPECT_EQ(empty.GetScheduledFlags(), 0u);

  /* a socket the system refuses to watch keeps its old flags */
  SocketEvent closed(loop, [](unsigned){}, SocketDescriptor{1000000});
  EXPECT_FALSE(closed.Schedule(SocketEvent::READ));
  EXPECT_EQ(closed.GetScheduledFlags(), 0u);
}

/* There is no limit of 64 sockets. */
TEST(EventLoop, ManySocketsCanBeWatched)
{
  EventLoop loop;
  std::vector<std::unique_ptr<SocketPair>> pairs;
  std::vector<std::unique_ptr<SocketEvent>> events;
  for (unsigned i = 0; i < 100; ++i) {
    pairs.emplace_back(std::make_unique<SocketPair>());
    events.emplace_back(std::make_unique<SocketEvent>(loop, [](unsigned){},
                                                      SocketDescriptor{pairs.back()->fds[0]}));
    EXPECT_TRUE(events.back()->Schedule(SocketEvent::READ)) << i;
  }
}

/* A socket destroyed by another socket's callback in the same iteration
   is not called any more. */
TEST(EventLoop, SocketEventDestroyedByAnotherCallbackIsNotCalled)
{
  EventLoop loop;
  Watchdog watchdog{loop};
  SocketPair a, b;
  ASSERT_EQ(write(a.fds[1], "x", 1), 1);
  ASSERT_EQ(write(b.fds[1], "x", 1), 1);

  struct State {
    unsigned calls = 0;
    std::unique_ptr<SocketEvent> first, second;

    void OnReady() {
      ++calls;
      /* whichever runs first destroys both (itself included) */
      first.reset();
      second.reset();
    }
  } state;

  /* the callback must not touch its own closure after the call */
  auto callback = [s = &state](unsigned){ s->OnReady(); };
  auto &first = state.first, &second = state.second;
  first = std::make_unique<SocketEvent>(loop, callback, SocketDescriptor{a.fds[0]});
  second = std::make_unique<SocketEvent>(loop, callback, SocketDescriptor{b.fds[0]});
  first->Schedule(SocketEvent::READ);
  second->Schedule(SocketEvent::READ);

  FineTimer stop(loop, [&]{ loop.Break(); });
  stop.Schedule(100ms);
  loop.Run();

  EXPECT_EQ(state.calls, 1u);
}

TEST(AsioThread, NoSocketCallbackAfterStop)
{
  SocketPair pair;
  /* always readable: its callback runs in every iteration */
  ASSERT_EQ(write(pair.fds[1], "x", 1), 1);

  std::atomic<unsigned> calls{0};
  auto thread = std::make_unique<AsioThread>();
  EventLoop &loop = thread->GetEventLoop();
  SocketEvent event(loop, [&](unsigned){ ++calls; },
                    SocketDescriptor{pair.fds[0]});

  thread->Start();
  loop.InjectCall([&]{ event.Schedule(SocketEvent::READ); });

  while (calls < 10)
    std::this_thread::yield();

  const auto t0 = Clock::now();
  thread->Stop();
  EXPECT_LT(Clock::now() - t0, 5s);

  const unsigned after_stop = calls;
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(calls, after_stop);

  /* the loop is no longer run: the event may be dropped from here */
  event.Cancel();
}

TEST(EventLoop, CachedNowIsReadOncePerIteration)
{
  EventLoop loop;
  Watchdog watchdog{loop};

  std::vector<Event::TimePoint> times;
  DeferEvent defer(loop, [&]{
    times.push_back(loop.CachedNow());
    std::this_thread::sleep_for(5ms);
    times.push_back(loop.CachedNow());
  });
  FineTimer timer(loop, [&]{
    times.push_back(loop.CachedNow());
    loop.Break();
  });

  DeferEvent start(loop, [&]{
    defer.Schedule();
    timer.Schedule(20ms);
  });
  start.Schedule();
  loop.Run();

  ASSERT_EQ(times.size(), 3u);
  EXPECT_EQ(times[0], times[1]);
  /* read again after the wait */
  EXPECT_GE(times[2] - times[0], 20ms);
}

TEST(AsioThread, InitialiseAndDeinitialise)
{
  InitialiseAsioThread();
  ASSERT_NE(asio_thread, nullptr);
  ASSERT_NE(global_cares_channel, nullptr);

  EventLoop &loop = asio_thread->GetEventLoop();
  EXPECT_EQ(&global_cares_channel->GetEventLoop(), &loop);

  std::thread::id io_thread;
  loop.InjectCall([&]{ io_thread = std::this_thread::get_id(); });
  EXPECT_NE(io_thread, std::thread::id{});
  EXPECT_NE(io_thread, std::this_thread::get_id());

  DeinitialiseAsioThread();
  EXPECT_EQ(asio_thread, nullptr);
  EXPECT_EQ(global_cares_channel, nullptr);

  /* a second call does nothing */
  DeinitialiseAsioThread();
}
