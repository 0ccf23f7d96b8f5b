#include "../FakePort.hpp"
#include "Device/Port/OperationCancelled.hpp"
#include "Device/Port/PortListener.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

class RecordingListener final : public PortListener {
public:
  unsigned status_changes = 0;
  std::vector<std::string> errors;

  void PortStatusChanged() noexcept override { ++status_changes; }
  void PortError(const char *msg) noexcept override { errors.emplace_back(msg); }
};

} // namespace

TEST(Port, ListenerCalls)
{
  NullDataHandler handler;

  /* without a listener nothing happens */
  FakePort silent(handler);
  silent.StateChanged();
  silent.Error("lost");
  silent.Error(std::make_exception_ptr(std::runtime_error("lost")));

  RecordingListener listener;
  FakePort port(handler, &listener);
  port.StateChanged();
  EXPECT_EQ(listener.status_changes, 1u);

  port.Error("Connection refused");

  try {
    try {
      throw std::runtime_error("inner");
    } catch (...) {
      std::throw_with_nested(std::runtime_error("outer"));
    }
  } catch (...) {
    port.Error(std::current_exception());
  }

  port.Error(std::make_exception_ptr(42));

  EXPECT_EQ(listener.errors,
            (std::vector<std::string>{"Connection refused", "outer; inner",
                                      "Unknown exception"}));

  /* the defaults */
  EXPECT_FALSE(port.SetLongTransferMode(true));
  EXPECT_FALSE(port.PrefersSmallTransfers());
  EXPECT_EQ(&port.GetInnermostPort(), &port);
}

TEST(Port, WaitUntilReady)
{
  NullDataHandler handler;
  FakePort port(handler);
  TestEnvironment env;

  /* a settled state answers at once */
  port.status = PortStatus::Ready;
  EXPECT_TRUE(port.WaitUntilReady(env));
  port.status = PortStatus::Failed;
  EXPECT_FALSE(port.WaitUntilReady(env));
  EXPECT_TRUE(env.sleeps.empty());

  /* connecting for two sleeps of 200 ms */
  port.status = PortStatus::Connecting;
  env.on_sleep = [&]{
    if (env.sleeps.size() == 2)
      port.status = PortStatus::Ready;
  };
  EXPECT_TRUE(port.WaitUntilReady(env));
  EXPECT_EQ(env.sleeps, (std::vector<std::chrono::nanoseconds>{200ms, 200ms}));

  /* a cancel is noticed at the next check */
  env.on_sleep = nullptr;
  env.sleeps.clear();
  port.status = PortStatus::Connecting;
  const auto start = Clock::now();
  env.CancelAfter(50ms);
  EXPECT_THROW(port.WaitUntilReady(env), OperationCancelled);
  EXPECT_LT(Clock::now() - start, 50ms + 200ms + 150ms);
}
