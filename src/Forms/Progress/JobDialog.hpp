#pragma once

#include "Foundation/OS/Event/CoTask.hpp"

class Job;
class EventLoop;
class PluggableOperationEnvironment;
struct DialogLook;
namespace UI { class SingleWindow; }

/**
 * Runs @p job on a worker thread under a ProgressDialog with @p caption.
 * True when the job ran to its end and was not cancelled (a job that
 * ended while Cancel was pressed counts as cancelled); false also when
 * the thread could not be started.  What the job threw is rethrown after
 * the dialog has closed.
 */
bool
JobDialog(UI::SingleWindow &parent, const DialogLook &look,
          const char *caption, Job &job, bool cancellable = false);

/**
 * Runs @p task on the I/O thread's event loop under a ProgressDialog with
 * a Cancel button.  With @p env, the task's reports reach the dialog
 * through it while it runs.  True when the task completed; false when the
 * dialog was cancelled, and then the task has been destroyed on its loop
 * before this returns and never completes.  What the task threw is
 * rethrown.
 */
bool
ShowCoDialog(UI::SingleWindow &parent, const DialogLook &look,
             const char *caption, Co::Task<void> task,
             PluggableOperationEnvironment *env);

/** The same on @p loop (which another thread runs). */
bool
ShowCoDialog(UI::SingleWindow &parent, const DialogLook &look,
             const char *caption, Co::Task<void> task,
             PluggableOperationEnvironment *env, EventLoop &loop);
