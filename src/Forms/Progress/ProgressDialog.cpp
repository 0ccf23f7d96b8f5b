#include "ProgressDialog.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Window/SingleWindow.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"

static int
ScaleUnits(unsigned n) noexcept
{
  return int((std::uint64_t(n) * Layout::scale_1024) >> 10);
}

ProgressDialog::ProgressDialog(UI::SingleWindow &parent,
                               const DialogLook &_look, const char *caption)
  :WndForm(parent, _look, parent.GetClientRect(),
           caption != nullptr ? caption : "")
{
  SetFullWindow(true);

  try {
    progress = std::make_unique<ProgressWindow>(GetClientAreaWindow());
  } catch (...) {
    /* a dialog without its display still ends when the job ends */
    LogError(std::current_exception());
  }

  LayoutChildren();
}

ProgressDialog::~ProgressDialog() noexcept
{
  cancel_button.reset();
  progress.reset();
}

PixelRect
ProgressDialog::CancelRect(const PixelRect &client) noexcept
{
  PixelRect rc = client;
  rc.left = rc.right - ScaleUnits(75);
  rc.bottom = rc.top + int(Layout::control_height);
  return rc;
}

void
ProgressDialog::LayoutChildren() noexcept
{
  const PixelRect client = GetClientAreaWindow().IsDefined()
    ? GetClientAreaWindow().GetClientRect()
    : PixelRect{};

  if (progress != nullptr)
    progress->Move(client);

  if (cancel_button != nullptr) {
    cancel_button->Move(CancelRect(client));
    cancel_button->BringToTop();
  }
}

void
ProgressDialog::AddCancelButton(std::function<void()> callback)
{
  WindowStyle style;
  style.TabStop();
  cancel_button = std::make_unique<Button>(
    GetClientAreaWindow(), look.button, TranslateText("Cancel"),
    CancelRect(GetClientAreaWindow().GetClientRect()), style,
    MakeModalResultCallback(UI::ModalForm::RESULT_CANCEL));
  cancel_button->BringToTop();
  cancel_callback = std::move(callback);
}

void
ProgressDialog::SetModalResult(int result) noexcept
{
  if (result == UI::ModalForm::RESULT_CANCEL && cancel_callback) {
    cancel_callback();
    return;
  }

  WndForm::SetModalResult(result);
}

void
ProgressDialog::ReinitialiseLayout(const PixelRect &)
{
  /* always the whole top window, not the dialog area */
  Move(GetMainWindow().GetClientRect());
}

void
ProgressDialog::OnResize(PixelSize new_size)
{
  WndForm::OnResize(new_size);
  LayoutChildren();
}

void
ProgressDialog::SetText(const char *text) noexcept
{
  if (progress != nullptr)
    progress->SetMessage(text);
}

void
ProgressDialog::SetProgressRange(unsigned range) noexcept
{
  if (progress != nullptr)
    progress->SetRange(0, range);
}

void
ProgressDialog::SetProgressPosition(unsigned position) noexcept
{
  if (progress != nullptr)
    progress->SetValue(position);
}
