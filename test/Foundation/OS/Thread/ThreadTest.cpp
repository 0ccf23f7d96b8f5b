#include "Foundation/OS/Thread/StandbyThread.hpp"
#include "support/LogWatch.hpp"
#include "Foundation/OS/Thread/StoppableThread.hpp"
#include "Foundation/OS/Thread/Thread.hpp"
#include "Foundation/OS/Thread/WorkerThread.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

/** Runs a function as its body. */
class FunctionThread final : public Thread {
  std::function<void()> body;

public:
  FunctionThread(const char *name, std::function<void()> _body)
    :Thread(name), body(std::move(_body)) {}

  ~FunctionThread() noexcept override {
    Join();
  }

protected:
  void Run() noexcept override {
    body();
  }
};

/** A one-shot gate between threads. */
class Gate {
  std::mutex mutex;
  std::condition_variable cond;
  bool open = false;

public:
  void Open() {
    const std::lock_guard lock{mutex};
    open = true;
    cond.notify_all();
  }

  /** False when the gate stayed closed for @p timeout. */
  bool Wait(Clock::duration timeout = 10s) {
    std::unique_lock lock{mutex};
    return cond.wait_for(lock, timeout, [this]{ return open; });
  }
};

template<typename P>
bool
WaitUntil(P predicate, Clock::duration timeout = 10s)
{
  const auto end = Clock::now() + timeout;
  while (!predicate()) {
    if (Clock::now() > end)
      return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

} // namespace

TEST(Thread, JoinOfThreadNeverStartedReturnsAtOnce)
{
  FunctionThread thread{"never", []{}};
  EXPECT_FALSE(thread.IsDefined());

  const auto t0 = Clock::now();
  thread.Join();
  EXPECT_FALSE(thread.TryJoin(1000ms));
  EXPECT_LT(Clock::now() - t0, 500ms);
}

TEST(Thread, NameIsCutToTheSystemLimit)
{
  std::string seen;
  FunctionThread thread{"SpectateFilePort", [&]{
    char name[64] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    seen = name;
  }};
  thread.Start();
  thread.Join();

  EXPECT_EQ(seen, "SpectateFilePor");
  EXPECT_FALSE(thread.IsDefined());
}

TEST(Thread, TryJoinReportsWhetherTheThreadEnded)
{
  Gate gate;
  FunctionThread thread{"tryjoin", [&]{ gate.Wait(); }};
  thread.Start();

  EXPECT_FALSE(thread.TryJoin(20ms));
  EXPECT_TRUE(thread.IsDefined());

  gate.Open();
  EXPECT_TRUE(thread.TryJoin(10000ms));
  EXPECT_FALSE(thread.IsDefined());

  /* it may be started again */
  thread.Start();
  thread.Join();
}

/* A thread that outlives the log interval is waited for, never left
   running under its owner, and named in the log. */
TEST(Thread, JoinKeepsWaitingPastTheLogInterval)
{
  std::atomic<bool> ended{false};
  FunctionThread thread{"slow", [&]{
    std::this_thread::sleep_for(300ms);
    ended = true;
  }};

  const TestUtil::LogWatch capture;
  const auto t0 = Clock::now();
  thread.Start();
  thread.Join(50ms);
  const auto elapsed = Clock::now() - t0;

  const std::string log = capture.Text();

  EXPECT_TRUE(ended);
  EXPECT_GE(elapsed, 300ms);
  EXPECT_FALSE(thread.IsDefined());
  EXPECT_NE(log.find("Thread 'slow' has not ended after 50 ms; still waiting"),
            std::string::npos) << log;
}

/* The same with the real ten seconds: the only slow test of this group. */
TEST(Thread, JoinWaitsForAThreadThatRunsLongerThanTenSeconds)
{
  std::atomic<bool> ended{false};
  FunctionThread thread{"tensec", [&]{
    std::this_thread::sleep_for(10s + 300ms);
    ended = true;
  }};

  const TestUtil::LogWatch capture;
  thread.Start();
  thread.Join();
  const std::string log = capture.Text();

  EXPECT_TRUE(ended);
  EXPECT_NE(log.find("Thread 'tensec' has not ended after 10000 ms; still waiting"),
            std::string::npos) << log;
}

TEST(Thread, SetIdlePriority)
{
  int policy = -1;
  FunctionThread thread{"idle", [&]{
    SetIdlePriority();
    policy = sched_getscheduler(0);
  }};
  thread.Start();
  thread.Join();

  EXPECT_EQ(policy, SCHED_IDLE);
}

namespace {

class TestWorker final : public WorkerThread {
public:
  std::mutex ticks_mutex;
  std::vector<std::pair<Clock::time_point, Clock::time_point>> ticks;

  std::function<void(unsigned n)> on_tick;
  Clock::duration tick_duration{};

  TestWorker(Clock::duration period, Clock::duration idle,
             Clock::duration delay)
    :WorkerThread("worker", period, idle, delay) {}

  ~TestWorker() noexcept override {
    BeginStop();
    Join();
  }

  std::size_t CountTicks() {
    const std::lock_guard lock{ticks_mutex};
    return ticks.size();
  }

protected:
  void Tick() noexcept override {
    const auto start = Clock::now();
    std::size_t n;
    {
      const std::lock_guard lock{ticks_mutex};
      n = ticks.size();
    }

    if (on_tick)
      on_tick(n);
    if (tick_duration > Clock::duration::zero())
      std::this_thread::sleep_for(tick_duration);

    const std::lock_guard lock{ticks_mutex};
    ticks.emplace_back(start, Clock::now());
  }
};

} // namespace

TEST(WorkerThread, TriggersWithinTheDelayCollapseIntoOneTick)
{
  TestWorker worker{0ms, 0ms, 200ms};
  worker.Start();

  for (unsigned i = 0; i < 10; ++i)
    worker.Trigger();

  ASSERT_TRUE(WaitUntil([&]{ return worker.CountTicks() >= 1; }));

  worker.BeginStop();
  worker.Join();
  EXPECT_EQ(worker.CountTicks(), 1u);
}

TEST(WorkerThread, PeriodAndIdleSpaceTheTicks)
{
  /* period 450 ms, idle 100 ms: after a 100 ms tick the period rules
     (a pause of about 350 ms), after a 400 ms tick the idle 100 ms */
  for (const Clock::duration tick : {100ms, 400ms}) {
    TestWorker worker{450ms, 100ms, 0ms};
    worker.tick_duration = tick;
    /* a trigger during each tick keeps the worker busy */
    worker.on_tick = [&worker](unsigned){ worker.Trigger(); };
    worker.Start();
    worker.Trigger();

    ASSERT_TRUE(WaitUntil([&]{ return worker.CountTicks() >= 3; }, 20s));
    worker.BeginStop();
    worker.Join();

    /* pauses are waited in whole milliseconds, rounded down, and a
       loaded machine can delay the tick's record after the worker read
       its clock */
    constexpr auto tolerance = 25ms;

    const std::lock_guard lock{worker.ticks_mutex};
    for (std::size_t i = 1; i < worker.ticks.size(); ++i) {
      const auto &previous = worker.ticks[i - 1];
      const auto start = worker.ticks[i].first;
      EXPECT_GE(start - previous.first, 450ms - tolerance) << "tick " << i;
      EXPECT_GE(start - previous.second, 100ms - tolerance) << "tick " << i;
    }
  }
}

TEST(WorkerThread, BeginStopDuringThePauseEndsWithoutAnotherTick)
{
  TestWorker worker{0ms, 5s, 0ms};
  Gate first_tick_done;
  worker.on_tick = [&](unsigned n){
    if (n == 0) {
      /* pending again: only the stop can prevent the next tick */
      worker.Trigger();
      first_tick_done.Open();
    }
  };

  worker.Start();
  worker.Trigger();
  ASSERT_TRUE(first_tick_done.Wait());

  const auto t0 = Clock::now();
  worker.BeginStop();
  worker.Join();

  EXPECT_LT(Clock::now() - t0, 4s);
  EXPECT_EQ(worker.CountTicks(), 1u);
}

TEST(WorkerThread, SuspendHoldsTicksUntilResume)
{
  TestWorker worker{0ms, 0ms, 0ms};
  worker.Start(true);

  /* started suspended: Suspend() returns once it is parked */
  worker.Suspend();
  worker.Trigger();
  worker.Trigger();
  EXPECT_EQ(worker.CountTicks(), 0u);

  worker.Resume();
  ASSERT_TRUE(WaitUntil([&]{ return worker.CountTicks() == 1; }));

  worker.Suspend();
  const std::size_t before = worker.CountTicks();
  worker.Trigger();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(worker.CountTicks(), before);

  worker.Resume();
  ASSERT_TRUE(WaitUntil([&]{ return worker.CountTicks() == before + 1; }));
}

namespace {

class TestStandby final : public StandbyThread {
public:
  Gate *hold = nullptr;
  std::atomic<unsigned> ticks{0};
  Gate first_started;

  TestStandby() :StandbyThread("standby") {}

  ~TestStandby() noexcept override {
    Stop();
  }

  void Request() {
    const std::lock_guard lock{mutex};
    Trigger();
  }

  void Finish() {
    std::unique_lock lock{mutex};
    WaitDone(lock);
  }

  using StandbyThread::Stop;

protected:
  void Tick(std::unique_lock<std::mutex> &lock) noexcept override {
    const unsigned n = ticks++;
    if (n == 0) {
      first_started.Open();
      if (hold != nullptr) {
        lock.unlock();
        hold->Wait();
        lock.lock();
      }
    }
  }
};

} // namespace

TEST(StandbyThread, TriggerWhileBusyRunsOnceMore)
{
  Gate hold;
  TestStandby standby;
  standby.hold = &hold;

  standby.Request();
  ASSERT_TRUE(standby.first_started.Wait());

  /* both collapse into one more step */
  standby.Request();
  standby.Request();
  hold.Open();

  standby.Finish();
  EXPECT_EQ(standby.ticks, 2u);

  standby.Stop();
  EXPECT_EQ(standby.ticks, 2u);

  /* a request after the stop starts a new thread */
  standby.Request();
  standby.Finish();
  EXPECT_EQ(standby.ticks, 3u);
}

namespace {

class TestStoppable final : public StoppableThread {
public:
  std::atomic<unsigned> runs{0};

  TestStoppable() :StoppableThread("stoppable") {}

protected:
  void Run() noexcept override {
    /* waits for its "I/O" and the stop together */
    WaitForStop(std::chrono::milliseconds{-1});
    ++runs;
  }
};

} // namespace

TEST(StoppableThread, StopWakesTheBodyAndStartResets)
{
  TestStoppable thread;

  for (unsigned i = 1; i <= 2; ++i) {
    thread.Start();
    EXPECT_FALSE(thread.IsStopped());

    const auto t0 = Clock::now();
    thread.Stop();
    EXPECT_LT(Clock::now() - t0, 5s);
    EXPECT_EQ(thread.runs, i);
    EXPECT_TRUE(thread.IsStopped());
  }
}
