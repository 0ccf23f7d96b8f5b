#include "JobTestUtil.hpp"
#include "Toolkit/Job/AsyncJobRunner.hpp"
#include "Toolkit/Job/Job.hpp"
#include "Toolkit/Window/Notify.hpp"

#include <atomic>
#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

using Strings = std::vector<std::string>;

/** Runs a function as the job; notes its own end in a member. */
class FunctionJob final : public Job {
  std::function<void(OperationEnvironment &)> f;

public:
  /** written after the function returned: a freed job would show */
  bool finished = false;

  explicit FunctionJob(std::function<void(OperationEnvironment &)> _f)
    :f(std::move(_f)) {}

  void Run(OperationEnvironment &env) override {
    f(env);
    finished = true;
  }
};

std::unique_ptr<Job>
MakeJob(std::function<void(OperationEnvironment &)> f)
{
  return std::make_unique<FunctionJob>(std::move(f));
}

class AsyncJobRunnerTest : public UIThreadTest {
protected:
  RecordingEnvironment env;
};

} // namespace

TEST_F(AsyncJobRunnerTest, EndNotificationThenWait)
{
  AsyncJobRunner runner;
  unsigned notified = 0;
  std::unique_ptr<Job> collected;
  UI::Notify notify([&]{
    ++notified;
    collected = runner.Wait();
  });

  std::atomic_bool go{false};
  runner.Start(MakeJob([&](OperationEnvironment &job_env){
    ASSERT_TRUE(WaitFor([&]{ return go.load(); }));
    job_env.SetText("opened");
  }), env, &notify);
  EXPECT_TRUE(runner.IsBusy());

  go = true;
  ASSERT_TRUE(WaitFor([&]{ return !runner.IsBusy(); }));
  ASSERT_TRUE(WaitFor(HasUserEvent));
  DispatchPending();

  EXPECT_EQ(notified, 1u);
  ASSERT_NE(collected, nullptr);
  EXPECT_TRUE(static_cast<FunctionJob &>(*collected).finished);
  /* the text reported just before the end is not lost with the
     environment */
  EXPECT_EQ(env.Get(), Strings{"text opened"});

  /* idle again: another job may run, and an idle Wait() has nothing */
  EXPECT_EQ(runner.Wait(), nullptr);
  runner.Start(MakeJob([](OperationEnvironment &){}), env);
  EXPECT_NE(runner.Wait(), nullptr);
}

TEST_F(AsyncJobRunnerTest, WaitRethrowsTheJobsException)
{
  AsyncJobRunner runner;
  runner.Start(MakeJob([](OperationEnvironment &){
    throw std::runtime_error("No such port");
  }), env);

  EXPECT_THROW({
      try {
        runner.Wait();
      } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "No such port");
        throw;
      }
    }, std::runtime_error);

  /* rethrown once; the runner is idle */
  EXPECT_FALSE(runner.IsBusy());
  EXPECT_EQ(runner.Wait(), nullptr);
}

TEST_F(AsyncJobRunnerTest, CancelledJobSendsNoNotification)
{
  unsigned notified = 0;
  UI::Notify notify([&]{ ++notified; });
  AsyncJobRunner runner;

  std::atomic_bool sleeping{false};
  runner.Start(MakeJob([&](OperationEnvironment &job_env){
    sleeping = true;
    job_env.Sleep(10s);
  }), env, &notify);

  ASSERT_TRUE(WaitFor([&]{ return sleeping.load(); }));
  const auto start = std::chrono::steady_clock::now();
  runner.Cancel();
  EXPECT_NE(runner.Wait(), nullptr) << "a cancelled job is still collected";
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);

  DispatchPending();
  EXPECT_EQ(notified, 0u);
}

TEST_F(AsyncJobRunnerTest, CancelAfterTheEndWithdrawsTheNotification)
{
  unsigned notified = 0;
  UI::Notify notify([&]{ ++notified; });
  AsyncJobRunner runner;

  runner.Start(MakeJob([](OperationEnvironment &){}), env, &notify);
  ASSERT_TRUE(WaitFor(HasUserEvent));
  EXPECT_FALSE(runner.IsBusy());

  runner.Cancel();
  EXPECT_FALSE(HasUserEvent());
  EXPECT_EQ(DispatchPending(), 0u);
  EXPECT_EQ(notified, 0u);
  EXPECT_NE(runner.Wait(), nullptr);
}

TEST_F(AsyncJobRunnerTest, DestroyedRunnerGetsNoCallback)
{
  auto runner = std::make_unique<AsyncJobRunner>();
  AsyncJobRunner *const raw = runner.get();

  /* the handler uses the runner: run after its destruction, it would
     touch freed memory */
  unsigned notified = 0;
  UI::Notify notify([&]{
    ++notified;
    raw->Wait();
  });

  runner->Start(MakeJob([&](OperationEnvironment &job_env){
    job_env.SetText("progress");
  }), env, &notify);
  ASSERT_TRUE(WaitFor([&]{ return !raw->IsBusy(); }));
  ASSERT_TRUE(WaitFor(HasUserEvent));

  runner.reset();
  Advance(1s);
  DispatchPending();
  EXPECT_EQ(notified, 0u);
}

TEST_F(AsyncJobRunnerTest, SlowJobIsJoinedNotFreed)
{
  /* the job ignores the cancel for longer than a join logs about; it
     writes its own member at the end (a freed job would show under
     AddressSanitizer) */
  std::atomic_bool ended{false};
  auto runner = std::make_unique<AsyncJobRunner>();
  /* taken before the job starts: its sleep may begin at once */
  const auto start = std::chrono::steady_clock::now();
  runner->Start(MakeJob([&](OperationEnvironment &){
    std::this_thread::sleep_for(12s);
    ended = true;
  }), env);

  runner->Cancel();
  runner.reset();

  EXPECT_TRUE(ended);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 12s);
}
