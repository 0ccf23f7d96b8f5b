#pragma once

#include "JobThread.hpp"

#include <functional>

class Job;
class OperationEnvironment;

/**
 * What running a job under a modal progress dialog needs of the dialog:
 * the dialog layer's progress dialog implements it.  UI thread.
 */
class JobProgressDialog {
public:
  /** The modal results used here. */
  static constexpr int RESULT_OK = 2;
  static constexpr int RESULT_CANCEL = 3;

  virtual ~JobProgressDialog() noexcept = default;

  /** The environment that shows range, position and text. */
  virtual OperationEnvironment &GetProgressEnvironment() noexcept = 0;

  /**
   * Adds the Cancel button; pressing it (a cancel result) calls
   * @p callback and leaves the dialog open.  The callback is valid only
   * until JobDialog() returns.
   */
  virtual void AddCancelButton(std::function<void()> callback) = 0;

  /** Runs the modal loop until a result is set; returns it. */
  virtual int ShowModal() = 0;

  /** Ends the modal loop with @p result. */
  virtual void SetModalResult(int result) noexcept = 0;
};

/** A job thread that reports to a progress dialog and ends its modal
    loop with the OK result when the job has ended. */
class DialogJobThread final : public JobThread {
  JobProgressDialog &dialog;

public:
  DialogJobThread(JobProgressDialog &_dialog, Job &job) noexcept
    :JobThread(_dialog.GetProgressEnvironment(), job), dialog(_dialog) {}

protected:
  void OnComplete() noexcept override {
    dialog.SetModalResult(JobProgressDialog::RESULT_OK);
  }
};

/**
 * Runs @p job on a job thread while @p dialog is shown modally; with
 * @p cancellable the dialog gets a Cancel button that cancels the job.
 * Returns true when the job ran to its end and was not cancelled; false
 * when it was cancelled or the thread could not be started (logged).
 * Whatever the outcome, the job has ended when this returns; what it
 * threw is rethrown here.
 */
bool
JobDialog(JobProgressDialog &dialog, Job &job, bool cancellable);
