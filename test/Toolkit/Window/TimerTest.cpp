#include "WindowTestUtil.hpp"
#include "Toolkit/Window/EventLoop.hpp"
#include "Toolkit/Window/Notify.hpp"
#include "Toolkit/Window/RateLimiter.hpp"
#include "Toolkit/Window/Timer.hpp"
#include "Foundation/OS/Thread/Thread.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

class TimerTest : public ::testing::Test {
protected:
  FakeClock clock;
  std::optional<EventQueue> queue{std::in_place, clock.Function()};
  std::optional<UI::EventLoop> loop{std::in_place, *queue};

  void Advance(UI::Duration d) {
    clock.now += d;
    queue->FlushClockCaches();
  }

  unsigned DispatchPending() {
    unsigned n = 0;
    SDL_Event event;
    while (queue->Poll(event)) {
      loop->Dispatch(event);
      ++n;
    }
    return n;
  }

  /** Another run of the user interface, on the same SDL. */
  void RestartQueue() {
    loop.reset();
    queue.reset();
    queue.emplace(clock.Function());
    loop.emplace(*queue);
  }
};

/** Runs a function on a thread of its own. */
class FunctionThread final : public Thread {
  std::function<void()> f;

public:
  explicit FunctionThread(std::function<void()> _f)
    :Thread("test"), f(std::move(_f)) {}

  ~FunctionThread() noexcept override {
    Join();
  }

protected:
  void Run() noexcept override {
    f();
  }
};

class CountingLimiter final : public RateLimiter {
public:
  std::vector<UI::TimePoint> runs;
  const FakeClock &clock;

  CountingLimiter(const FakeClock &_clock, UI::Duration period,
                  UI::Duration delay)
    :RateLimiter(period, delay), clock(_clock) {}

protected:
  void Run() override {
    runs.push_back(clock.now);
  }
};

} // namespace

TEST_F(TimerTest, ScheduleAgainMovesTheOneRecord)
{
  unsigned calls = 0;
  UI::Timer timer([&]{ ++calls; });

  timer.Schedule(100ms);
  timer.Schedule(200ms);
  EXPECT_TRUE(timer.IsPending());

  Advance(150ms);
  EXPECT_EQ(DispatchPending(), 0u);
  Advance(50ms);
  EXPECT_EQ(DispatchPending(), 1u);
  EXPECT_EQ(calls, 1u);
  EXPECT_FALSE(timer.IsPending());

  Advance(1s);
  EXPECT_EQ(DispatchPending(), 0u) << "no second record";
}

TEST_F(TimerTest, SchedulePreserveKeepsTheEarlierTime)
{
  unsigned calls = 0;
  UI::Timer timer([&]{ ++calls; });

  timer.SchedulePreserve(100ms);
  Advance(50ms);
  timer.SchedulePreserve(100ms);

  Advance(50ms);
  EXPECT_EQ(DispatchPending(), 1u);
  EXPECT_EQ(calls, 1u);
  Advance(1s);
  EXPECT_EQ(DispatchPending(), 0u);
}

TEST_F(TimerTest, CancelledTimerDoesNotFire)
{
  unsigned calls = 0;
  UI::Timer timer([&]{ ++calls; });
  timer.Schedule(10ms);
  timer.Cancel();
  EXPECT_FALSE(timer.IsPending());

  {
    UI::Timer gone([&]{ ++calls; });
    gone.Schedule(10ms);
  }  // destroyed while pending

  Advance(1s);
  EXPECT_EQ(DispatchPending(), 0u);
  EXPECT_EQ(calls, 0u);
}

TEST_F(TimerTest, EmptyCallbackIsAnError)
{
  UI::Timer timer(nullptr);
  timer.Schedule(0ms);
  SDL_Event event;
  ASSERT_TRUE(queue->Poll(event));
  EXPECT_THROW(loop->Dispatch(event), std::bad_function_call);
  EXPECT_FALSE(timer.IsPending());
}

TEST_F(TimerTest, PeriodicTimerRepeatsUntilCancelled)
{
  std::vector<UI::TimePoint> ticks;
  std::unique_ptr<UI::PeriodicTimer> timer;
  timer = std::make_unique<UI::PeriodicTimer>([&]{
    ticks.push_back(clock.now);
    if (ticks.size() == 3)
      timer->Cancel();
  });

  const UI::TimePoint start = clock.now;
  timer->Schedule(100ms);
  EXPECT_TRUE(timer->IsActive());

  for (unsigned i = 0; i < 6; ++i) {
    Advance(100ms);
    DispatchPending();
  }

  EXPECT_EQ(ticks, (std::vector<UI::TimePoint>{
        start + 100ms, start + 200ms, start + 300ms}));
  EXPECT_FALSE(timer->IsActive());
}

TEST_F(TimerTest, PeriodicTimerMayRescheduleItself)
{
  unsigned calls = 0;
  UI::PeriodicTimer *self = nullptr;
  UI::PeriodicTimer timer([&]{
    ++calls;
    self->Schedule(500ms);  // its own choice wins over the interval
  });
  self = &timer;
  timer.Schedule(100ms);

  Advance(100ms);
  EXPECT_EQ(DispatchPending(), 1u);
  Advance(100ms);
  EXPECT_EQ(DispatchPending(), 0u);
  Advance(400ms);
  EXPECT_EQ(DispatchPending(), 1u);
  EXPECT_EQ(calls, 2u);
}

TEST_F(TimerTest, PeriodicTimerDestroyedByItsCallback)
{
  unsigned calls = 0;
  std::unique_ptr<UI::PeriodicTimer> timer;
  timer = std::make_unique<UI::PeriodicTimer>([&]{
    ++calls;
    timer.reset();  // nothing of it may be touched afterwards (ASan)
  });
  timer->Schedule(10ms);

  Advance(10ms);
  EXPECT_EQ(DispatchPending(), 1u);
  EXPECT_EQ(timer, nullptr);
  Advance(1s);
  EXPECT_EQ(DispatchPending(), 0u);
  EXPECT_EQ(calls, 1u);
}

TEST_F(TimerTest, PeriodicTimerOutlivesAThrowingCallback)
{
  auto timer = std::make_unique<UI::PeriodicTimer>([]{
    throw std::runtime_error("callback failed");
  });
  timer->Schedule(10ms);

  Advance(10ms);
  SDL_Event event;
  ASSERT_TRUE(queue->Poll(event));
  EXPECT_THROW(loop->Dispatch(event), std::runtime_error);

  /* must not write to the flag of the finished callback (ASan) */
  timer.reset();
}

TEST_F(TimerTest, NotificationsFromAWorkerCoalesce)
{
  unsigned calls = 0;
  UI::Notify notify([&]{ ++calls; });

  {
    FunctionThread worker([&]{
      for (unsigned i = 0; i < 10; ++i)
        notify.SendNotification();
    });
    worker.Start();
    worker.Join();
  }

  EXPECT_EQ(DispatchPending(), 1u);
  EXPECT_EQ(calls, 1u);

  /* the next request posts again */
  notify.SendNotification();
  EXPECT_EQ(DispatchPending(), 1u);
  EXPECT_EQ(calls, 2u);
}

TEST_F(TimerTest, ClearedNotificationIsNotRun)
{
  unsigned calls = 0;
  UI::Notify notify([&]{ ++calls; });

  notify.SendNotification();
  notify.ClearNotification();
  EXPECT_EQ(DispatchPending(), 0u);
  EXPECT_EQ(calls, 0u);

  notify.SendNotification();
  EXPECT_EQ(DispatchPending(), 1u);
  EXPECT_EQ(calls, 1u);

  /* a notification destroyed with a request queued leaves nothing */
  auto gone = std::make_unique<UI::Notify>([&]{ ++calls; });
  gone->SendNotification();
  gone.reset();
  EXPECT_EQ(DispatchPending(), 0u);
  EXPECT_EQ(calls, 1u);
}

TEST(Notify, SendBeforeTheQueueExistsDoesNotBlockLaterSends)
{
  unsigned calls = 0;
  UI::Notify notify([&]{ ++calls; });

  ASSERT_EQ(EventQueue::GetInstance(), nullptr);
  notify.SendNotification();  // start-up: nothing can deliver it

  EventQueue queue;
  UI::EventLoop loop(queue);
  notify.SendNotification();

  SDL_Event event;
  ASSERT_TRUE(queue.Poll(event));
  loop.Dispatch(event);
  EXPECT_EQ(calls, 1u);
}

TEST(Notify, SendFromAWorkerWhileNoQueueExists)
{
  unsigned calls = 0;
  UI::Notify notify([&]{ ++calls; });

  {
    FunctionThread worker([&]{ notify.SendNotification(); });
    worker.Start();
    worker.Join();
  }

  EventQueue queue;
  UI::EventLoop loop(queue);
  {
    FunctionThread worker([&]{ notify.SendNotification(); });
    worker.Start();
    worker.Join();
  }

  SDL_Event event;
  ASSERT_TRUE(queue.Poll(event));
  loop.Dispatch(event);
  EXPECT_EQ(calls, 1u);
}

TEST_F(TimerTest, RestartDropsQueuedNotificationsAndTimers)
{
  /* SDL stays up across the restart, as it does under the display */
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);

  unsigned notified = 0, fired = 0;
  UI::Notify notify([&]{ ++notified; });
  UI::Timer timer([&]{ ++fired; });
  notify.SendNotification();
  timer.Schedule(10ms);

  RestartQueue();
  EXPECT_FALSE(timer.IsPending());
  Advance(1s);
  EXPECT_EQ(DispatchPending(), 0u) << "nothing of the last run";

  notify.SendNotification();
  timer.SchedulePreserve(10ms);
  Advance(10ms);
  EXPECT_EQ(DispatchPending(), 2u);
  EXPECT_EQ(notified, 1u);
  EXPECT_EQ(fired, 1u);

  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(TimerTest, DelayedNotifyRunsOnceAfterTheFirstRequest)
{
  unsigned calls = 0;
  UI::DelayedNotify notify(250ms, [&]{ ++calls; });

  notify.SendNotification();
  EXPECT_EQ(DispatchPending(), 1u);  // the request; the timer starts
  Advance(100ms);
  notify.SendNotification();
  notify.SendNotification();
  EXPECT_EQ(DispatchPending(), 1u);  // does not move the due time

  Advance(149ms);
  EXPECT_EQ(DispatchPending(), 0u);
  Advance(1ms);
  EXPECT_EQ(DispatchPending(), 1u);
  EXPECT_EQ(calls, 1u);

  /* withdrawn after the timer started */
  notify.SendNotification();
  EXPECT_EQ(DispatchPending(), 1u);
  notify.ClearNotification();
  Advance(1s);
  EXPECT_EQ(DispatchPending(), 0u);
  EXPECT_EQ(calls, 1u);
}

TEST_F(TimerTest, RateLimiterSpacing)
{
  CountingLimiter limiter(clock, 1s, 100ms);

  /* never run: the delay only */
  const UI::TimePoint start = clock.now;
  limiter.Trigger();
  Advance(99ms);
  EXPECT_EQ(DispatchPending(), 0u);
  Advance(1ms);
  EXPECT_EQ(DispatchPending(), 1u);
  ASSERT_EQ(limiter.runs.size(), 1u);
  EXPECT_EQ(limiter.runs[0], start + 100ms);

  /* 0.3 s after the last run: 1 s after it */
  Advance(300ms);
  limiter.Trigger();
  Advance(200ms);
  limiter.Trigger();  // a run is planned: nothing changes
  Advance(499ms);
  EXPECT_EQ(DispatchPending(), 0u);
  Advance(1ms);
  EXPECT_EQ(DispatchPending(), 1u);
  ASSERT_EQ(limiter.runs.size(), 2u);
  EXPECT_EQ(limiter.runs[1], limiter.runs[0] + 1s);

  /* 2 s after the last run: the delay only */
  Advance(2s);
  limiter.Trigger();
  Advance(99ms);
  EXPECT_EQ(DispatchPending(), 0u);
  Advance(1ms);
  EXPECT_EQ(DispatchPending(), 1u);
  ASSERT_EQ(limiter.runs.size(), 3u);
  EXPECT_EQ(limiter.runs[2], limiter.runs[1] + 2s + 100ms);
}

/* New data alone (a fix, its calculation, the InfoBoxes) ask for many
   repaints of the whole screen a second: they are gathered, and painted
   a period after the last paint at the most often. */
TEST_F(TimerTest, RepaintsForNewDataAreGathered)
{
  CallLog log;
  TestTopWindow top(log);
  EXPECT_FALSE(top.IsPacedWhenIdle()) << "only where the owner asks";
  top.Invalidate();
  top.RefreshIfInvalidated();
  const unsigned first = top.top_paints;
  const auto gather = UI::TopWindow::PACED_GATHER;
  const auto period = UI::TopWindow::PACED_PERIOD;
  ASSERT_LT(gather * 2, period);

  /* right after a paint: held back until the period is over, and
     whatever comes meanwhile joins it */
  top.Invalidate();
  top.RefreshPaced();
  EXPECT_EQ(top.top_paints, first);
  Advance(gather);
  DispatchPending();
  top.Invalidate();
  top.RefreshPaced();
  EXPECT_EQ(top.top_paints, first);
  Advance(period - gather - 1ms);
  DispatchPending();
  EXPECT_EQ(top.top_paints, first);
  EXPECT_TRUE(top.IsInvalidated());
  Advance(1ms);
  DispatchPending();
  EXPECT_EQ(top.top_paints, first + 1);
  EXPECT_FALSE(top.IsInvalidated());

  /* after a quiet while: only the gathering time */
  Advance(5s);
  top.Invalidate();
  top.RefreshPaced();
  EXPECT_EQ(top.top_paints, first + 1);
  Advance(gather);
  DispatchPending();
  EXPECT_EQ(top.top_paints, first + 2);

  /* nothing invalidated: nothing painted, nothing waits */
  Advance(5s);
  top.RefreshPaced();
  Advance(period);
  EXPECT_EQ(DispatchPending(), 0u);
  EXPECT_EQ(top.top_paints, first + 2);
}
