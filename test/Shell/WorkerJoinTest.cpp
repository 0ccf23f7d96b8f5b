#include "Foundation/OS/Thread/Thread.hpp"
#include "support/LogWatch.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

/** A worker that needs 12 s to finish and writes into memory it was
    given until its last moment. */
class SlowWorker final : public Thread {
  std::unique_ptr<int[]> data = std::make_unique<int[]>(16);

public:
  SlowWorker() :Thread("calculation") {}

  int Sum() const {
    int s = 0;
    for (int i = 0; i < 16; ++i)
      s += data[i];
    return s;
  }

private:
  void Run() noexcept override {
    std::this_thread::sleep_for(std::chrono::seconds{12});
    for (int i = 0; i < 16; ++i)
      data[i] = 1;
  }
};

} // namespace

/* the shutdown waits for a slow worker instead of freeing what it uses */
TEST(WorkerJoin, SlowThreadIsAwaited)
{
  /* the line goes to the log file once some test of this program has
     opened it, else to standard error: the watch reads it either way */
  const TestUtil::LogWatch log;
  const auto start = std::chrono::steady_clock::now();
  {
    SlowWorker worker;
    worker.Start();
    worker.Join();
    EXPECT_FALSE(worker.IsDefined());
    EXPECT_EQ(worker.Sum(), 16);
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, std::chrono::seconds{12});
  EXPECT_GE(log.Count("Thread 'calculation' has not ended after"), 1u);
}
