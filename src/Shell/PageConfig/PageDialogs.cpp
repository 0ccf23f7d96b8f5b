#include "PageDialogs.hpp"
#include "PageLayoutEditWidget.hpp"

#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/SettingsLoaders.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Shell/Components.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "Shell/Input/InputConfig.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/Pages.hpp"

#include <fmt/format.h>

namespace {

/** Keeps the edited copy; nothing else happens until OK. */
struct CopyListener final : PageLayoutEditWidget::Listener {
  PageLayout layout;

  void OnModified(const PageLayout &l) noexcept override {
    layout = l;
  }
};

} // namespace

bool
StoreEditedPage(PageSettings &settings, ProfileMap &profile, unsigned index,
                PageLayout edited)
{
  if (index >= settings.n_pages)
    return false;
  edited.Normalise();
  if (edited == settings.pages[index])
    return false;
  settings.pages[index] = edited;
  Profile::SavePage(profile, index, edited);
  return true;
}

void
ShowPageSettingsDialog()
{
  UISettings &ui = GetUISettings();
  const unsigned index = GetUIState().pages.current_index;
  if (index >= ui.pages.n_pages)
    return;

  CopyListener listener;
  listener.layout = ui.pages.pages[index];

  const std::string caption = std::string(CutUTF8(
    fmt::format("{} {}", TranslateText("Page"), index + 1), 63));

  auto *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return;

  TWidgetDialog<PageLayoutEditWidget>
    dialog(WidgetDialog::Auto{}, *main, UIGlobals::GetDialogLook(), caption);
  auto &widget = dialog.CreateWidget(UIGlobals::GetDialogLook(), &listener,
                                     ui.info_boxes);
  widget.SetValue(listener.layout);
  listener.layout = widget.GetValue();
  dialog.AddButton(TranslateText("OK"), 2);
  dialog.AddButton(TranslateText("Cancel"), 0);

  if (dialog.ShowModal() != 2)
    return;

  if (!StoreEditedPage(ui.pages, Profile::GetMap(), index, listener.layout))
    return;

  Profile::Save();
  if (auto *w = GetMainWindow())
    PageActions::Update(GetUIState(), ui.pages, *w);
}

void
InstallPageDialogs()
{
  InputEvents::InstallEventSeam("Page settings", [](std::string_view) {
    ShowPageSettingsDialog();
  });
}
