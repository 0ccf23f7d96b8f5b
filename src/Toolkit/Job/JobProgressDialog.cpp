#include "JobProgressDialog.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <exception>

bool
JobDialog(JobProgressDialog &dialog, Job &job, bool cancellable)
{
  DialogJobThread thread(dialog, job);

  try {
    thread.Start();
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "Failed to start the job");
    return false;
  }

  if (cancellable)
    dialog.AddCancelButton([&thread]{ thread.Cancel(); });

  int result = dialog.ShowModal();
  if (thread.IsCancelled())
    result = JobProgressDialog::RESULT_CANCEL;

  /* a job still running sees the cancel; then wait for its end */
  thread.Cancel();
  thread.Join();

  return result == JobProgressDialog::RESULT_OK;
}
