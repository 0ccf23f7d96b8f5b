#include "SkySightWidgets.hpp"
#include "SkySightClient.hpp"
#include "SkySightControls.hpp"
#include "Weather/OverlayRegistry.hpp"
#include "Weather/PageEditor.hpp"
#include "Weather/Selection.hpp"
#include "FlightData/Profile/CredentialStore.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/DataField/DataField.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/Dialog/ButtonPanelWidget.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/LargeTextWidget.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Timer.hpp"
#include "Foundation/Formatter/NumberFormatter.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/StaticString.hpp"
#include "Foundation/Util/TruncateString.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

WeatherSettings::SkySight *
GetSettings() noexcept
{
  ComputerSettings *settings = WeatherMapOverlay::get_computer_settings();
  return settings != nullptr ? &settings->weather.skysight : nullptr;
}

std::string
HourMinute(std::int64_t time)
{
  const std::time_t t = time;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buffer[8];
  std::snprintf(buffer, sizeof(buffer), "%02u:%02u", unsigned(tm.tm_hour),
                unsigned(tm.tm_min));
  return buffer;
}

std::string
FormatSize(std::uint64_t bytes)
{
  char buffer[32];
  FormatByteSize(buffer, sizeof(buffer), bytes);
  return buffer;
}

/** The age in one part: seconds, minutes, hours or days. */
std::string
FormatAge(std::int64_t seconds)
{
  if (seconds < 0)
    seconds = 0;
  char buffer[32];
  if (seconds < 60)
    std::snprintf(buffer, sizeof(buffer), TranslateText("%u s"), unsigned(seconds));
  else if (seconds < 3600)
    std::snprintf(buffer, sizeof(buffer), TranslateText("%u min"), unsigned(seconds / 60));
  else if (seconds < 86400)
    std::snprintf(buffer, sizeof(buffer), TranslateText("%u h"), unsigned(seconds / 3600));
  else
    std::snprintf(buffer, sizeof(buffer), TranslateText("%u days"), unsigned(seconds / 86400));
  return buffer;
}

bool
IsWaitingForData(const SkySight::Layer &layer) noexcept
{
  return layer.request_state != 0 &&
    (layer.live || (layer.steps.empty() && layer.update_time == 0));
}

bool
IsLayerBusy(const SkySightAPI &api, const SkySight::Layer &layer) noexcept
{
  return layer.decoding || (api.IsPreloadActive() && layer.request_state == 3) ||
    IsWaitingForData(layer) || layer.pending_downloads > 0;
}

bool
HasForecastLayer(SkySightAPI &api) noexcept
{
  for (std::size_t i = 0; i < api.GetLayerCount(); ++i)
    if (const auto *l = api.GetLayer(i); l != nullptr && !l->IsLiveTile())
      return true;
  return false;
}

/* the picker of the catalog's layers */
class MultiLayerPickerWidget final : public MultiSelectListWidget {
  std::shared_ptr<SkySightClient> client;
  TwoTextRowsRenderer row_renderer;

public:
  std::function<void()> on_selection_changed;

  explicit MultiLayerPickerWidget(std::shared_ptr<SkySightClient> _client) noexcept
    :client(std::move(_client)) {}

  std::size_t GetCount() const noexcept {
    return client->GetAPI().GetLayerCount();
  }

  bool AllChecked() const noexcept {
    for (std::size_t i = 0; i < GetCount(); ++i)
      if (!IsSelected(unsigned(i)))
        return false;
    return true;
  }

  void SetAll(bool value) noexcept {
    for (std::size_t i = 0; i < GetCount(); ++i)
      SetSelected(unsigned(i), value);
    if (IsDefined())
      GetList().Invalidate();
    OnSelectionChanged();
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    const DialogLook &look = UIGlobals::GetDialogLook();
    CreateList(parent, look, rc,
               row_renderer.CalculateLayout(look.text_font, look.small_font));
    const auto n = GetCount();
    SetSelectionSize(n);
    GetList().SetLength(unsigned(n));
    MultiSelectListWidget::Prepare(parent, rc);
    auto &api = client->GetAPI();
    for (std::size_t i = 0; i < n; ++i)
      if (const auto *l = api.GetLayer(i); l != nullptr && api.IsSelected(l->id)) {
        SetSelected(unsigned(i), true);
        GetList().Invalidate();
        OnSelectionChanged();
      }
  }

  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned index) noexcept override {
    const auto *layer = client->GetAPI().GetLayer(index);
    if (layer == nullptr)
      return;
    DrawCheckRow(canvas, rc, {}, IsSelected(index));
    PixelRect text_rc = rc;
    text_rc.left += int(rc.GetHeight());
    row_renderer.DrawFirstRow(canvas, text_rc, layer->name);
    row_renderer.DrawSecondRow(canvas, text_rc, layer->description);
  }

  void OnSelectionChanged() noexcept override {
    if (on_selection_changed)
      on_selection_changed();
  }
};

class SkySightOptionsPanel;

class SkySightWidget final : public ListWidget {
  std::shared_ptr<SkySightClient> client;
  TwoTextRowsRenderer row_renderer;
  UI::PeriodicTimer update_timer{[this]{ UpdateList(); }};

  Button *add_button = nullptr, *activate_button = nullptr,
    *preload_layer_button = nullptr, *preload_selected_button = nullptr;

  bool busy = false;

public:
  std::function<void()> on_idle;

  explicit SkySightWidget(std::shared_ptr<SkySightClient> _client) noexcept
    :client(std::move(_client)) {}

  void CreateButtons(ButtonPanel &panel) {
    add_button = &panel.Add(TranslateTextInContext("Button", "Add to list"), [this]{ SelectClicked(); });
    activate_button = &panel.Add(TranslateTextInContext("Button", "Set active"), [this]{ ActivateClicked(); });
    preload_layer_button = &panel.Add(TranslateTextInContext("Button", "Preload Layer"),
                                      [this]{ PreloadLayerClicked(); });
    preload_selected_button = &panel.Add(TranslateTextInContext("Button", "Preload Selected"),
                                         [this]{ PreloadSelectedClicked(); });
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    const DialogLook &look = UIGlobals::GetDialogLook();
    CreateList(parent, look, rc,
               row_renderer.CalculateLayout(look.text_font, look.small_font));
    UpdateList();
  }

  void Unprepare() noexcept override {
    update_timer.Cancel();
    DeleteWindow();
  }

  void Show(const PixelRect &rc) override {
    ListWidget::Show(rc);
    update_timer.Schedule(std::chrono::seconds{1});
  }

  void Hide() noexcept override {
    update_timer.Cancel();
    ListWidget::Hide();
  }

  bool CanActivateItem(unsigned) const noexcept override {
    return false;
  }

  void OnCursorMoved(unsigned) noexcept override {
    UpdateButtons();
  }

  /** The cursor's selected layer, or null. */
  SkySight::Layer *GetCursorLayer() noexcept {
    if (!IsDefined())
      return nullptr;
    return client->GetSelectedLayerAt(GetList().GetCursorIndex());
  }

  bool IsBusy() noexcept {
    auto &api = client->GetAPI();
    for (std::size_t i = 0; i < client->GetSelectedCount(); ++i)
      if (const auto *l = client->GetSelectedLayerAt(i); l != nullptr &&
          IsLayerBusy(api, *l))
        return true;
    return client->HasPendingLiveTiles();
  }

  void UpdateList() noexcept {
    if (!IsDefined())
      return;
    const unsigned n = unsigned(std::max<std::size_t>(client->GetSelectedCount(), 1));
    GetList().SetLength(n);
    GetList().Invalidate();
    UpdateButtons();

    const bool now_busy = IsBusy();
    if (busy && !now_busy && on_idle)
      on_idle();
    busy = now_busy;
  }

  void UpdateButtons() noexcept {
    if (add_button == nullptr || activate_button == nullptr ||
        preload_layer_button == nullptr || preload_selected_button == nullptr)
      return;

    auto &api = client->GetAPI();
    if (client->HasCredentials() && !HasForecastLayer(api)) {
      add_button->SetCaption(TranslateTextInContext("Status", "Loading"));
      add_button->SetEnabled(false);
    } else {
      add_button->SetCaption(TranslateTextInContext("Button", "Add to list"));
      add_button->SetEnabled(api.GetLayerCount() > 0);
    }

    const SkySight::Layer *cursor = GetCursorLayer();
    activate_button->SetEnabled(cursor != nullptr);
    preload_layer_button->SetEnabled(cursor != nullptr && !cursor->IsLiveTile() &&
                                     client->HasCredentials() &&
                                     !IsLayerBusy(api, *cursor));

    bool any_forecast = false;
    for (std::size_t i = 0; i < client->GetSelectedCount(); ++i)
      if (const auto *l = client->GetSelectedLayerAt(i); l != nullptr &&
          !l->IsLiveTile())
        any_forecast = true;
    preload_selected_button->SetEnabled(client->HasCredentials() && any_forecast);
  }

  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned index) noexcept override {
    char first[160], second[256];
    FormatRow(index, first, second);
    row_renderer.DrawFirstRow(canvas, rc, first);
    row_renderer.DrawSecondRow(canvas, rc, second);
  }

  void FormatRow(unsigned index, char *first, char *second) noexcept;

  void SelectClicked();
  void ActivateClicked();
  void PreloadLayerClicked();
  void PreloadSelectedClicked();
};

void
SkySightWidget::FormatRow(unsigned index, char *first, char *second) noexcept
{
  FormatSkySightListRow(*client, index, first, second);
}

} // namespace

void
FormatSkySightListRow(SkySightClient &_client, unsigned index, char *first,
                      char *second) noexcept
{
  SkySightClient *client = &_client;
  auto &api = client->GetAPI();
  if (client->GetSelectedCount() == 0) {
    CopyTruncateCString(first, 160, "SkySight");
    const char *text = client->IsRateLimited()
      ? TranslateText("SkySight API rate-limited. Retrying shortly.")
      : HasForecastLayer(api)
      ? TranslateText("No SkySight layers selected. Press Add to list to choose parameters.")
      : TranslateText("Loading SkySight catalog...");
    CopyTruncateCString(second, 256, text);
    return;
  }

  const SkySight::Layer *layer = client->GetSelectedLayerAt(index);
  if (layer == nullptr) {
    first[0] = second[0] = 0;
    return;
  }

  char name[128];
  CopyTruncateString(name, sizeof(name), layer->name);
  if (client->IsActive(layer->id))
    std::snprintf(first, 160, "%s [%s]", name, TranslateTextInContext("Status", "Current page"));
  else
    CopyTruncateCString(first, 160, name);

  const bool layer_busy = IsLayerBusy(api, *layer);
  std::string text;
  if (!layer_busy) {
    if (layer->IsLiveTile()) {
      text = layer->live_time > 0
        ? FormatSkySightText(256, TranslateText("Live layer. Last update %s"),
                             HourMinute(layer->live_time).c_str())
        : std::string{TranslateText("Live tile layer.")};
    } else if (layer->steps.empty()) {
      text = TranslateText("No forecast steps available yet.");
    } else if (layer->update_time > 0) {
      const std::string from = HourMinute(layer->oldest_step_time);
      const std::string to = HourMinute(layer->newest_step_time);
      const std::string age = FormatAge(client->Now() - layer->update_time);
      if (layer->selected_step_time > 0) {
        char step[32];
        WeatherMapOverlay::FormatSkySightStepText(*layer, layer->selected_step_time,
                                                  step, sizeof(step));
        text = FormatSkySightText(256, TranslateText("Step %s. Data from %s to %s. Updated %s ago"),
                                  step, from.c_str(), to.c_str(), age.c_str());
      } else
        text = FormatSkySightText(256, TranslateText("Data from %s to %s. Updated %s ago"),
                                  from.c_str(), to.c_str(), age.c_str());
    } else
      text = TranslateText("Forecast steps available. Activate or choose Time to download one.");
  } else if (client->IsRateLimited()) {
    text = FormatSkySightText(256, TranslateText("Download limit reached; retrying in %u seconds..."),
                              client->GetRateLimitRemaining());
  } else if (client->GetRetryRemaining() > 0 && layer->request_state != 0) {
    text = FormatSkySightText(256, TranslateText("Connection failed; retrying in %u seconds..."),
                              client->GetRetryRemaining());
  } else if (!layer->IsLiveTile()) {
    if (IsWaitingForData(*layer))
      text = TranslateText("Loading forecast steps...");
    else if (layer->decoding)
      text = TranslateText("Decoding forecast data...");
    else if (layer->pending_downloads > 1)
      text = FormatSkySightText(256, TranslateText("Preloading %u forecast steps..."),
                                unsigned(layer->pending_downloads));
    else
      text = TranslateText("Downloading forecast data...");
  } else
    text = TranslateText("Updating...");

  CopyTruncateString(second, 256, text);
}

namespace {

void
SkySightWidget::SelectClicked()
{
  auto &api = client->GetAPI();
  if (!HasForecastLayer(api)) {
    client->Refresh();
    return;
  }

  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return;

  const DialogLook &look = UIGlobals::GetDialogLook();
  auto picker = std::make_unique<MultiLayerPickerWidget>(client);
  MultiLayerPickerWidget &p = *picker;
  WidgetDialog dialog(WidgetDialog::Full{}, *main, look,
                      TranslateText("Select SkySight Layers"), std::move(picker));
  dialog.AddButton(TranslateTextInContext("Button", "OK"), 1);
  Button &toggle = dialog.AddButton(TranslateTextInContext("Button", "Select all"), [&p]{
    p.SetAll(!p.AllChecked());
  });
  dialog.AddButton(TranslateTextInContext("Button", "Cancel"), 2);
  p.on_selection_changed = [&p, &toggle]{
    toggle.SetCaption(p.AllChecked() ? TranslateTextInContext("Button", "Select none")
                                     : TranslateTextInContext("Button", "Select all"));
  };

  if (dialog.ShowModal() == 1) {
    /* the checked rows, captured before the catalog may change */
    std::vector<std::string> checked;
    for (std::size_t i = 0; i < api.GetLayerCount(); ++i)
      if (p.IsSelected(unsigned(i)))
        if (const auto *l = api.GetLayer(i))
          checked.push_back(l->id);

    const auto selection = api.GetSelection();
    for (const auto &id : selection)
      if (std::find(checked.begin(), checked.end(), id) == checked.end()) {
        if (client->IsActive(id))
          client->ClearActiveLayer();
        client->RemoveSelectedLayer(id);
      }

    bool failed = false;
    for (const auto &id : checked)
      if (!api.IsSelected(id) && !client->AddSelectedLayer(id))
        failed = true;

    if (failed)
      show_message_box(TranslateText("Some selected layers couldn't be added (the list may be full)."),
                     "SkySight", MB_OK);
  }
  p.on_selection_changed = nullptr;

  UpdateList();
  if (IsDefined() && client->GetSelectedCount() > 0) {
    const unsigned last = unsigned(client->GetSelectedCount() - 1);
    GetList().SetCursorIndex(std::min(GetList().GetCursorIndex(), last));
  }
  UpdateButtons();
}

void
SkySightWidget::ActivateClicked()
{
  const SkySight::Layer *layer = GetCursorLayer();
  if (layer == nullptr)
    return;
  const std::string id = layer->id;

  WeatherPageEditor editor;
  editor.Load(std::uint8_t(WeatherOverlayKind::SKYSIGHT), id.c_str());
  editor.edited.overlay = std::uint8_t(WeatherOverlayKind::SKYSIGHT);
  editor.edited.skysight_overlay = std::string_view{id}.substr(0, 63);
  editor.edited.skysight_time = 0;
  if (editor.HasPendingChanges() && !editor.ApplyToPage())
    show_message_box(TranslateText("Couldn't apply the selected SkySight layer to the current page."),
                   "SkySight", MB_OK);
  else
    client->SetActiveLayer(id, true);
  UpdateList();
}

void
SkySightWidget::PreloadLayerClicked()
{
  const SkySight::Layer *layer = GetCursorLayer();
  if (layer != nullptr && !layer->IsLiveTile() &&
      !client->PreloadLayer(std::string{layer->id}))
    show_message_box(TranslateText("Couldn't preload forecast data."), "SkySight",
                   MB_OK);
  UpdateList();
}

void
SkySightWidget::PreloadSelectedClicked()
{
  unsigned n = 0, f = 0;
  const std::int64_t now = client->Now();
  for (std::size_t i = 0; i < client->GetSelectedCount(); ++i)
    if (const auto *l = client->GetSelectedLayerAt(i); l != nullptr &&
        !l->IsLiveTile()) {
      ++n;
      f += unsigned(SkySight::CollectTodaySteps(*l, now).size());
    }

  const std::string question = f > 0
    ? FormatSkySightText(256, TranslateText("Cache %u forecast files for %u selected SkySight layers for offline use?"), f, n)
    : FormatSkySightText(256, TranslateText("Discover and cache all forecasts for %u selected SkySight layers for offline use?"), n);
  if (show_message_box(question.c_str(), TranslateText("SkySight offline cache"),
                     MB_YESNO) == IDYES &&
      !client->PreloadAll())
    show_message_box(TranslateText("Couldn't preload forecast data."), "SkySight",
                   MB_OK);
  UpdateList();
}

class SkySightOptionsPanel final : public RowFormWidget, DataFieldListener {
  std::shared_ptr<SkySightClient> client;

  enum Rows { AUTO_UPDATE, CACHE, CLEAR, PAGES };

public:
  explicit SkySightOptionsPanel(std::shared_ptr<SkySightClient> _client) noexcept
    :RowFormWidget(UIGlobals::GetDialogLook()), client(std::move(_client)) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    RowFormWidget::Prepare(parent, rc);
    const auto *s = GetSettings();
    AddBoolean(TranslateTextInContext("Setting", "Auto update"),
               TranslateText("Automatically download missing or newer SkySight data for the current map page. Manual preload remains available."),
               s != nullptr && s->auto_update, this);
    AddReadOnly(TranslateTextInContext("Setting", "Cache"),
                TranslateText("Total disk space used by the SkySight cache folder."),
                "");
    AddButton(TranslateTextInContext("Button", "Clear downloaded data"), [this]{ ClearCacheClicked(); });
    AddButton(TranslateTextInContext("Button", "Pages setup"), []{
      WeatherMapOverlay::open_pages_setup();
    });
    UpdateCacheInfo();
  }

  void Show(const PixelRect &rc) override {
    RowFormWidget::Show(rc);
    UpdateCacheInfo();
  }

  void UpdateCacheInfo() noexcept {
    if (client == nullptr)
      return;
    const auto usage = client->GetCacheUsage();
    const std::string text =
      FormatSkySightText(64, TranslateText("%s in %u files"),
                         FormatSize(usage.bytes).c_str(), usage.files);
    SetText(CACHE, text.c_str());
  }

  void ClearCacheClicked() {
    if (client == nullptr)
      return;
    const auto usage = client->GetCacheUsage();
    const std::string question =
      FormatSkySightText(256, TranslateText("Delete %s of cached SkySight data? This includes any recently downloaded forecasts and map tiles. The active layer may be downloaded again if Auto update is enabled."),
                         FormatSize(usage.bytes).c_str());
    const char *caption = TranslateText("Clear SkySight cache");
    if (show_message_box(question.c_str(), caption, MB_YESNO) != IDYES)
      return;
    const auto deleted = client->ClearCache();
    UpdateCacheInfo();
    const std::string done =
      FormatSkySightText(96, TranslateText("Deleted %s in %u files."),
                         FormatSize(deleted.bytes).c_str(), deleted.files);
    show_message_box(done.c_str(), caption, MB_OK);
  }

private:
  void OnModified(DataField &df) noexcept override {
    if (&df != &GetDataField(AUTO_UPDATE))
      return;
    auto *s = GetSettings();
    if (s == nullptr)
      return;
    const bool value = GetValueBoolean(AUTO_UPDATE);
    if (value != s->auto_update) {
      s->auto_update = value;
      Profile::SetBool("SkySightAutoUpdate", value);
      Profile::Save();
    }
    if (client != nullptr)
      client->EnableAutoUpdate();
  }
};

/* the built-in regions, for a program without a client */
struct BuiltinRegion {
  const char *name, *id;
};

constexpr BuiltinRegion BUILTIN_REGIONS[] = {
  {N_("Europe"), "EUROPE"},
  {N_("South Africa"), "SANEW"},
  {N_("Western US"), "WEST_US"},
  {N_("Eastern US"), "EAST_US"},
  {N_("Argentina/Chile"), "ARGENTINA_CHILE"},
  {N_("Brazil"), "BRAZIL"},
  {N_("Japan"), "JAPAN"},
  {N_("New Zealand"), "NZ"},
  {N_("Western Australia"), "WA"},
  {N_("Eastern Australia"), "EAST_AUS"},
};

class SkySightConfigPanel final : public RowFormWidget {
  enum Rows { EMAIL, PASSWORD, REGION };

  /* the region ids in the order of the choice */
  std::vector<std::string> region_ids;

public:
  SkySightConfigPanel() noexcept
    :RowFormWidget(UIGlobals::GetDialogLook()) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    RowFormWidget::Prepare(parent, rc);
    const auto *s = GetSettings();
    AddText(TranslateTextInContext("Setting", "SkySight Email"),
            TranslateText("The e-mail address you sign in to the SkySight web site with."),
            s != nullptr ? s->email.c_str() : "");
    AddPassword(TranslateTextInContext("Setting", "SkySight Password"),
                TranslateText("Your SkySight password."),
                s != nullptr ? s->password.c_str() : "");

    const std::string stored = s != nullptr ? s->region.c_str() : "";
    auto *df = new DataFieldEnum();
    unsigned selected = 0;
    bool found = false;
    if (auto client = GetSkySightClient()) {
      const auto &regions = client->GetAPI().GetRegions();
      unsigned current = 0;
      for (const auto &r : regions) {
        const unsigned i = unsigned(region_ids.size());
        df->AddChoice(i, r.id.c_str(), TranslateText(r.name.c_str()));
        if (r.id == stored) {
          selected = i;
          found = true;
        }
        if (r.id == client->GetAPI().GetRegionId())
          current = i;
        region_ids.push_back(r.id);
      }
      if (!found)
        selected = current;
    } else {
      for (const auto &r : BUILTIN_REGIONS) {
        const unsigned i = unsigned(region_ids.size());
        df->AddChoice(i, r.id, TranslateText(r.name));
        if (stored == r.id) {
          selected = i;
          found = true;
        }
        region_ids.emplace_back(r.id);
      }
    }
    if (!region_ids.empty())
      df->SetValue(selected);
    Add(TranslateTextInContext("Setting", "SkySight Region"),
        TranslateText("Select the SkySight region used for live weather layers."),
        df);
  }

  bool Save(bool &_changed) noexcept override {
    auto *s = GetSettings();
    if (s == nullptr)
      return true;

    bool changed = false;
    try {
      StaticString<64> email;
      email = GetValueString(EMAIL);
      if (email != std::string_view{s->email}) {
        s->email = email;
        Profile::Set("SkySightEmail", s->email.c_str());
        changed = true;
      }

      /* the password goes to the credential store; the profile keeps a
         reference only */
      StaticString<64> password;
      password = GetValueString(PASSWORD);
      if (password != std::string_view{s->password}) {
        s->password = password;
        if (!Profile::SetAccountPassword(Profile::GetMap(), "SkySightPassword",
                                         password.c_str()))
          LogString("SkySight: the password could not be stored");
        changed = true;
      }

      const unsigned i = GetValueEnum(REGION);
      if (i < region_ids.size()) {
        StaticString<32> region;
        region = std::string_view{region_ids[i]}.substr(0, 31);
        if (region != std::string_view{s->region}) {
          s->region = region;
          Profile::Set("SkySightRegion", s->region.c_str());
          changed = true;
        }
      }
    } catch (...) {
      LogError(std::current_exception());
    }

    if (changed)
      if (auto client = GetSkySightClient())
        client->Initialise();

    _changed |= changed;
    return true;
  }

private:
  const char *GetValueString(unsigned row) const noexcept {
    const char *text = GetDataField(row).GetAsString();
    return text != nullptr ? text : "";
  }
};

} // namespace

bool
HasSkySightCredentials() noexcept
{
  const auto *s = GetSettings();
  return s != nullptr && !s->email.empty() && !s->password.empty();
}

std::unique_ptr<Widget>
CreateSkySightWidget()
{
  auto client = GetSkySightClient();
  if (client == nullptr)
    return std::make_unique<LargeTextWidget>(UIGlobals::GetDialogLook(),
                                             TranslateText("SkySight is unavailable."));

  auto list = std::make_unique<SkySightWidget>(client);
  SkySightWidget &l = *list;
  auto buttons = std::make_unique<ButtonPanelWidget>(std::move(list),
                                                     ButtonPanelWidget::Alignment::BOTTOM);
  auto options = std::make_unique<SkySightOptionsPanel>(client);
  SkySightOptionsPanel &o = *options;
  l.on_idle = [&o]{ o.UpdateCacheInfo(); };

  /* the buttons exist once the panel is initialised */
  class Panel final : public TwoWidgets {
    SkySightWidget &list;
    ButtonPanelWidget &buttons;
    bool created = false;
  public:
    Panel(std::unique_ptr<ButtonPanelWidget> a, ButtonPanelWidget &_buttons,
          std::unique_ptr<Widget> b, SkySightWidget &_list) noexcept
      :TwoWidgets(std::move(a), std::move(b), true),
       list(_list), buttons(_buttons) {}
    void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
      if (!created) {
        list.CreateButtons(buttons.GetButtonPanel());
        created = true;
      }
      TwoWidgets::Prepare(parent, rc);
    }
  };

  ButtonPanelWidget &b = *buttons;
  return std::make_unique<Panel>(std::move(buttons), b, std::move(options), l);
}

std::unique_ptr<Widget>
CreateSkySightConfigPanel()
{
  return std::make_unique<SkySightConfigPanel>();
}

void
RegisterSkySightOverlay() noexcept
{
  using namespace WeatherMapOverlay;

  RegisterControlsModel(WeatherOverlayKind::SKYSIGHT,
                        [](const PageLayout &) -> std::unique_ptr<ControlsModel> {
                          auto client = GetSkySightClient();
                          if (client == nullptr)
                            return nullptr;
                          return std::make_unique<SkySightControlsModel>(std::move(client));
                        });

  RegisterTitlePart(WeatherOverlayKind::SKYSIGHT,
                    [](const PageLayout &layout, std::string &title) {
                      title += " | SkySight";
                      if (layout.skysight_overlay.empty())
                        return;
                      title += ": ";
                      const SkySight::Layer *layer = nullptr;
                      if (auto client = GetSkySightClient())
                        layer = client->GetAPI().FindLayer(layout.skysight_overlay.c_str());
                      title += layer != nullptr ? layer->name
                        : std::string{layout.skysight_overlay.c_str()};
                    });

  RegisterDialogTab(WeatherOverlayKind::SKYSIGHT,
                    {"skysight", "SkySight", CreateSkySightWidget,
                     HasSkySightCredentials, CreateSkySightConfigPanel});

  RegisterPageApply(WeatherOverlayKind::SKYSIGHT, [](const PageLayout &layout) {
    SelectSkySightForPage(layout);
  });
}
