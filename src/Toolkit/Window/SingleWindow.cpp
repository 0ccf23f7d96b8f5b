#include "SingleWindow.hpp"
#include "ModalForm.hpp"
#include "EventQueue.hpp"

#include <algorithm>

namespace UI {

SingleWindow::~SingleWindow() noexcept
{
  /* here, while OnDestroy() is still ours */
  Destroy();
}

PixelRect
SingleWindow::GetDialogArea(const PixelRect &rc) const noexcept
{
  const unsigned height = unsigned(std::max(rc.bottom - rc.top, 0));
  PixelRect area = rc;
  area.bottom -= int(std::min(reserved_height, height / 2));
  return area;
}

void
SingleWindow::SetBottomWindow(Window *window, unsigned height)
{
  if (window == nullptr)
    height = 0;

  bottom_window = window;
  if (height == reserved_height)
    return;

  /* the open dialogs stay where they are, so that a strip coming or
     going never moves a button under the pilot's finger; the next
     dialog and a resize use the new area */
  reserved_height = height;
}

void
SingleWindow::AddDialog(ModalForm &form)
{
  dialogs.push_back(&form);
  /* first, so that a strip the change reserves is already outside the
     new dialog's area */
  OnDialogsChanged();
  dialog_area = GetDialogArea(GetClientRect());
  form.ReinitialiseLayout(dialog_area);
}

void
SingleWindow::RemoveDialog() noexcept
{
  if (dialogs.empty())
    return;

  dialogs.pop_back();
  OnDialogsChanged();
}

void
SingleWindow::CancelDialog() noexcept
{
  if (ModalForm *form = GetTopDialog())
    form->SetModalResult(ModalForm::RESULT_CANCEL);
}

bool
SingleWindow::OnClose()
{
  if (dialogs.empty())
    return TopWindow::OnClose();

  /* the dialogs go first, one per request */
  CancelDialog();
  return true;
}

void
SingleWindow::OnDestroy() noexcept
{
  TopWindow::OnDestroy();

  if (EventQueue *queue = EventQueue::GetInstance())
    queue->Quit();
}

void
SingleWindow::RelayoutDialogs(PixelSize size, const PixelRect &new_area)
{
  const PixelSize old_area_size = dialog_area.GetSize();

  for (auto i = dialogs.rbegin(); i != dialogs.rend(); ++i) {
    ModalForm &form = **i;
    Window &window = form.GetFormWindow();

    if (form.IsMaximised()) {
      const PixelSize old_size = window.GetSize();
      window.Move(PixelRect{size});
      if (window.GetSize() == old_size)
        /* Move() resized nothing; the form still lays out again */
        window.OnResize(window.GetSize());
    } else {
      const PixelSize s = window.GetSize();
      if (s.width >= old_area_size.width && s.height >= old_area_size.height)
        /* it filled the area: it fills the new one */
        window.Move(new_area);
      else
        form.ReinitialiseLayout(new_area);
    }

    window.Invalidate();
  }

  dialog_area = new_area;
}

void
SingleWindow::OnResize(PixelSize new_size)
{
  RelayoutDialogs(new_size, GetDialogArea(PixelRect{new_size}));
  TopWindow::OnResize(new_size);
}

} // namespace UI
