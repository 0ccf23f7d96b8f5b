#include "NOAAListWidget.hpp"
#include "NOAAFormatter.hpp"
#include "NOAAUpdater.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/Dialog/ButtonPanelWidget.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Entry/TextEntryDialog.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/Progress/JobDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/LargeTextWidget.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "NetClient/Curl/Global.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/PluggableOperationEnvironment.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/TruncateString.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

void
DrawNOAAStationRow(Canvas &canvas, const PixelRect &rc,
                   const NOAAStore::Item &station,
                   TwoTextRowsRenderer &renderer) noexcept
{
  std::string first = station.code;
  if (station.parsed_metar_available && station.parsed_metar.name_available) {
    first += ": ";
    first += station.parsed_metar.name;
  }
  renderer.DrawFirstRow(canvas, rc, first);

  renderer.DrawSecondRow(canvas, rc,
                         station.metar_available
                         ? station.metar.content
                         : TranslateText("No METAR available"));
}

namespace {

Co::Task<void>
UpdateTask(std::string server, std::vector<NOAA::StationResult> &results,
           CurlGlobal &curl, ProgressListener &progress)
{
  co_await NOAA::UpdateAll(std::move(server), results, curl, progress);
}

/**
 * Downloads @p results under the "Download" progress dialog and copies
 * what arrived into the store, here on the UI thread.  True when the
 * download ran to its end.
 */
bool
RunUpdate(NOAAStore &store, std::vector<NOAA::StationResult> results)
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr || global_curl == nullptr)
    return false;

  PluggableOperationEnvironment env;
  bool completed = false;
  try {
    completed = ShowCoDialog(*main, UIGlobals::GetDialogLook(),
                             TranslateText("Download"),
                             UpdateTask(NOAA::GetServerUrl(), results,
                                        *global_curl, env),
                             &env, global_curl->GetEventLoop());
  } catch (...) {
    ShowError(std::current_exception(), TranslateText("Download"));
  }

  /* the task is gone now: its records are ours, also after a cancel */
  for (const auto &result : results)
    NOAA::Apply(store, result);
  return completed;
}

bool
AskRemove(const NOAAStore::Item &station)
{
  char question[256];
  snprintf(question, sizeof(question),
           TranslateText("Do you want to remove station %s?"), station.code);
  return show_message_box(question, TranslateText("Remove"),
                        MB_YESNO | MB_ICONQUESTION) == IDYES;
}

/* sized to its text, which it keeps itself */
class NOAADetailsWidget final : public ScrollableLargeTextWidget {
  WidgetDialog &dialog;
  NOAAStore &store;
  NOAAStore::Item &station;

public:
  bool removed = false;

  NOAADetailsWidget(WidgetDialog &_dialog, NOAAStore &_store,
                    NOAAStore::Item &_station)
    :ScrollableLargeTextWidget(UIGlobals::GetDialogLook(),
                               FormatNOAADetails(_station).c_str()),
     dialog(_dialog), store(_store), station(_station) {}

  void CreateButtons() {
    dialog.AddButton(TranslateText("Update"), [this]{ Update(); });
    dialog.AddButton(TranslateText("Remove"), [this]{ Remove(); });
    dialog.AddButton(TranslateText("Close"), 3);
  }

  void Show(const PixelRect &rc) override {
    Refresh();
    ScrollableLargeTextWidget::Show(rc);
  }

private:
  void Refresh() {
    SetText(FormatNOAADetails(station).c_str());

    std::string caption = TranslateText("METAR and TAF");
    caption += ": ";
    if (station.parsed_metar_available && station.parsed_metar.name_available) {
      char buffer[256];
      snprintf(buffer, sizeof(buffer), "%s (%s)", station.parsed_metar.name,
               station.code);
      caption += buffer;
    } else
      caption += station.code;
    char cut[100];
    CopyTruncateString(cut, sizeof(cut), caption);
    dialog.SetCaption(cut);
  }

  void Update() {
    std::vector<NOAA::StationResult> results;
    results.emplace_back(station);
    if (RunUpdate(store, std::move(results)))
      Refresh();
  }

  void Remove() {
    if (!AskRemove(station))
      return;
    store.Remove(station);
    store.SaveToProfile();
    removed = true;
    dialog.SetModalResult(3);
  }
};

class NOAAListWidget final : public ListWidget {
  struct ListItem {
    char code[5];
    NOAAStore::Item *station;
  };

  std::vector<ListItem> stations;
  TwoTextRowsRenderer row_renderer;

  Button *details_button = nullptr, *add_button = nullptr;
  Button *update_button = nullptr, *remove_button = nullptr;

public:
  void CreateButtons(ButtonPanel &panel) {
    details_button = &panel.Add(TranslateText("Details"),
                                [this]{ OpenDetails(GetList().GetCursorIndex()); });
    details_button->SetSelected(true);
    add_button = &panel.Add(TranslateTextInContext("Button", "Add"),
                            [this]{ AddClicked(); });
    update_button = &panel.Add(TranslateText("Update"),
                               [this]{ UpdateClicked(); });
    remove_button = &panel.Add(TranslateText("Remove"),
                               [this]{ RemoveClicked(); });
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    const DialogLook &look = UIGlobals::GetDialogLook();
    CreateList(parent, look, rc,
               row_renderer.CalculateLayout(look.text_font, look.small_font));
    UpdateList();
  }

  void Unprepare() noexcept override {
    DeleteWindow();
  }

  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned index) noexcept override {
    if (stations.empty()) {
      row_renderer.DrawFirstRow(canvas, rc, TranslateText("None"));
      row_renderer.DrawSecondRow(canvas, rc,
                                 TranslateText("Press here to add a station"));
      return;
    }
    if (index < stations.size())
      DrawNOAAStationRow(canvas, rc, *stations[index].station, row_renderer);
  }

  bool CanActivateItem(unsigned) const noexcept override {
    return true;
  }

  void OnActivateItem(unsigned index) noexcept override {
    OpenDetails(index);
  }

private:
  static NOAAStore *Store() noexcept { return GetNOAAStore(); }

  void UpdateList() noexcept {
    stations.clear();
    if (NOAAStore *store = Store()) {
      for (NOAAStore::Item &i : *store) {
        if (stations.size() >= NOAAStore::MAX_STATIONS)
          break;
        ListItem item;
        std::copy_n(i.code, sizeof(item.code), item.code);
        item.station = &i;
        stations.push_back(item);
      }
    }
    std::sort(stations.begin(), stations.end(),
              [](const ListItem &a, const ListItem &b) {
                return strcmp(a.code, b.code) < 0;
              });

    auto &list = GetList();
    list.SetLength(std::max<unsigned>(1, unsigned(stations.size())));
    list.Invalidate();

    const unsigned count = Store() != nullptr ? Store()->Count() : 0;
    const bool have = !stations.empty();
    if (add_button != nullptr) {
      add_button->SetEnabled(Store() != nullptr &&
                             count < NOAAStore::MAX_STATIONS);
      details_button->SetEnabled(have);
      update_button->SetEnabled(have);
      remove_button->SetEnabled(have);
    }
  }

  void OpenDetails(unsigned index) noexcept {
    NOAAStore *store = Store();
    if (store == nullptr)
      return;
    if (stations.empty()) {
      AddClicked();
      return;
    }
    if (index >= stations.size())
      return;
    try {
      ShowNOAADetails(*store, *stations[index].station);
    } catch (...) {
      LogError(std::current_exception());
    }
    UpdateList();
  }

  void AddClicked() noexcept {
    NOAAStore *store = Store();
    if (store == nullptr || store->Count() >= NOAAStore::MAX_STATIONS)
      return;

    char code[5] = "";
    if (!TextEntryDialog(code, sizeof(code),
                         TranslateText("Airport ICAO code")))
      return;

    if (const char *problem = CheckNewStationCode(code)) {
      show_message_box(TranslateText(problem), TranslateText("Error"), MB_OK);
      return;
    }

    NOAAStore::Item &station = store->AddStation(code);
    try {
      store->SaveToProfile();
    } catch (...) {
      LogError(std::current_exception());
    }

    std::vector<NOAA::StationResult> results;
    results.emplace_back(station);
    RunUpdate(*store, std::move(results));
    UpdateList();
  }

  void UpdateClicked() noexcept {
    if (NOAAStore *store = Store()) {
      RunUpdate(*store, NOAA::MakeResults(*store));
      UpdateList();
    }
  }

  void RemoveClicked() noexcept {
    NOAAStore *store = Store();
    const unsigned index = GetList().GetCursorIndex();
    if (store == nullptr || index >= stations.size())
      return;

    NOAAStore::Item &station = *stations[index].station;
    if (!AskRemove(station))
      return;
    store->Remove(station);
    try {
      store->SaveToProfile();
    } catch (...) {
      LogError(std::current_exception());
    }
    UpdateList();
  }
};

class NOAAListPanel final : public ButtonPanelWidget {
  bool buttons_created = false;

public:
  NOAAListPanel()
    :ButtonPanelWidget(std::make_unique<NOAAListWidget>(),
                       Alignment::BOTTOM) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    if (!buttons_created) {
      static_cast<NOAAListWidget &>(GetWidget()).CreateButtons(GetButtonPanel());
      buttons_created = true;
    }
    ButtonPanelWidget::Prepare(parent, rc);
  }
};

} // namespace

std::unique_ptr<Widget>
CreateNOAAListTab()
{
  return std::make_unique<NOAAListPanel>();
}

bool
ShowNOAADetails(NOAAStore &store, NOAAStore::Item &station)
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return false;

  TWidgetDialog<NOAADetailsWidget>
    dialog(WidgetDialog::Auto{}, *main, UIGlobals::GetDialogLook(),
           TranslateText("METAR and TAF"));
  NOAADetailsWidget &widget = dialog.CreateWidget(dialog, store, station);
  widget.CreateButtons();
  dialog.ShowModal();
  return widget.removed;
}
