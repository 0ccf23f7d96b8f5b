#include "Forms/Progress/JobDialog.hpp"
#include "Forms/Progress/ProgressDialog.hpp"
#include "Forms/Progress/ProgressWidget.hpp"
#include "Forms/FormsTestUtil.hpp"
#include "support/UiTestDriver.hpp"
#include "Toolkit/Job/Job.hpp"
#include "Foundation/OS/Event/AsioThread.hpp"
#include "Foundation/OS/Event/CoInjectTask.hpp"
#include "Foundation/OS/Event/Loop.hpp"
#include "Foundation/OS/Event/SocketEvent.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "Foundation/OS/PluggableOperationEnvironment.hpp"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <coroutine>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

namespace {

/** A job that runs until the test lets it go, whatever the cancel. */
struct GatedJob final : Job {
  std::atomic_bool started{false}, release{false};

  void Run(OperationEnvironment &env) override {
    env.SetText("Working");
    started = true;
    while (!release)
      std::this_thread::sleep_for(1ms);
  }
};

struct ThrowingJob final : Job {
  void Run(OperationEnvironment &) override {
    throw std::runtime_error("Failed to write to device");
  }
};

/** Spins the step until @p flag is set (the worker is there). */
void
WaitFlag(const std::atomic_bool &flag)
{
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (!flag && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(1ms);
}

} // namespace

TEST(JobDialog, FinishedWhileCancelPressedCountsAsCancelled)
{
  UiTest::Driver ui;
  GatedJob job;
  ProgressDialog dialog(ui.GetMainWindow(), ui.GetLook(), "Declare");

  ui.Then([&]{
    WaitFlag(job.started);
    ASSERT_NE(dialog.GetCancelButton(), nullptr);
    dialog.GetCancelButton()->Click();
    /* the press did not end the dialog: the job decides */
    EXPECT_TRUE(ui.GetMainWindow().HasDialog());
    job.release = true;
  });
  /* the end of the job reaches the dialog after a delay */
  ui.AdvanceWhile([&]{ return ui.GetMainWindow().HasDialog(); }, 100ms);

  bool result = true;
  ui.RunModal([&]{
    result = JobDialog(static_cast<JobProgressDialog &>(dialog), job, true);
    return 0;
  });
  EXPECT_FALSE(ui.TimedOut());
  EXPECT_FALSE(result);
}

TEST(JobDialog, CompletedJobAndThrowingJob)
{
  UiTest::Driver ui;

  const auto open = [&]{ return ui.GetMainWindow().HasDialog(); };

  GatedJob job;
  job.release = true;
  bool result = false;
  ui.AdvanceWhile(open, 100ms);
  ui.RunModal([&]{
    result = JobDialog(ui.GetMainWindow(), ui.GetLook(), "Download", job);
    return 0;
  });
  EXPECT_TRUE(result);

  ThrowingJob thrower;
  bool caught = false;
  ui.AdvanceWhile(open, 100ms);
  ui.RunModal([&]{
    try {
      JobDialog(ui.GetMainWindow(), ui.GetLook(), "Declare", thrower, true);
    } catch (const std::runtime_error &e) {
      /* the dialog has closed before the caller sees it */
      caught = !ui.GetMainWindow().HasDialog() &&
        std::string_view(e.what()) == "Failed to write to device";
    }
    return 0;
  });
  EXPECT_FALSE(ui.TimedOut());
  EXPECT_TRUE(caught);
}

TEST(ProgressDialog, CancelButtonOnlyWhenAdded)
{
  const LayoutValues layout;
  UiTest::Driver ui;

  {
    ProgressDialog dialog(ui.GetMainWindow(), ui.GetLook(), "");
    EXPECT_EQ(dialog.GetCancelButton(), nullptr);
    /* closing the window is the only cancel */
    ui.Key(SDLK_ESCAPE);
    EXPECT_EQ(ui.RunModal([&]{ return dialog.ShowModal(); }), 3);
  }

  ProgressDialog dialog(ui.GetMainWindow(), ui.GetLook(), "");
  unsigned calls = 0;
  dialog.AddCancelButton([&]{ ++calls; });
  ASSERT_NE(dialog.GetCancelButton(), nullptr);
  EXPECT_EQ(dialog.GetCancelButton()->GetPosition(),
            ProgressDialog::CancelRect(
              dialog.GetClientAreaWindow().GetClientRect()));
  EXPECT_EQ(dialog.GetCancelButton()->GetWidth(), 75u);

  /* a cancel goes to the callback, the dialog stays */
  ui.Then([&]{
    dialog.GetCancelButton()->Click();
    dialog.SetModalResult(3);
    EXPECT_EQ(calls, 2u);
    dialog.SetModalResult(2);
  });
  EXPECT_EQ(ui.RunModal([&]{ return dialog.ShowModal(); }), 2);
}

TEST(ProgressDialog, RangeChangeDropsThePercentage)
{
  UiTest::Driver ui;
  ProgressDialog dialog(ui.GetMainWindow(), ui.GetLook(), "");
  auto *w = dialog.GetProgressWindow();
  ASSERT_NE(w, nullptr);

  OperationEnvironment &env = dialog;
  env.SetText("Reading flight");
  env.SetProgressRange(10);
  EXPECT_EQ(w->GetBar().GetText(), "Reading flight");
  env.SetProgressPosition(5);
  EXPECT_EQ(w->GetBar().GetText(), "Reading flight \xe2\x80\x93 50%");

  env.SetProgressRange(20);
  EXPECT_EQ(w->GetBar().GetText(), "Reading flight");
  env.SetProgressPosition(25);
  EXPECT_EQ(w->GetBar().GetText(), "Reading flight \xe2\x80\x93 100%");

  /* an environment that never cancels and drops errors */
  env.SetErrorMessage("ignored");
  EXPECT_FALSE(env.IsCancelled());
}

namespace {

/** Suspends until a socket becomes readable, which never happens. */
class NeverAwaitable {
  SocketEvent event;
  std::coroutine_handle<> continuation;

public:
  NeverAwaitable(EventLoop &loop, int fd)
    :event(loop, [this](unsigned){ continuation.resume(); },
           SocketDescriptor{fd}) {}

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) noexcept {
    continuation = h;
    event.Schedule(SocketEvent::READ);
  }
  void await_resume() const noexcept {}
};

/** An event loop on a thread of its own. */
class LoopThread {
  AsioThread thread;

public:
  EventLoop &loop = thread.GetEventLoop();

  LoopThread() { thread.Start(); }
  ~LoopThread() noexcept { thread.Stop(); }
};

} // namespace

TEST(CoDialog, CancelWhileWaitingReturnsPromptlyAndNeverCompletes)
{
  UiTest::Driver ui;
  LoopThread io;
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);

  std::atomic_bool waiting{false}, completed{false};
  auto task = [&]() -> Co::Task<void> {
    waiting = true;
    co_await NeverAwaitable(io.loop, fds[0]);
    completed = true;
  };

  PluggableOperationEnvironment env;
  ui.Then([&]{
    WaitFlag(waiting);
    /* the task reports through the plugged environment meanwhile */
    EXPECT_NE(env.GetOperationEnvironment(), nullptr);
  });
  ui.Key(SDLK_ESCAPE);

  bool result = true;
  const auto start = std::chrono::steady_clock::now();
  ui.RunModal([&]{
    result = ShowCoDialog(ui.GetMainWindow(), ui.GetLook(), "Upload",
                          task(), &env, io.loop);
    return 0;
  });
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_FALSE(result);
  EXPECT_EQ(env.GetOperationEnvironment(), nullptr);

  /* readable now: a frame still alive would complete */
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(completed);
  close(fds[0]);
  close(fds[1]);
}

TEST(CoDialog, CompletionAndException)
{
  UiTest::Driver ui;
  LoopThread io;

  auto ok = []() -> Co::Task<void> { co_return; };
  bool result = false;
  ui.RunModal([&]{
    result = ShowCoDialog(ui.GetMainWindow(), ui.GetLook(), "", ok(),
                          nullptr, io.loop);
    return 0;
  });
  EXPECT_TRUE(result);

  auto fail = []() -> Co::Task<void> {
    throw std::runtime_error("HTTP 500");
    co_return;
  };
  bool caught = false;
  ui.RunModal([&]{
    try {
      ShowCoDialog(ui.GetMainWindow(), ui.GetLook(), "", fail(), nullptr,
                   io.loop);
    } catch (const std::runtime_error &) {
      caught = !ui.GetMainWindow().HasDialog();
    }
    return 0;
  });
  EXPECT_TRUE(caught);
  EXPECT_FALSE(ui.TimedOut());
}

TEST(ProgressWidget, TextKeptUntilPreparedAndSizes)
{
  const LayoutValues layout;
  UiTest::Driver ui;
  ProgressWidget w(ui.GetLook(), "Waiting");
  EXPECT_EQ(w.GetMinimumSize(), (PixelSize{20, 20}));
  EXPECT_EQ(w.GetMaximumSize(), (PixelSize{4096, 20}));

  w.SetProgressRange(100);  /* nothing to show it yet */
  w.Prepare(ui.GetMainWindow(), {0, 0, 200, 20});
  ASSERT_NE(w.GetBar(), nullptr);
  EXPECT_EQ(w.GetBar()->GetText(), "Waiting");
  w.SetProgressRange(100);
  w.SetProgressPosition(30);
  w.SetText("Halfway");
  EXPECT_EQ(w.GetBar()->GetRange(), 100u);
  EXPECT_EQ(w.GetBar()->GetPosition(), 30u);
  EXPECT_EQ(w.GetBar()->GetText(), "Halfway");
  w.Unprepare();
  EXPECT_EQ(w.GetBar(), nullptr);
}
