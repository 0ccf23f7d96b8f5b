#include "WeatherDialog.hpp"
#include "CredentialGate.hpp"
#include "OverlayList.hpp"
#include "Weather/OverlayRegistry.hpp"
#include "Weather/NOAA/NOAAListWidget.hpp"
#include "Weather/PCMet/ConfigPanel.hpp"
#include "Weather/PCMet/PCMetWidgets.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/BasicWidgets.hpp"
#include "Forms/Widget/TabWidget.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/UTF8.hpp"
#include "Toolkit/Look/DialogLook.hpp"

#include <cstdio>
#include <cstring>

namespace {

/** Process-wide: the tab the dialog was last closed on. */
unsigned last_tab = 0;

/** A registered tab; account services behind their gate. */
void
AddRegisteredTab(std::vector<WeatherDialogTab> &tabs, unsigned index,
                 const char *name, WeatherOverlayKind kind)
{
  const auto *tab = WeatherMapOverlay::FindDialogTab(kind);
  if (tab == nullptr || !tab->create)
    return;

  std::function<std::unique_ptr<Widget>()> create = tab->create;
  if (tab->has_credentials && tab->create_login)
    create = [has = tab->has_credentials, login = tab->create_login,
              content = tab->create]() -> std::unique_ptr<Widget> {
      return std::make_unique<WeatherCredentialGateWidget>(has, login, content);
    };

  /* service names are not translated */
  tabs.push_back({index, name, tab->caption, std::move(create)});
}

} // namespace

std::vector<WeatherDialogTab>
GetWeatherDialogTabs()
{
  using WeatherMapOverlay::FindDialogTab;

  std::vector<WeatherDialogTab> tabs;
  AddRegisteredTab(tabs, 0, "skysight", WeatherOverlayKind::SKYSIGHT);
  tabs.push_back({1, "list", TranslateText("METAR and TAF"), CreateNOAAListTab});
  AddRegisteredTab(tabs, 2, "xctherm", WeatherOverlayKind::XCTHERM);
  AddRegisteredTab(tabs, 3, "rasp", WeatherOverlayKind::RASP);
  AddRegisteredTab(tabs, 4, "edl", WeatherOverlayKind::EDL);
  tabs.push_back({5, "pc_met", "Flugwetter", []() -> std::unique_ptr<Widget> {
    return std::make_unique<WeatherCredentialGateWidget>(
      HasPCMetCredentials,
      [] { return CreatePCMetConfigPanel(false); },
      CreatePCMetTabWidget);
  }});
  tabs.push_back({6, "overlay", TranslateText("Overlay"),
                  CreateWeatherOverlayTab});
  return tabs;
}

std::string
FormatWeatherDialogCaption(const char *tab_caption)
{
  char buffer[128];
  const int n = std::snprintf(buffer, sizeof(buffer), "%s: %s",
                              TranslateText("Weather"), tab_caption);
  if (n >= int(sizeof(buffer)))
    CropIncompleteUTF8(buffer);
  return buffer;
}

unsigned
GetWeatherDialogLastTab() noexcept
{
  return last_tab;
}

void
ShowWeatherDialog(const char *tab)
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return;

  const std::vector<WeatherDialogTab> tabs = GetWeatherDialogTabs();
  if (tabs.empty())
    return;

  WidgetDialog *dialog_ptr = nullptr;
  auto tab_widget = std::make_unique<TabWidget>(
    TabWidget::Orientation::AUTO,
    std::make_unique<ButtonWidget>(UIGlobals::GetDialogLook().button,
                                   TranslateText("Close"),
                                   [&dialog_ptr]{
                                     if (dialog_ptr != nullptr)
                                       dialog_ptr->SetModalResult(2);
                                   }));
  TabWidget &tab_pager = *tab_widget;

  /* the named tab, else the last one, else the first */
  unsigned current = 0;
  bool named = false;
  for (unsigned i = 0; i < tabs.size(); ++i) {
    tab_pager.AddTab(tabs[i].create(), tabs[i].caption);
    if (tab != nullptr && std::strcmp(tab, tabs[i].name) == 0) {
      current = i;
      named = true;
    }
  }
  if (!named)
    for (unsigned i = 0; i < tabs.size(); ++i)
      if (tabs[i].index == last_tab)
        current = i;

  WidgetDialog dialog(WidgetDialog::Auto{}, *parent, UIGlobals::GetDialogLook(),
                      TranslateText("Status"), std::move(tab_widget));
  dialog_ptr = &dialog;

  auto update_caption = [&dialog, &tab_pager, &tabs]{
    const unsigned i = tab_pager.GetCurrentIndex();
    dialog.SetCaption(FormatWeatherDialogCaption(
      i < tabs.size() ? tabs[i].caption.c_str() : ""));
  };

  dialog.GetManagedWidget().Prepare();
  tab_pager.SetCurrent(current);
  update_caption();
  tab_pager.SetPageFlippedCallback(update_caption);

  dialog.ShowModal();

  const unsigned i = tab_pager.GetCurrentIndex();
  if (i < tabs.size())
    last_tab = tabs[i].index;

  if (dialog.GetChanged())
    Profile::Save();
}
