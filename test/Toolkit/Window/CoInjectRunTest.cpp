#include "CoInjectTestUtil.hpp"
#include "Toolkit/Window/CoInjectRun.hpp"

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

Co::Task<void>
Nothing()
{
  co_return;
}

Co::Task<void>
Failure()
{
  throw std::runtime_error("offline");
  co_return;
}

Co::Task<void>
Hanging(std::atomic_bool &started)
{
  started = true;
  co_await Forever{};
}

std::string
What(const std::exception_ptr &e)
{
  if (!e)
    return {};
  try {
    std::rethrow_exception(e);
  } catch (const std::exception &x) {
    return x.what();
  }
}

using CoInjectRunTest = CoInjectTest;

} // namespace

TEST_F(CoInjectRunTest, EachRunEndsOnceOnTheUIThreadWithWhatItThrew)
{
  const auto ui = std::this_thread::get_id();
  std::vector<std::string> ends;
  std::atomic<unsigned> seen_on_loop{0};
  UI::CoInjectRun *self = nullptr;
  UI::CoInjectRun run{io.GetEventLoop(), [&]{
    EXPECT_EQ(std::this_thread::get_id(), ui);
    std::exception_ptr e;
    if (self->End(e))
      ends.push_back(What(e));
  }, [&](const std::exception_ptr &e) {
    if (std::this_thread::get_id() != ui && What(e) == "offline")
      ++seen_on_loop;
  }};
  self = &run;

  std::exception_ptr e;
  EXPECT_FALSE(run.End(e)) << "nothing started";

  run.Start(Failure());
  EXPECT_TRUE(run.IsRunning());
  ASSERT_TRUE(DispatchUntil([&]{ return !ends.empty(); }));
  EXPECT_EQ(ends, std::vector<std::string>{"offline"});
  EXPECT_EQ(seen_on_loop.load(), 1u);
  EXPECT_FALSE(run.IsRunning());
  EXPECT_FALSE(run.End(e)) << "a run ends once";

  /* a success after a failure gives nothing thrown */
  run.Start(Nothing());
  ASSERT_TRUE(DispatchUntil([&]{ return ends.size() == 2; }));
  EXPECT_EQ(ends.back(), "");
  EXPECT_EQ(seen_on_loop.load(), 1u);

  /* while the coroutine is on the loop the run does not end */
  std::atomic_bool started{false};
  run.Start(Hanging(started));
  ASSERT_TRUE(WaitFor([&]{ return started.load(); }));
  EXPECT_TRUE(run.IsPending());
  EXPECT_FALSE(run.End(e));
  EXPECT_TRUE(run.IsRunning());
  run.Cancel();
  EXPECT_FALSE(run.IsPending());
  EXPECT_FALSE(run.IsRunning());
  DispatchPending();
  EXPECT_EQ(ends.size(), 2u);
}

TEST_F(CoInjectRunTest, CancelDropsAnEndNotYetSeen)
{
  unsigned passes = 0;
  UI::CoInjectRun run{io.GetEventLoop(), [&]{ ++passes; }};

  run.Start(Failure());
  /* done on the loop, not yet seen by the UI thread */
  ASSERT_TRUE(WaitFor(HasUserEvent));
  run.Cancel();
  DispatchPending();
  EXPECT_EQ(passes, 0u);
  EXPECT_FALSE(run.IsRunning());
  EXPECT_EQ(run.TakeError(), nullptr) << "what it threw is forgotten";

  /* an owner that keeps track itself takes what was thrown */
  run.Start(Failure());
  ASSERT_TRUE(DispatchUntil([&]{ return passes == 1; }));
  EXPECT_EQ(What(run.TakeError()), "offline");
  EXPECT_EQ(run.TakeError(), nullptr);
}
