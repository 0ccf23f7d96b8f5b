#include "AccessDialog.hpp"
#include "AccessDialogPlacement.hpp"
#include "InfoBoxesHooks.hpp"
#include "InfoBoxFactory.hpp"
#include "InfoBoxManager.hpp"
#include "Content/Base.hpp"

#include "FlightData/Settings/InfoBoxSettings.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/BasicWidgets.hpp"
#include "Forms/Widget/TabWidget.hpp"
#include "Foundation/OS/Translation.hpp"

void
dlgInfoBoxAccessShowModeless(unsigned id, const InfoBoxPanel *panels)
{
  CloseInfoBoxAccessDialog();

  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return;

  const InfoBoxSettings &settings = InfoBoxHooks::get_settings();
  const unsigned set = InfoBoxHooks::get_panel_in_effect();
  const char *name = id < InfoBoxSettings::MAX_CONTENTS &&
    set < InfoBoxSettings::MAX_PANELS
    ? InfoBoxFactory::GetName(settings.panels[set].contents[id])
    : nullptr;

  auto tabs_widget = std::make_unique<TabWidget>();
  TabWidget &tabs = *tabs_widget;

  WidgetDialog dialog(*parent, UIGlobals::GetDialogLook(),
                      InfoBoxHooks::get_map_area(),
                      name != nullptr ? TranslateText(name) : "",
                      std::move(tabs_widget));
  SetInfoBoxAccessDialog(&dialog, int(id));

  if (panels != nullptr) {
    for (const InfoBoxPanel *p = panels; !p->IsEnd(); ++p) {
      if (p->load == nullptr)
        continue;
      if (auto page = p->load(id))
        tabs.AddTab(std::move(page), TranslateText(p->caption));
    }
  }

  tabs.AddTab(std::make_unique<ActionWidget>([&dialog]{
    dialog.SetModalResult(2);
  }), TranslateText("Close"));

  /* the tab bar's side follows the dialog's shape: laid out once in the
     strip, the tabs know the height they need */
  PlaceDialogAtBottom(dialog, tabs);
  dialog.GetManagedWidget().Prepare();
  PlaceDialogAtBottom(dialog, tabs);
  tabs.SetPageFlippedCallback([&dialog, &tabs]{
    /* "Close" reached with the keys: the same as a click on it */
    if (tabs.GetCurrentIndex() + 1 == tabs.GetSize()) {
      dialog.SetModalResult(2);
      return;
    }
    PlaceDialogAtBottom(dialog, tabs);
  });

  const int result = dialog.ShowModal();

  SetInfoBoxAccessDialog(nullptr, -1);
  if (InfoBoxHooks::get_map_view())
    InfoBoxHooks::set_map_bottom_margin(0);

  if (result == ACCESS_DIALOG_PICK_TYPE)
    InfoBoxManager::SelectType(int(id));
}
