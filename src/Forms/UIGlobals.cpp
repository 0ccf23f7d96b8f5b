#include "UIGlobals.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Look/IconLook.hpp"

const DialogLook &
GetDefaultDialogLook()
{
  static DialogLook *look = [] {
    /* never freed: dialogs may still refer to it at exit */
    auto *l = new DialogLook();
    l->Initialise(false);
    return l;
  }();
  return *look;
}

const IconLook &
GetDefaultIconLook() noexcept
{
  static const IconLook look{};
  return look;
}
