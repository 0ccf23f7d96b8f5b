#include "InfoDialogEvents.hpp"
#include "Forms/Info/ChecklistDialog.hpp"
#include "Forms/Info/CreditsDialog.hpp"
#include "Forms/Info/GestureHelpDialog.hpp"
#include "Forms/Info/QuickGuideDialog.hpp"
#include "Forms/UIGlobals.hpp"

namespace InputEvents {

void
eventChecklist(const char *)
{
  dlgChecklistShowModal();
}

void
eventCredits(const char *)
{
  if (auto *main = UIGlobals::GetMainWindow())
    dlgCreditsShowModal(*main);
}

void
eventQuickGuide(const char *)
{
  /* from the menu: the guide always, the disclaimer when still due */
  dlgQuickGuideShowModal(true);
}

void
eventGestureHelp(const char *)
{
  dlgGestureHelpShowModal();
}

} // namespace InputEvents
