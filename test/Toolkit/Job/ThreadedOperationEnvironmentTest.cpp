#include "JobTestUtil.hpp"
#include "Toolkit/Job/ThreadedOperationEnvironment.hpp"

#include <atomic>
#include <memory>
#include <string>

using namespace std::chrono_literals;

namespace {

using Strings = std::vector<std::string>;

class ThreadedEnvironmentTest : public UIThreadTest {
protected:
  RecordingEnvironment target;
};

} // namespace

TEST_F(ThreadedEnvironmentTest, BurstOfPositionsDeliversTheLastOnce)
{
  ThreadedOperationEnvironment env(target);

  {
    TestThread worker([&]{
      for (unsigned i = 1; i <= 1000; ++i)
        env.SetProgressPosition(i);
    });
    worker.Start();
  }

  /* one request reaches the UI thread and arms the 250 ms delay */
  EXPECT_EQ(DispatchPending(), 1u);
  Advance(249ms);
  DispatchPending();
  EXPECT_TRUE(target.Get().empty());

  Advance(1ms);
  DispatchPending();
  EXPECT_EQ(target.Get(), Strings{"position 1000"});

  Advance(1s);
  EXPECT_EQ(DispatchPending(), 0u);
  EXPECT_EQ(target.Get(), Strings{"position 1000"});
}

TEST_F(ThreadedEnvironmentTest, ReportsArriveInAFixedOrder)
{
  ThreadedOperationEnvironment env(target);
  env.SetProgressPosition(5);
  env.SetProgressExtra(7);
  env.SetProgressRange(10);
  env.SetText("loading");
  env.SetErrorMessage("failed");
  env.SetText("still loading");

  DispatchPending();
  Advance(250ms);
  DispatchPending();
  EXPECT_EQ(target.Get(), (Strings{"error failed", "text still loading",
                                   "range 10", "extra 7", "position 5"}));
}

TEST_F(ThreadedEnvironmentTest, UnchangedValuesSendNothing)
{
  ThreadedOperationEnvironment env(target);

  env.SetProgressRange(10);
  EXPECT_EQ(DispatchPending(), 1u);
  env.SetProgressRange(10);
  EXPECT_EQ(DispatchPending(), 0u) << "the same range again";
  Advance(250ms);
  DispatchPending();
  EXPECT_EQ(target.Get(), Strings{"range 10"});

  /* delivered values stay the reference */
  env.SetProgressRange(10);
  env.SetProgressPosition(0);
  env.SetProgressExtra(0);
  EXPECT_EQ(DispatchPending(), 0u);
  Advance(1s);
  DispatchPending();
  EXPECT_EQ(target.Get(), Strings{"range 10"});

  /* texts are sent even when equal */
  env.SetText("a");
  env.SetText("a");
  EXPECT_EQ(DispatchPending(), 1u);
  Advance(250ms);
  DispatchPending();
  EXPECT_EQ(target.Get(), (Strings{"range 10", "text a"}));
}

TEST_F(ThreadedEnvironmentTest, TextsAreCutAtWholeCharacters)
{
  const std::string e_acute = "\xc3\xa9";
  const struct {
    bool error;
    std::string input;
    std::size_t expected_length;
  } cases[] = {
    {true, std::string(300, 'a'), 255},
    {true, std::string(254, 'a') + e_acute, 254},
    {true, std::string(253, 'a') + e_acute, 255},
    {false, std::string(600, 'b'), 511},
    {false, std::string(510, 'b') + e_acute + "b", 510},
    {false, std::string(509, 'b') + e_acute, 511},
    {false, "", 0},
  };

  for (const auto &c : cases) {
    target.Clear();
    ThreadedOperationEnvironment env(target);
    if (c.error)
      env.SetErrorMessage(c.input.c_str());
    else
      env.SetText(c.input.c_str());

    DispatchPending();
    Advance(250ms);
    DispatchPending();

    const auto log = target.Get();
    ASSERT_EQ(log.size(), 1u);
    const std::string prefix = c.error ? "error " : "text ";
    ASSERT_EQ(log[0].compare(0, prefix.size(), prefix), 0);
    const std::string delivered = log[0].substr(prefix.size());
    EXPECT_EQ(delivered.size(), c.expected_length) << c.input.size();
    EXPECT_EQ(delivered, c.input.substr(0, c.expected_length));
  }
}

TEST_F(ThreadedEnvironmentTest, CancelWakesASleepAtOnce)
{
  ThreadedOperationEnvironment env(target);

  std::atomic<std::chrono::steady_clock::duration> slept{};
  std::atomic_bool sleeping{false};
  TestThread worker([&]{
    sleeping = true;
    const auto start = std::chrono::steady_clock::now();
    env.Sleep(10s);
    slept = std::chrono::steady_clock::now() - start;
  });
  worker.Start();

  ASSERT_TRUE(WaitFor([&]{ return sleeping.load(); }));
  std::this_thread::sleep_for(20ms);
  env.Cancel();
  worker.Join();

  EXPECT_TRUE(env.IsCancelled());
  EXPECT_LT(slept.load(), 5s);

  /* once cancelled, a sleep does not wait at all */
  const auto start = std::chrono::steady_clock::now();
  env.Sleep(10s);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST_F(ThreadedEnvironmentTest, CancelHandlers)
{
  ThreadedOperationEnvironment env(target);

  unsigned early = 0, replaced = 0, late = 0;
  env.SetCancelHandler([&]{ ++replaced; });
  env.SetCancelHandler([&]{ ++early; });
  EXPECT_EQ(early, 0u);

  env.Cancel();
  env.Cancel();
  EXPECT_EQ(early, 1u) << "one call for repeated cancels";
  EXPECT_EQ(replaced, 0u);

  /* installed after the cancel: called at once */
  env.SetCancelHandler([&]{ ++late; });
  EXPECT_EQ(late, 1u);

  /* removing the handler calls nothing */
  env.SetCancelHandler({});
  EXPECT_EQ(early + late, 2u);
}

TEST_F(ThreadedEnvironmentTest, DestructionWithdrawsPendingDeliveries)
{
  /* queued request, then an armed delay: neither reaches the freed
     object (AddressSanitizer would report it) */
  auto armed = std::make_unique<ThreadedOperationEnvironment>(target);
  armed->SetText("armed");
  ASSERT_EQ(DispatchPending(), 1u);

  auto queued = std::make_unique<ThreadedOperationEnvironment>(target);
  queued->SetText("queued");
  ASSERT_TRUE(HasUserEvent());

  queued.reset();
  armed.reset();
  Advance(1s);
  EXPECT_EQ(DispatchPending(), 0u);
  EXPECT_TRUE(target.Get().empty());
}

TEST_F(ThreadedEnvironmentTest, DeliverPendingDoesNotWait)
{
  ThreadedOperationEnvironment env(target);
  env.SetText("last words");
  env.DeliverPending();
  EXPECT_EQ(target.Get(), Strings{"text last words"});

  /* nothing is left for the timer */
  Advance(1s);
  DispatchPending();
  EXPECT_EQ(target.Get(), Strings{"text last words"});
}
