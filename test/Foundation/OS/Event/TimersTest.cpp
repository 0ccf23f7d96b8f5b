#include "Foundation/OS/Event/ClockStamp.hpp"
#include "Foundation/OS/Event/CoarseTimer.hpp"
#include "Foundation/OS/Event/FineTimer.hpp"
#include "Foundation/OS/Event/Loop.hpp"
#include "Foundation/OS/Event/TimerList.hpp"
#include "Foundation/OS/Event/TimerWheel.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

/* A point of the steady clock given in milliseconds since its epoch. */
constexpr Event::TimePoint
At(std::chrono::milliseconds ms) noexcept
{
  return Event::TimePoint{ms};
}

/** A coarse timer on a wheel driven with fake times. */
struct WheelTimer {
  CoarseTimer timer;
  unsigned fired = 0;

  explicit WheelTimer(EventLoop &loop)
    :timer(loop, [this]{ ++fired; }) {}

  void Insert(TimerWheel &wheel, Event::TimePoint now,
              Event::Duration d) {
    timer.SetDue(now + d);
    wheel.Insert(timer, now);
  }
};

} // namespace

TEST(TimerWheel, FiresInTheFirstRunAfterTheEndOfItsSecond)
{
  EventLoop loop;
  TimerWheel wheel;
  WheelTimer t{loop};

  /* 300 ms at 10.2 s: due 10.5 s, fired once 11.0 s is reached */
  t.Insert(wheel, At(10200ms), 300ms);
  EXPECT_EQ(wheel.Run(At(10200ms)), 800ms);
  EXPECT_EQ(t.fired, 0u);
  wheel.Run(At(10600ms));
  wheel.Run(At(10999ms));
  EXPECT_EQ(t.fired, 0u);
  EXPECT_EQ(wheel.Run(At(11000ms)), Event::NO_TIMEOUT);
  EXPECT_EQ(t.fired, 1u);
  EXPECT_FALSE(t.timer.IsPending());
}

TEST(TimerWheel, DueTimerFiresInTheNextRun)
{
  EventLoop loop;
  TimerWheel wheel;
  WheelTimer t{loop};

  wheel.Run(At(5000ms));
  t.Insert(wheel, At(5300ms), 0ms);
  wheel.Run(At(5300ms));
  EXPECT_EQ(t.fired, 1u);
}

TEST(TimerWheel, TimerOfALaterCycleWaitsForItsRealSecond)
{
  EventLoop loop;
  TimerWheel wheel;
  WheelTimer t{loop};

  wheel.Run(At(1000ms));
  t.Insert(wheel, At(1000ms), 130s);

  /* its bucket (131 s mod 120 = 11) passes at 12 s: too early */
  for (auto now = 2000ms; now <= 131000ms; now += 1000ms)
    wheel.Run(At(now));
  EXPECT_EQ(t.fired, 0u);
  EXPECT_TRUE(t.timer.IsPending());

  wheel.Run(At(132000ms));
  EXPECT_EQ(t.fired, 1u);
}

TEST(TimerWheel, JumpOverAWholeCycleProcessesAllBuckets)
{
  EventLoop loop;
  TimerWheel wheel;
  std::vector<std::unique_ptr<WheelTimer>> timers;

  wheel.Run(At(1000ms));
  for (unsigned i = 1; i <= 110; i += 7) {
    timers.emplace_back(std::make_unique<WheelTimer>(loop));
    timers.back()->Insert(wheel, At(1000ms), std::chrono::seconds{i});
  }

  /* after a long sleep (more than 119 s) one run fires them all */
  EXPECT_EQ(wheel.Run(At(1000ms + 119500ms)), Event::NO_TIMEOUT);
  for (const auto &t : timers)
    EXPECT_EQ(t->fired, 1u);
}

TEST(TimerWheel, ClockGoingBackKeepsLaterTimers)
{
  EventLoop loop;
  TimerWheel wheel;
  WheelTimer early{loop}, late{loop};

  wheel.Run(At(50000ms));
  early.Insert(wheel, At(50000ms), 2s);
  late.Insert(wheel, At(50000ms), 60s);

  /* all buckets are processed, but only what is due fires */
  wheel.Run(At(53000ms));
  wheel.Run(At(40000ms));
  EXPECT_EQ(early.fired, 1u);
  EXPECT_EQ(late.fired, 0u);
  EXPECT_TRUE(late.timer.IsPending());
}

TEST(TimerWheel, SleepTimeIsTheEndOfTheNextBucketSecond)
{
  EventLoop loop;
  TimerWheel wheel;
  WheelTimer t{loop};

  EXPECT_EQ(wheel.Run(At(7250ms)), Event::NO_TIMEOUT);
  t.Insert(wheel, At(7250ms), 3s);
  /* due 10.25 s, bucket 10: wake at 11 s */
  EXPECT_EQ(wheel.Run(At(7250ms)), 3750ms);

  t.timer.Cancel();
  EXPECT_EQ(wheel.Run(At(7300ms)), Event::NO_TIMEOUT);
}

TEST(TimerList, EqualDueTimesFireInSchedulingOrder)
{
  EventLoop loop;
  TimerList list;
  std::string order;

  FineTimer a(loop, [&]{ order += 'a'; });
  FineTimer b(loop, [&]{ order += 'b'; });
  FineTimer c(loop, [&]{ order += 'c'; });
  FineTimer d(loop, [&]{ order += 'd'; });

  c.SetDue(At(2000ms));
  b.SetDue(At(1000ms));
  a.SetDue(At(1000ms));
  d.SetDue(At(1000ms));
  list.Insert(c);
  list.Insert(b);
  list.Insert(a);
  list.Insert(d);

  EXPECT_EQ(list.Run(At(500ms)), 500ms);
  EXPECT_EQ(order, "");
  EXPECT_EQ(list.Run(At(1000ms)), 1000ms);
  EXPECT_EQ(order, "bad");
  EXPECT_EQ(list.Run(At(2500ms)), Event::NO_TIMEOUT);
  EXPECT_EQ(order, "badc");
}

TEST(Timers, ScheduleEarlierKeepsAnEarlierDueTime)
{
  EventLoop loop;
  const auto now = loop.CachedNow();

  CoarseTimer coarse(loop, []{});
  FineTimer fine(loop, []{});

  coarse.Schedule(5s);
  fine.Schedule(5s);

  coarse.ScheduleEarlier(10s);
  fine.ScheduleEarlier(10s);
  EXPECT_EQ(coarse.GetDue(), now + 5s);
  EXPECT_EQ(fine.GetDue(), now + 5s);

  coarse.ScheduleEarlier(2s);
  fine.ScheduleEarlier(2s);
  EXPECT_EQ(coarse.GetDue(), now + 2s);
  EXPECT_EQ(fine.GetDue(), now + 2s);

  /* not pending: any time is taken */
  coarse.Cancel();
  fine.Cancel();
  coarse.ScheduleEarlier(10s);
  fine.ScheduleEarlier(10s);
  EXPECT_EQ(coarse.GetDue(), now + 10s);
  EXPECT_EQ(fine.GetDue(), now + 10s);

  /* Schedule replaces a pending due time in both directions */
  coarse.Schedule(20s);
  EXPECT_EQ(coarse.GetDue(), now + 20s);
}

/* The wheel and the timer list inside a running loop. */
TEST(Timers, RunInTheLoop)
{
  EventLoop loop;
  std::vector<std::string> order;

  FineTimer watchdog(loop, [&]{
    ADD_FAILURE() << "watchdog";
    loop.Break();
  });
  watchdog.Schedule(10s);

  CoarseTimer coarse_now(loop, [&]{ order.push_back("coarse 0"); });
  CoarseTimer coarse_later(loop, [&]{
    order.push_back("coarse 100ms");
    loop.Break();
  });
  FineTimer fine(loop, [&]{
    order.push_back("fine 50ms");
    /* a callback may reschedule any timer */
    coarse_later.Schedule(100ms);
  });

  DeferEvent start(loop, [&]{
    coarse_now.Schedule(0s);
    fine.Schedule(50ms);
  });
  start.Schedule();

  const auto t0 = Event::Clock::now();
  loop.Run();
  const auto elapsed = Event::Clock::now() - t0;

  EXPECT_EQ(order, (std::vector<std::string>{
        "coarse 0", "fine 50ms", "coarse 100ms"}));
  /* never early */
  EXPECT_GE(elapsed, 150ms);
}

TEST(ClockStamp, UnsetStamp)
{
  ClockStamp stamp;
  EXPECT_FALSE(stamp.IsDefined());
  EXPECT_EQ(stamp.Elapsed(), Event::Duration{-1});
  EXPECT_FALSE(stamp.HasElapsedTime());
  EXPECT_EQ(stamp.GetRemaining(), Event::Duration{1});

  /* answers true at once, and is set from then on */
  EXPECT_TRUE(stamp.CheckUpdate(1h));
  EXPECT_TRUE(stamp.IsDefined());
  EXPECT_FALSE(stamp.CheckUpdate(1h));
  EXPECT_TRUE(stamp.CheckUpdate(0ms));
}

TEST(ClockStamp, PastEventAndDeadline)
{
  ClockStamp past;
  past.Update();
  std::this_thread::sleep_for(2ms);
  EXPECT_GE(past.Elapsed(), 2ms);
  EXPECT_TRUE(past.HasElapsedTime());
  EXPECT_EQ(past.GetRemaining(), Event::Duration::zero());

  ClockStamp deadline;
  deadline.UpdateWithOffset(1h);
  EXPECT_FALSE(deadline.HasElapsedTime());
  EXPECT_LT(deadline.Elapsed(), Event::Duration::zero());
  EXPECT_GT(deadline.GetRemaining(), 59min);
  EXPECT_LE(deadline.GetRemaining(), 1h);

  deadline.Reset();
  EXPECT_FALSE(deadline.IsDefined());
}
