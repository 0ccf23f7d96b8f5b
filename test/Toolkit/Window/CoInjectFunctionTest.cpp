#include "CoInjectTestUtil.hpp"
#include "Toolkit/Window/CoInjectFunction.hpp"

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

/** Sets the flag when the frame goes. */
struct FrameGuard {
  std::atomic_bool &destroyed;
  ~FrameGuard() { destroyed = true; }
};

Co::Task<std::string>
Value(std::string s)
{
  co_return s;
}

Co::Task<std::string>
Failure()
{
  throw std::runtime_error("offline");
  co_return std::string{};
}

Co::Task<std::string>
Hanging(std::atomic_bool &started, std::atomic_bool &destroyed)
{
  FrameGuard guard{destroyed};
  started = true;
  co_await Forever{};
  co_return std::string{"never"};
}

using CoInjectFunctionTest = CoInjectTest;

} // namespace

TEST_F(CoInjectFunctionTest, ValueAndErrorReachTheUIThread)
{
  UI::CoInjectFunction<std::string> f{io.GetEventLoop()};
  std::string value, error;
  const auto on_error = [&](std::exception_ptr e) {
    try { std::rethrow_exception(e); }
    catch (const std::exception &x) { error = x.what(); }
  };

  f.Start(Value("tasks"), [&](std::string &&v) { value = v; }, on_error);
  ASSERT_TRUE(DispatchUntil([&]{ return !value.empty(); }));
  EXPECT_EQ(value, "tasks");
  EXPECT_FALSE(f.IsBusy());

  f.Start(Failure(), [&](std::string &&v) { value = "got " + v; }, on_error);
  ASSERT_TRUE(DispatchUntil([&]{ return !error.empty(); }));
  EXPECT_EQ(error, "offline");
  EXPECT_EQ(value, "tasks");
}

TEST_F(CoInjectFunctionTest, StartingAgainCancelsTheRunningTask)
{
  UI::CoInjectFunction<std::string> f{io.GetEventLoop()};
  std::atomic_bool started{false}, destroyed{false};
  std::vector<std::string> delivered;

  f.Start(Hanging(started, destroyed),
          [&](std::string &&v) { delivered.push_back(v); }, {});
  ASSERT_TRUE(WaitFor([&]{ return started.load(); }));
  EXPECT_TRUE(f.IsBusy());

  f.Start(Value("second"), [&](std::string &&v) { delivered.push_back(v); }, {});
  /* synchronous: the first frame is gone when Start() returns */
  EXPECT_TRUE(destroyed);
  ASSERT_TRUE(DispatchUntil([&]{ return !delivered.empty(); }));
  EXPECT_EQ(delivered, std::vector<std::string>{"second"});
}

TEST_F(CoInjectFunctionTest, CancelDropsADeliveryNotYetMade)
{
  std::vector<std::string> delivered;
  {
    UI::CoInjectFunction<std::string> f{io.GetEventLoop()};
    f.Start(Value("late"), [&](std::string &&v) { delivered.push_back(v); }, {});
    /* completed on the loop, not yet seen by the UI thread */
    ASSERT_TRUE(WaitFor(HasUserEvent));
    f.Cancel();
    EXPECT_FALSE(f.IsBusy());
    DispatchPending();
    EXPECT_TRUE(delivered.empty());

    /* and the destructor cancels a running one */
    std::atomic_bool started{false}, destroyed{false};
    f.Start(Hanging(started, destroyed), [&](std::string &&v) {
      delivered.push_back(v); }, {});
    ASSERT_TRUE(WaitFor([&]{ return started.load(); }));
  }
  DispatchPending();
  EXPECT_TRUE(delivered.empty());
}
