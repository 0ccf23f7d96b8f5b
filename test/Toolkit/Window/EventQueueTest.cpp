#include "WindowTestUtil.hpp"
#include "Toolkit/Window/EventLoop.hpp"
#include "Toolkit/Window/Timer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <thread>
#include <utility>

using namespace std::chrono_literals;

namespace {

/** An event queue on a hand-moved clock, with a loop over it. */
class EventQueueTest : public ::testing::Test {
protected:
  FakeClock clock;
  EventQueue queue{clock.Function()};
  UI::EventLoop loop{queue};

  void Advance(UI::Duration d) {
    clock.now += d;
    queue.FlushClockCaches();
  }

  /** Dispatches what is there without waiting; returns how much. */
  unsigned DispatchPending() {
    unsigned n = 0;
    SDL_Event event;
    while (queue.Poll(event)) {
      loop.Dispatch(event);
      ++n;
    }
    return n;
  }
};

/* user events that note their argument */
std::vector<std::pair<int, void *>> delivered;

void
CallbackOne(void *ctx)
{
  delivered.emplace_back(1, ctx);
}

void
CallbackTwo(void *ctx)
{
  delivered.emplace_back(2, ctx);
}

} // namespace

TEST_F(EventQueueTest, EqualDelaysFireInOrderInSeparateDispatches)
{
  CallLog log;
  UI::Timer a([&]{ log.push_back("a"); });
  UI::Timer b([&]{ log.push_back("b"); });
  UI::Timer c([&]{ log.push_back("c"); });

  /* scheduled while one event is handled: one time base for all, even
     when the clock moves meanwhile */
  c.Schedule(20ms);
  a.Schedule(10ms);
  clock.now += 3ms;
  b.Schedule(10ms);

  Advance(6ms);
  EXPECT_EQ(DispatchPending(), 0u);

  Advance(1ms);
  SDL_Event event;
  ASSERT_TRUE(queue.Poll(event));
  loop.Dispatch(event);
  EXPECT_EQ(log, (CallLog{"a"}));
  ASSERT_TRUE(queue.Poll(event));
  loop.Dispatch(event);
  EXPECT_EQ(log, (CallLog{"a", "b"}));
  EXPECT_FALSE(queue.Poll(event));

  Advance(10ms);
  EXPECT_EQ(DispatchPending(), 1u);
  EXPECT_EQ(log, (CallLog{"a", "b", "c"}));
}

TEST_F(EventQueueTest, TimeBaseIsTheFetchOfTheEvent)
{
  CallLog log;
  UI::Timer later([&]{ log.push_back("later"); });
  UI::Timer first([&]{
    log.push_back("first");
    /* the clock has moved on while handling, the time base has not */
    clock.now += 5ms;
    later.Schedule(10ms);
  });

  first.Schedule(0ms);
  EXPECT_EQ(DispatchPending(), 1u);

  Advance(5ms);  // 10 ms after the fetch of "first"
  EXPECT_EQ(DispatchPending(), 1u);
  EXPECT_EQ(log, (CallLog{"first", "later"}));
}

TEST(EventQueue, WaitTimeoutIsTruncatedToMilliseconds)
{
  struct Case { UI::Duration remaining; int expected; };
  const Case cases[] = {
    {-5ms, 0},
    {0ns, 0},
    {999'999ns, 0},      // due in under a millisecond: poll again
    {1ms, 1},
    {1'999'999ns, 1},
    {250ms, 250},
    {std::chrono::hours{24 * 365 * 100}, INT_MAX},
  };

  for (const Case &c : cases)
    EXPECT_EQ(EventQueue::ToWaitTimeout(c.remaining), c.expected)
      << c.remaining.count();
}

TEST(EventQueue, WaitReturnsATimerDueInUnderAMillisecond)
{
  EventQueue queue;
  UI::EventLoop loop(queue);
  bool fired = false;
  UI::Timer timer([&]{ fired = true; });

  const auto start = std::chrono::steady_clock::now();
  queue.FlushClockCaches();
  timer.Schedule(300us);

  SDL_Event event;
  ASSERT_TRUE(queue.Wait(event));
  loop.Dispatch(event);
  EXPECT_TRUE(fired);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300us);
}

TEST(EventQueue, WaitWakesForAnotherThreadsEvent)
{
  EventQueue queue;
  std::thread pusher([]{
    std::this_thread::sleep_for(20ms);
    EventQueue::PushUserEvent(CallbackOne, nullptr);
  });

  SDL_Event event;
  const bool got = queue.Wait(event);  // no timer: waits without limit
  pusher.join();
  ASSERT_TRUE(got);
  EXPECT_TRUE(MatchUserEvent(event, CallbackOne, nullptr));
}

TEST(EventQueue, TimeBaseOfAnEventThatEndsAWaitIsItsFetch)
{
  /* the clock moves 900 ms on from its first reading, as if the wait
     that followed had lasted that long */
  FakeClock clock;
  bool waiting = false;
  EventQueue queue([&]{
    const UI::TimePoint t = clock.now;
    if (std::exchange(waiting, false))
      clock.now += 900ms;
    return t;
  });
  UI::EventLoop loop(queue);
  CallLog log;
  UI::Timer limit([&]{ log.push_back("limit"); });
  UI::Timer later([&]{ log.push_back("later"); });
  limit.Schedule(1000ms);

  ASSERT_TRUE(EventQueue::PushUserEvent(CallbackOne, nullptr));
  waiting = true;
  SDL_Event event;
  ASSERT_TRUE(queue.Wait(event));
  ASSERT_TRUE(MatchUserEvent(event, CallbackOne, nullptr));
  ASSERT_FALSE(waiting);
  later.Schedule(500ms);

  const auto dispatch = [&]{
    queue.FlushClockCaches();
    while (queue.Poll(event))
      loop.Dispatch(event);
  };
  clock.now += 100ms;
  dispatch();
  EXPECT_EQ(log, (CallLog{"limit"}));
  clock.now += 400ms;
  dispatch();
  EXPECT_EQ(log, (CallLog{"limit", "later"}));
}

TEST_F(EventQueueTest, QuitStopsGetAtOnce)
{
  ASSERT_TRUE(EventQueue::PushUserEvent(CallbackOne, nullptr));
  UI::Timer timer([]{});
  timer.Schedule(0ms);

  queue.Quit();
  SDL_Event event;
  EXPECT_FALSE(loop.Get(event));
  EXPECT_FALSE(queue.Poll(event));
  EXPECT_FALSE(queue.Wait(event));
}

TEST_F(EventQueueTest, PurgeRemovesOnlyMatchingPairs)
{
  int x, y;
  delivered.clear();
  EventQueue::PushUserEvent(CallbackOne, &x);
  EventQueue::PushUserEvent(CallbackOne, &y);
  EventQueue::PushUserEvent(CallbackTwo, &x);
  EventQueue::PushUserEvent(CallbackOne, &x);
  EventQueue::PushUserEvent(CallbackTwo, &y);

  queue.PurgeUserEvents(CallbackOne, &x);

  EXPECT_EQ(DispatchPending(), 3u);
  EXPECT_EQ(delivered, (std::vector<std::pair<int, void *>>{
        {1, &y}, {2, &x}, {2, &y}}));
}

TEST_F(EventQueueTest, PurgeReachesBehindManyEvents)
{
  int x, y;
  delivered.clear();
  for (unsigned i = 0; i < 600; ++i)
    ASSERT_TRUE(EventQueue::PushUserEvent(CallbackTwo, &y));
  EventQueue::PushUserEvent(CallbackOne, &x);
  EventQueue::PushUserEvent(CallbackTwo, &x);

  queue.PurgeUserEvents(CallbackOne, &x);

  EXPECT_EQ(DispatchPending(), 601u);
  ASSERT_EQ(delivered.size(), 601u);
  EXPECT_EQ(delivered.back(), (std::pair<int, void *>{2, &x}));
  for (const auto &d : delivered)
    EXPECT_NE(d.first, 1);
}

TEST_F(EventQueueTest, PurgeKeepsTheOrderAmongKeys)
{
  /* a step queued before a key press still runs before it */
  int x, y;
  delivered.clear();
  EventQueue::PushUserEvent(CallbackOne, &x);
  EventQueue::PushUserEvent(CallbackTwo, &y);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  ASSERT_EQ(SDL_PushEvent(&key), 1);

  queue.PurgeUserEvents(CallbackOne, &x);

  std::vector<Uint32> order;
  SDL_Event event;
  while (queue.Poll(event))
    order.push_back(event.type);
  EXPECT_EQ(order, (std::vector<Uint32>{SDL_USEREVENT, SDL_KEYDOWN}));
}

TEST(EventQueue, DestroyedQueueDropsItsUserEvents)
{
  delivered.clear();

  /* SDL's queue outlives ours, as it does while the display is up */
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
  auto queue = std::make_unique<EventQueue>();
  ASSERT_TRUE(EventQueue::PushUserEvent(CallbackTwo, nullptr));
  queue.reset();
  EXPECT_EQ(EventQueue::GetInstance(), nullptr);

  /* the next run of the user interface */
  queue = std::make_unique<EventQueue>();
  EXPECT_EQ(EventQueue::GetInstance(), queue.get());
  SDL_Event event;
  EXPECT_FALSE(queue->Poll(event));
  EXPECT_TRUE(delivered.empty());

  queue.reset();
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST(UserIdle, OnlyHandledInteractionCounts)
{
  EventQueue queue;
  CallLog log;
  TestTopWindow top(log);
  RecordingWindow child("c", log);
  child.Create(&top, {0, 0, 100, 100});
  UI::EventLoop loop(queue, &top);

  EXPECT_TRUE(IsUserIdle(0));

  /* a handled click */
  loop.Dispatch(MouseDown(10, 10));
  EXPECT_FALSE(IsUserIdle(60'000));

  std::this_thread::sleep_for(30ms);

  /* wheel, text and unhandled events are no interaction */
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 1;
  top.mouse = {10, 10};
  loop.Dispatch(wheel);
  ASSERT_EQ(log.back(), "c wheel 10,10 1");

  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  text.text.text[0] = 'x';
  loop.Dispatch(text);

  child.handles = false;
  loop.Dispatch(MouseDown(10, 10));
  loop.Dispatch(MouseDown(500, 400));  // outside every child

  EXPECT_TRUE(IsUserIdle(20));
  EXPECT_TRUE(IsUserIdle(0));

  /* a handled key */
  child.handles = true;
  child.SetFocus();
  loop.Dispatch(KeyEvent(SDL_KEYDOWN, SDLK_RETURN));
  EXPECT_FALSE(IsUserIdle(20));
}

TEST(EventLoop, BurstOfInvalidationsCostsOneRepaint)
{
  EventQueue queue;
  CallLog log;
  TestTopWindow top(log);
  RecordingWindow windows[]{{"a", log}, {"b", log}, {"c", log}};
  for (unsigned i = 0; i < 3; ++i)
    windows[i].Create(&top, {int(i) * 100, 0, int(i) * 100 + 50, 50});
  top.RefreshIfInvalidated();
  top.top_paints = 0;
  for (RecordingWindow &w : windows)
    w.paints = 0;

  const auto invalidate = [](void *ctx){
    static_cast<Window *>(ctx)->Invalidate();
  };
  for (unsigned round = 0; round < 4; ++round)
    for (RecordingWindow &w : windows)
      ASSERT_TRUE(EventQueue::PushUserEvent(invalidate, &w));

  /* a pilot at work: painted at the end of the burst (new data alone
     wait for the paced repaint, TimerTest.RepaintsForNewDataAreGathered) */
  ResetUserIdle();

  UI::EventLoop loop(queue, &top);
  SDL_Event event;
  unsigned n = 0;
  while (loop.Get(event)) {
    loop.Dispatch(event);
    if (++n == 12)
      queue.Quit();
  }

  EXPECT_EQ(n, 12u);
  EXPECT_EQ(top.top_paints, 1u);
  EXPECT_EQ(windows[0].paints, 1u);
  EXPECT_FALSE(top.IsInvalidated());
}

TEST(EventLoop, ModalLoopInsideADispatchAndTheMainLoop)
{
  EventQueue queue;
  CallLog log;
  TestTopWindow top(log);
  RecordingWindow child("c", log);
  child.Create(&top, {0, 0, 100, 100});
  child.SetCapture();

  /* a dialog's modal loop, run from an event of the main loop; a timer
     sets its result */
  bool done = false;
  UI::Timer close([&]{ done = true; });
  UI::Timer main_timer([&]{ log.push_back("main timer"); });
  const auto run_dialog = [&]{
    log.push_back("dialog start");
    top.CancelMode();
    close.Schedule(0ms);
    UI::EventLoop dialog_loop(queue, &top);
    SDL_Event event;
    while (!done && dialog_loop.Get(event))
      dialog_loop.Dispatch(event);
    log.push_back("dialog end");
  };
  std::function<void()> dialog(run_dialog);
  ASSERT_TRUE(EventQueue::PushUserEvent([](void *ctx){
    (*static_cast<std::function<void()> *>(ctx))();
  }, &dialog));

  main_timer.Schedule(0ms);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);

  /* the shell's main loop: until the window is gone */
  top.RefreshIfInvalidated();
  UI::EventLoop loop(queue, &top);
  SDL_Event event;
  while (top.IsDefined() && loop.Get(event))
    loop.Dispatch(event);

  EXPECT_FALSE(child.HasCapture());
  EXPECT_FALSE(top.IsDefined());
  EXPECT_EQ(log, (CallLog{"c resize 100x100", "c paint", "main timer",
                          "dialog start", "dialog end"}));
}
