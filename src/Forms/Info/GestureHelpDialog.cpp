#include "GestureHelpDialog.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Scroll/VScrollWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/RichTextWidget.hpp"
#include "Foundation/OS/Translation.hpp"

/* one translation key for the whole page */
static constexpr const char gesture_help[] = N_(
  "# Gesture Navigation\n"
  "Draw these gestures on the map with one finger or the mouse.\n"
  "\n"
  "- ![](resource:IDB_GESTURE_UP) **Swipe Up** (U): Zoom in\n"
  "- ![](resource:IDB_GESTURE_DOWN) **Swipe Down** (D): Zoom out\n"
  "- ![](resource:IDB_GESTURE_RIGHT) **Swipe Right** (R): Previous screen mode\n"
  "- ![](resource:IDB_GESTURE_LEFT) **Swipe Left** (L): Next screen mode\n"
  "- ![](resource:IDB_GESTURE_UD) **Up-Down** (UD): Auto zoom\n"
  "- ![](resource:IDB_GESTURE_DU) **Down-Up** (DU): Menu\n"
  "- ![](resource:IDB_GESTURE_DR) **Down-Right** (DR): Waypoint details\n"
  "- ![](resource:IDB_GESTURE_DL) **Down-Left** (DL): Alternates\n"
  "- ![](resource:IDB_GESTURE_LU) **Left-Up** (LU): Recently used waypoints\n"
  "- ![](resource:IDB_GESTURE_RD) **Right-Down** (RD): Task manager\n"
  "- ![](resource:IDB_GESTURE_URD) **Up-Right-Down** (URD): Analysis\n"
  "- ![](resource:IDB_GESTURE_LDR) **Left-Down-Right** (LDR): Checklist\n"
  "- ![](resource:IDB_GESTURE_URDL) **Up-Right-Down-Left** (URDL): Pan mode\n"
  "- ![](resource:IDB_GESTURE_LDRDL) **Left-Down-Right-Down-Left** (LDRDL): Status\n"
  "- ![](resource:IDB_GESTURE_ULDR) **Up-Left-Down-Right** (ULDR): Quick menu\n"
  "\n"
  "A long press on the map switches to pan mode; press again to leave it.\n");

const char *
GetGestureHelpText() noexcept
{
  return TranslateText(gesture_help);
}

void
dlgGestureHelpShowModal()
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return;

  const DialogLook &look = UIGlobals::GetDialogLook();
  auto text = std::make_unique<RichTextWidget>(&look, GetGestureHelpText());
  WidgetDialog dialog(WidgetDialog::Full{}, *main, look,
                      TranslateText("Gesture Help"),
                      std::make_unique<VScrollWidget>(look, std::move(text),
                                                      true));
  dialog.AddButton(TranslateText("Close"), 2);
  dialog.ShowModal();
}
