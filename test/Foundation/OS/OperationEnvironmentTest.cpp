#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/PluggableOperationEnvironment.hpp"
#include "Foundation/OS/ProxyOperationEnvironment.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

/* Records every call. */
class RecordingEnvironment final : public OperationEnvironment {
public:
  std::vector<unsigned> ranges, positions, extras;
  std::vector<std::string> errors, texts;
  std::vector<std::chrono::nanoseconds> sleeps;
  CancelHandler handler;
  bool cancelled = false;

  void SetProgressRange(unsigned range) noexcept override { ranges.push_back(range); }
  void SetProgressPosition(unsigned p) noexcept override { positions.push_back(p); }
  void SetProgressExtra(unsigned v) noexcept override { extras.push_back(v); }
  bool IsCancelled() const noexcept override { return cancelled; }
  void SetCancelHandler(CancelHandler h) noexcept override { handler = std::move(h); }
  void Sleep(std::chrono::nanoseconds d) noexcept override { sleeps.push_back(d); }
  void SetErrorMessage(const char *text) noexcept override { errors.emplace_back(text); }
  void SetText(const char *text) noexcept override { texts.emplace_back(text); }
};

} // namespace

TEST(OperationEnvironment, SetErrorJoinsNested)
{
  RecordingEnvironment env;
  try {
    try {
      throw std::runtime_error("inner");
    } catch (...) {
      std::throw_with_nested(std::runtime_error("outer"));
    }
  } catch (...) {
    env.SetError(std::current_exception());
  }

  env.SetError(std::make_exception_ptr(42));
  ASSERT_EQ(env.errors.size(), 2u);
  EXPECT_EQ(env.errors[0], "outer; inner");
  EXPECT_EQ(env.errors[1], "Unknown exception");
}

TEST(OperationEnvironment, SubScalesIntoParent)
{
  RecordingEnvironment parent;
  SubOperationEnvironment sub{parent, 256, 512};

  /* before any range: ignored, no division by zero */
  sub.SetProgressPosition(5);
  EXPECT_TRUE(parent.positions.empty());

  sub.SetProgressRange(10);
  EXPECT_TRUE(parent.ranges.empty());  // the range stays local
  sub.SetProgressPosition(5);
  sub.SetProgressPosition(10);
  EXPECT_EQ(parent.positions, (std::vector<unsigned>{384, 512}));

  /* a large byte count must not overflow on the way */
  sub.SetProgressRange(100'000'000);
  sub.SetProgressPosition(50'000'000);
  EXPECT_EQ(parent.positions.back(), 384u);

  sub.SetProgressExtra(7);
  EXPECT_EQ(parent.extras, std::vector<unsigned>{7});

  sub.SetText("Loading");
  EXPECT_EQ(parent.texts, std::vector<std::string>{"Loading"});
}

TEST(OperationEnvironment, ProxyAndNoCancel)
{
  RecordingEnvironment parent;
  parent.cancelled = true;

  ProxyOperationEnvironment proxy{parent};
  EXPECT_TRUE(proxy.IsCancelled());
  bool called = false;
  proxy.SetCancelHandler([&called] { called = true; });
  ASSERT_TRUE(parent.handler);
  parent.handler();
  EXPECT_TRUE(called);
  proxy.Sleep(5ms);
  EXPECT_EQ(parent.sleeps.size(), 1u);

  parent.handler = nullptr;
  NoCancelOperationEnvironment no_cancel{parent};
  EXPECT_FALSE(no_cancel.IsCancelled());
  no_cancel.SetCancelHandler([] {});
  EXPECT_FALSE(parent.handler);
  no_cancel.Sleep(1ms);
  EXPECT_EQ(parent.sleeps.size(), 1u);  // slept itself
  no_cancel.SetProgressRange(3);
  no_cancel.SetErrorMessage("bad");
  EXPECT_EQ(parent.ranges, std::vector<unsigned>{3});
  EXPECT_EQ(parent.errors, std::vector<std::string>{"bad"});
}

TEST(OperationEnvironment, Pluggable)
{
  PluggableOperationEnvironment pluggable;
  EXPECT_FALSE(pluggable.IsCancelled());
  pluggable.SetText("ignored");
  pluggable.SetProgressPosition(1);
  pluggable.Sleep(1ms);

  RecordingEnvironment target;
  target.cancelled = true;
  pluggable.SetOperationEnvironment(&target);
  EXPECT_TRUE(pluggable.IsCancelled());
  pluggable.SetText("shown");
  pluggable.Sleep(2ms);
  EXPECT_EQ(target.texts, std::vector<std::string>{"shown"});
  EXPECT_EQ(target.sleeps.size(), 1u);

  pluggable.SetOperationEnvironment(nullptr);
  EXPECT_FALSE(pluggable.IsCancelled());
}

TEST(OperationEnvironment, NullAndQuiet)
{
  NullOperationEnvironment null_env;
  EXPECT_FALSE(null_env.IsCancelled());
  const auto t0 = std::chrono::steady_clock::now();
  null_env.Sleep(10s);  // returns at once
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);

  QuietOperationEnvironment quiet;
  const auto t1 = std::chrono::steady_clock::now();
  quiet.Sleep(20ms);
  EXPECT_GE(std::chrono::steady_clock::now() - t1, 20ms);
}
