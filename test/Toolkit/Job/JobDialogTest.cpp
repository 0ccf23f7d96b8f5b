#include "JobTestUtil.hpp"
#include "Toolkit/Job/Job.hpp"
#include "Toolkit/Job/JobProgressDialog.hpp"

#include <atomic>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

using Strings = std::vector<std::string>;

/**
 * The dialog layer's progress dialog as far as jobs use it: its
 * environment notes the reports, and the modal result is noted in the
 * same log.  Like the real one, a cancel result with a Cancel button
 * calls the button's callback and leaves the dialog open.
 */
class FakeProgressDialog final : public JobProgressDialog {
public:
  RecordingEnvironment env;
  std::function<void()> cancel_callback;
  bool has_cancel_button = false;

  /** runs on the UI thread when the modal loop is about to start */
  std::function<void()> before_loop;

  int result = 0;

  OperationEnvironment &GetProgressEnvironment() noexcept override {
    return env;
  }

  void AddCancelButton(std::function<void()> callback) override {
    has_cancel_button = true;
    cancel_callback = std::move(callback);
  }

  void SetModalResult(int r) noexcept override {
    if (r == RESULT_CANCEL && cancel_callback) {
      env.Note("cancel pressed");
      cancel_callback();
      return;
    }

    env.Note("result " + std::to_string(r));
    result = r;
  }

  int ShowModal() override {
    EventQueue &queue = *EventQueue::GetInstance();
    UI::EventLoop loop(queue);

    if (before_loop)
      before_loop();

    SDL_Event event;
    while (result == 0 && loop.Get(event))
      loop.Dispatch(event);
    return result;
  }
};

/** Runs a function as the job. */
class FunctionJob final : public Job {
  std::function<void(OperationEnvironment &)> f;

public:
  explicit FunctionJob(std::function<void(OperationEnvironment &)> _f)
    :f(std::move(_f)) {}

  void Run(OperationEnvironment &env) override {
    f(env);
  }
};

/** The UI thread's queue on the real clock. */
class JobDialogTest : public ::testing::Test {
protected:
  std::optional<EventQueue> queue;

  void SetUp() override {
    queue.emplace();
  }
};

} // namespace

TEST_F(JobDialogTest, JobEndingBeforeTheLoopStillClosesTheDialog)
{
  std::atomic_bool ended{false};
  FunctionJob job([&](OperationEnvironment &env){
    env.SetProgressRange(3);
    env.SetProgressPosition(3);
    env.SetText("done");
    ended = true;
  });

  FakeProgressDialog dialog;
  dialog.before_loop = [&]{
    ASSERT_TRUE(WaitFor([&]{ return ended.load(); }));
    /* the job thread's last notification is on its way */
    std::this_thread::sleep_for(20ms);
  };

  EXPECT_TRUE(JobDialog(dialog, job, false));
  EXPECT_FALSE(dialog.has_cancel_button);
  /* the completion comes after the last reports */
  EXPECT_EQ(dialog.env.Get(), (Strings{"text done", "range 3", "position 3",
                                       "result 2"}));
}

TEST_F(JobDialogTest, CancelAnswersFalse)
{
  /* the job stops at the cancel: either quietly or by throwing */
  for (const bool throws : {false, true}) {
    std::atomic_bool cancel_seen{false};
    FunctionJob job([&](OperationEnvironment &env){
      while (!env.IsCancelled())
        env.Sleep(10s);
      cancel_seen = true;
      if (throws)
        throw std::runtime_error("Cancelled by the pilot");
    });

    FakeProgressDialog dialog;
    dialog.before_loop = [&]{
      ASSERT_TRUE(dialog.has_cancel_button);
      dialog.SetModalResult(JobProgressDialog::RESULT_CANCEL);
    };

    const auto start = std::chrono::steady_clock::now();
    if (throws) {
      try {
        JobDialog(dialog, job, true);
        ADD_FAILURE() << "no exception";
      } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Cancelled by the pilot");
      }
    } else {
      EXPECT_FALSE(JobDialog(dialog, job, true));
    }

    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s)
      << "the cancel woke the sleeping job";
    EXPECT_TRUE(cancel_seen);
    /* the dialog stayed open until the job had ended */
    EXPECT_EQ(dialog.env.Get(), (Strings{"cancel pressed", "result 2"}));
  }
}

TEST_F(JobDialogTest, JobThrowingAtOnceIsRethrownAfterTheCompletion)
{
  FunctionJob job([](OperationEnvironment &env){
    env.SetText("trying");
    throw std::runtime_error("Port busy");
  });

  FakeProgressDialog dialog;
  try {
    JobDialog(dialog, job, true);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "Port busy");
  }

  EXPECT_EQ(dialog.env.Get(), (Strings{"text trying", "result 2"}));
}

TEST_F(JobDialogTest, ReturnsOnlyAfterASlowJobEnded)
{
  /* a job that ignores the cancel for longer than a join logs about */
  std::atomic_bool ended{false};
  FunctionJob job([&](OperationEnvironment &){
    std::this_thread::sleep_for(12s);
    ended = true;
  });

  FakeProgressDialog dialog;
  /* the window was closed: the loop ends at once, cancelled */
  dialog.before_loop = [&]{ dialog.result = JobProgressDialog::RESULT_CANCEL; };

  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(JobDialog(dialog, job, false));
  EXPECT_TRUE(ended);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 12s);
}
