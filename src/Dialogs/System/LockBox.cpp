#include "LockBox.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Form/Form.hpp"
#include "Forms/UIGlobals.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Window/SingleWindow.hpp"

PixelRect
LockBoxRect(PixelSize size, unsigned s) noexcept
{
  const int left = int(size.width * 0.25) - int(s);
  const int top = int(size.height * 0.75) - int(s);
  return {left, top, left + int(s), top + int(s)};
}

void
ShowLockBox()
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return;

  const DialogLook &look = UIGlobals::GetDialogLook();
  const PixelRect client = main->GetClientRect();
  PixelRect rc = LockBoxRect(client.GetSize(), Layout::min_control_height);
  rc.left += client.left;
  rc.right += client.left;
  rc.top += client.top;
  rc.bottom += client.top;

  WndForm form(*main, look, rc);
  WindowStyle style;
  Button button(form.GetClientAreaWindow(), look.button, "U",
                form.GetClientAreaRect(), style,
                form.MakeModalResultCallback(2));
  form.ShowModal();
}
