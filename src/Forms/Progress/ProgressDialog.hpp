#pragma once

#include "Forms/Form/Form.hpp"
#include "Forms/Controls/Button.hpp"
#include "Toolkit/Controls/ProgressWindow.hpp"
#include "Toolkit/Job/JobProgressDialog.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include <functional>
#include <memory>

/**
 * A modal form that shows a message and a progress bar over the whole
 * top window, and is itself the environment that reports to it.  It
 * never reports a cancel and ignores error messages: the owner decides
 * how a Cancel press stops the operation (AddCancelButton()).
 */
class ProgressDialog : public WndForm, public QuietOperationEnvironment,
                       public JobProgressDialog {
  std::unique_ptr<ProgressWindow> progress;
  std::unique_ptr<Button> cancel_button;
  std::function<void()> cancel_callback;

public:
  ProgressDialog(UI::SingleWindow &parent, const DialogLook &look,
                 const char *caption);
  ~ProgressDialog() noexcept override;

  /** Null when the window could not be made (no display). */
  ProgressWindow *GetProgressWindow() noexcept { return progress.get(); }

  Button *GetCancelButton() noexcept { return cancel_button.get(); }

  /** The Cancel rectangle in a client area @p client. */
  [[gnu::pure]] static PixelRect CancelRect(const PixelRect &client) noexcept;

  /* JobProgressDialog */
  OperationEnvironment &GetProgressEnvironment() noexcept override {
    return *this;
  }

  /**
   * Creates the translated "Cancel" button at the top right; its
   * cancel result calls @p callback instead of ending the dialog (an
   * empty one lets the cancel end it).
   */
  void AddCancelButton(std::function<void()> callback) override;

  int ShowModal() override { return WndForm::ShowModal(); }

  /* WndForm */
  void SetModalResult(int result) noexcept override;
  void ReinitialiseLayout(const PixelRect &parent_rc) override;

  /* OperationEnvironment */
  void SetText(const char *text) noexcept override;
  void SetProgressRange(unsigned range) noexcept override;
  void SetProgressPosition(unsigned position) noexcept override;

  /* Window */
  void OnResize(PixelSize new_size) override;

private:
  void LayoutChildren() noexcept;
};
