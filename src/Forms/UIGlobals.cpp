#include "UIGlobals.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Look/IconLook.hpp"
#include "FlightData/Settings/UISettings.hpp"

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

const DialogSettings &
GetDefaultDialogSettings() noexcept
{
  static const DialogSettings settings = [] {
    DialogSettings s;
    s.SetDefaults();
    return s;
  }();
  return settings;
}
