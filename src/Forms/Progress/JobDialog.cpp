#include "JobDialog.hpp"
#include "ProgressDialog.hpp"
#include "Toolkit/Job/ThreadedOperationEnvironment.hpp"
#include "Toolkit/Window/Notify.hpp"
#include "Foundation/OS/Event/AsioThread.hpp"
#include "Foundation/OS/Event/CoInjectTask.hpp"
#include "Foundation/OS/PluggableOperationEnvironment.hpp"

#include <exception>
#include <stdexcept>

bool
JobDialog(UI::SingleWindow &parent, const DialogLook &look,
          const char *caption, Job &job, bool cancellable)
{
  ProgressDialog dialog(parent, look, caption);
  return JobDialog(static_cast<JobProgressDialog &>(dialog), job,
                   cancellable);
}

namespace {

/** The dialog of one ShowCoDialog() run. */
class CoDialog final : public ProgressDialog {
public:
  ThreadedOperationEnvironment env{*this};
  Co::InjectTask inject;
  UI::Notify notify{[this]{ SetModalResult(RESULT_OK); }};
  std::exception_ptr error;

  CoDialog(UI::SingleWindow &parent, const DialogLook &look,
           const char *caption, EventLoop &loop)
    :ProgressDialog(parent, look, caption), inject(loop) {}

  ~CoDialog() noexcept override {
    /* synchronous: the frame is gone on the loop when this returns */
    inject.Cancel();
    notify.ClearNotification();
  }
};

/** Plugs the dialog's environment into the task's; when the call
    ends, however it ends, the task is stopped first and then unplugged,
    so that it never reports into a dialog that is gone. */
class PlugGuard {
  Co::InjectTask &inject;
  PluggableOperationEnvironment *env;

public:
  PlugGuard(Co::InjectTask &_inject, PluggableOperationEnvironment *_env,
            OperationEnvironment &target) noexcept
    :inject(_inject), env(_env) {
    if (env != nullptr)
      env->SetOperationEnvironment(&target);
  }

  ~PlugGuard() noexcept {
    inject.Cancel();
    if (env != nullptr)
      env->SetOperationEnvironment(nullptr);
  }

  PlugGuard(const PlugGuard &) = delete;
  PlugGuard &operator=(const PlugGuard &) = delete;
};

} // namespace

bool
ShowCoDialog(UI::SingleWindow &parent, const DialogLook &look,
             const char *caption, Co::Task<void> task,
             PluggableOperationEnvironment *env, EventLoop &loop)
{
  bool completed = false;
  std::exception_ptr error;

  {
    CoDialog dialog(parent, look, caption, loop);
    PlugGuard plug(dialog.inject, env, dialog.env);

    dialog.AddCancelButton({});

    dialog.inject.Start(std::move(task), [&dialog](std::exception_ptr e) {
      dialog.error = std::move(e);
      dialog.notify.SendNotification();
    });

    const int result = dialog.ShowModal();
    if (result == JobProgressDialog::RESULT_OK) {
      completed = true;
      error = std::move(dialog.error);
    }
  }

  if (error)
    std::rethrow_exception(error);

  return completed;
}

bool
ShowCoDialog(UI::SingleWindow &parent, const DialogLook &look,
             const char *caption, Co::Task<void> task,
             PluggableOperationEnvironment *env)
{
  if (asio_thread == nullptr)
    throw std::runtime_error("No I/O thread");

  return ShowCoDialog(parent, look, caption, std::move(task), env,
                      asio_thread->GetEventLoop());
}
