#include "ConfigurationDialog.hpp"
#include "Pages.hpp"
#include "Dialogs/Airspace/AirspaceConfigPanels.hpp"
#include "Dialogs/Task/TaskConfigPanels.hpp"
#include "MapDisplayConfigPanels.hpp"
#include "GlideComputerConfigPanels.hpp"
#include "GaugeConfigPanels.hpp"
#include "LookConfigPanels.hpp"

#include "Shell/Components.hpp"
#include "Shell/Audio/AudioConfigPanel.hpp"
#include "Shell/PageConfig/PageListWidget.hpp"
#include "Shell/PageConfig/ConfigDialogSlots.hpp"
#include "RecordingLogger/LoggerConfigPanel.hpp"
#include "RecordingLogger/NMEALogger.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/Language.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Forms/DataField/File.hpp"
#include "Forms/List/FilePicker.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Controls/CheckBoxControl.hpp"
#include "Forms/Widget/ArrowPagerWidget.hpp"
#include "Forms/Widget/BasicWidgets.hpp"
#include "Forms/Scroll/VScrollWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/OS/Translation.hpp"

#include "Dialogs/Flight/WindSettingsDialog.hpp"
#include "Dialogs/System/TimeConfigPanel.hpp"
#include "Dialogs/System/NetworkConfigPanel.hpp"
#include "Dialogs/System/UnitsConfigPanel.hpp"
#include "Dialogs/System/SiteConfigPanel.hpp"
#include "Dialogs/System/DisplayConfigPanel.hpp"
#include "Dialogs/System/InterfaceConfigPanel.hpp"
#include "Dialogs/WeGlide/WeGlideConfigPanel.hpp"
#include "Dialogs/Tracking/TrackingConfigPanels.hpp"
#include "Storage/DataManagementDialog.hpp"
#include "Weather/Rasp/RaspSettingsPanel.hpp"
#include "WeatherForecasts/XCTherm/XCThermConfigPanel.hpp"
#include "Weather/Dialog/WeatherConfigPanel.hpp"
#include "Weather/PCMet/ConfigPanel.hpp"
#include "WeatherForecasts/SkySight/SkySightWidgets.hpp"
#include "Dialogs/NOTAM/NOTAMConfigPanel.hpp"

#include <SDL_keycode.h>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <string>

/* the recorder's own flights lie in the data directory's "igc" folder */
static AllocatedPath
PickIGCFile()
{
  FileDataField df;
  df.SetFileType(FileType::IGC);
  df.ScanDirectoryTop("*.igc");
  if (!FilePicker(TranslateText("IGC file"), df, nullptr))
    return nullptr;
  const char *path = df.GetValue();
  return path != nullptr && *path != 0 ? AllocatedPath(Path(path)) : nullptr;
}

std::unique_ptr<Widget>
CreateLoggerConfigPage()
{
  LoggerConfigPanel::Environment env{
    GetComputerSettings().logger,
    GetDeviceConfigs(),
    [] {
      if (backend_components != nullptr &&
          backend_components->nmea_logger != nullptr)
        backend_components->nmea_logger->Enable();
    },
    PickIGCFile,
    [](const char *text, const char *caption) {
      ShowMessageBox(text, caption, MB_OK);
    },
    &GetConfigChanges().restart_required,
  };
  return std::make_unique<LoggerConfigPanel>(UIGlobals::GetDialogLook(),
                                             std::move(env));
}

/* Each group lists its pages in menu order; pages join their group when
   they exist. */
static constexpr TabMenuPage no_pages[] = {
  {nullptr, nullptr, nullptr},
};

static constexpr TabMenuPage system_pages[] = {
  {N_("Site Files"), CreateSiteConfigPanel, nullptr},
  {N_("System"), CreateSystemConfigPanel, nullptr},
  {N_("Data Management"), CreateDataManagementPanel, nullptr},
  {N_("File Manager"), CreateFileManagerPanel, nullptr},
  {nullptr, nullptr, nullptr},
};

static constexpr TabMenuPage map_display_pages[] = {
  {N_("Airspace"), CreateAirspaceConfigPanel, nullptr},
  {N_("Elements"), CreateSymbolsConfigPanel, nullptr},
  {N_("NOTAM"), CreateNOTAMConfigPanel, nullptr},
  {N_("Orientation"), CreateMapDisplayConfigPanel, nullptr},
  {N_("Overlays"), CreateMapOverlaysConfigPanel, nullptr},
  {N_("Terrain"), CreateTerrainDisplayConfigPanel, nullptr},
  {N_("Waypoints"), CreateWaypointDisplayConfigPanel, nullptr},
  {nullptr, nullptr, nullptr},
};

static constexpr TabMenuPage glide_computer_pages[] = {
  {N_("Glide Computer"), CreateGlideComputerConfigPanel, nullptr},
  {N_("Route"), CreateRouteConfigPanel, nullptr},
  {N_("Safety Factors"), CreateSafetyFactorsConfigPanel, nullptr},
  {N_("Wind"), CreateWindConfigPanel, nullptr},
  {nullptr, nullptr, nullptr},
};

static constexpr TabMenuPage gauges_pages[] = {
  {N_("Thermal Assistant"), CreateGaugesConfigPanel, nullptr},
  {N_("Traffic"), CreateTrafficConfigPanel, nullptr},
  {nullptr, nullptr, nullptr},
};

static constexpr TabMenuPage task_pages[] = {
  {N_("Scoring"), CreateScoringConfigPanel, nullptr},
  {N_("Task Rules"), CreateTaskRulesConfigPanel, nullptr},
  {N_("Turnpoint Types"), CreateTaskDefaultsConfigPanel, nullptr},
  {nullptr, nullptr, nullptr},
};

static constexpr TabMenuPage look_pages[] = {
  {N_("InfoBox Sets"), CreateInfoBoxesConfigPanel, nullptr},
  {N_("Layout"), CreateLayoutConfigPanel, nullptr},
  {N_("Pages"), CreatePagesConfigPanel, nullptr},
  {N_("Vario Display"), CreateVarioDisplayConfigPanel, nullptr},
  {N_("Vario"), CreateVarioConfigPanel, nullptr},
  {nullptr, nullptr, nullptr},
};

static constexpr TabMenuPage weather_pages[] = {
  {"Flugwetter (pc_met)", CreatePCMetConfigPage, nullptr},
  {"RASP", CreateRaspSettingsPanel, nullptr},
  {"SkySight", CreateSkySightConfigPanel, nullptr},
  {N_("Thermal Information Map"), CreateWeatherConfigPanel, nullptr},
  {"XC Therm", CreateXCThermConfigPanel, nullptr},
  {nullptr, nullptr, nullptr},
};

static constexpr TabMenuPage services_pages[] = {
  {"LiveTrack24", CreateLiveTrack24ConfigPanel, nullptr},
  {"SkyLines", CreateSkyLinesConfigPanel, nullptr},
  {"WeGlide", CreateWeGlideConfigPanel, nullptr},
  {"Zeplor Cloud", CreateCloudConfigPanel, nullptr},
  {nullptr, nullptr, nullptr},
};

static constexpr TabMenuPage setup_pages[] = {
  {N_("Audio"), CreateAudioConfigPanel, nullptr},
  {N_("Language, Input"), CreateInterfaceConfigPanel, nullptr},
  {N_("Logger"), CreateLoggerConfigPage, nullptr},
  {N_("Units"), CreateUnitsConfigPanel, nullptr},
  {N_("Network"), CreateNetworkConfigPanel, nullptr},
  {N_("Screen"), CreateDisplayConfigPanel, nullptr},
  {N_("Time"), CreateTimeConfigPanel, nullptr},
  {nullptr, nullptr, nullptr},
};

static constexpr TabMenuGroup config_groups[] = {
  {N_("System"), system_pages},
  {N_("Map Display"), map_display_pages},
  {N_("Glide Computer"), glide_computer_pages},
  {N_("Gauges"), gauges_pages},
  {N_("Task"), task_pages},
  {N_("Look"), look_pages},
  {N_("Weather"), weather_pages},
  {N_("Services"), services_pages},
  {N_("Setup"), setup_pages},
};

std::span<const TabMenuGroup>
GetConfigurationGroups() noexcept
{
  return config_groups;
}

ExtraButtonsLayout
LayoutExtraButtons(const PixelRect &rc, unsigned h,
                   const bool in_use[4]) noexcept
{
  ExtraButtonsLayout l{};
  if (rc.IsEmpty())
    return l;

  if (rc.GetHeight() > int(h)) {
    l.check_box = rc;
    l.check_box.bottom = std::min(rc.bottom, rc.top + int(h));

    const unsigned n = std::count(in_use, in_use + 4, true);
    if (n == 0)
      return l;

    const unsigned space = rc.bottom - l.check_box.bottom;
    const unsigned each = space < h * n ? std::max(space / n, 1u) : h;

    int bottom = rc.bottom;
    for (unsigned i = 0; i < 4; ++i) {
      if (!in_use[i])
        continue;
      if (bottom - int(each) < l.check_box.bottom)
        break;
      l.buttons[i] = {rc.left, bottom - int(each), rc.right, bottom};
      bottom -= each;
    }
  } else {
    const int third = rc.GetWidth() / 3;
    l.check_box = {rc.left, rc.top, rc.left + third, rc.bottom};
    l.buttons[1] = {rc.left + third, rc.top, rc.right - third, rc.bottom};
    l.buttons[0] = {rc.right - third, rc.top, rc.right, rc.bottom};
  }

  return l;
}

namespace {

/** The "Expert" check box and the four buttons the pages may borrow. */
class ConfigurationExtraButtons final : public NullWidget {
  const DialogLook &look;
  std::function<void()> expert_changed;

  CheckBoxControl expert;

  struct Extra {
    Button button;
    std::function<void()> callback;
    std::string caption;
    bool in_use = false;
  };
  Extra extras[4];

  PixelRect last_rc{};
  bool created = false;

public:
  ConfigurationExtraButtons(const DialogLook &_look,
                            std::function<void()> _expert_changed) noexcept
    :look(_look), expert_changed(std::move(_expert_changed)) {}

  Button &Acquire(unsigned i, const char *caption,
                  std::function<void()> callback) {
    Extra &e = extras[i];
    e.in_use = true;
    e.caption = caption;
    e.callback = std::move(callback);
    if (created) {
      e.button.SetCaption(e.caption);
      Layout();
    }
    return e.button;
  }

  void Release(unsigned i) noexcept {
    Extra &e = extras[i];
    e.in_use = false;
    e.callback = nullptr;
    if (created)
      e.button.Hide();
  }

  /* Widget */
  PixelSize GetMinimumSize() const noexcept override {
    const Font &font = look.text_font;
    /* the check box is one control high (Layout()) */
    unsigned width = CheckBoxControl::GetMinimumWidth(
      Layout::control_height, font.TextSize(TranslateText("Expert")).width);
    for (const char *c : {N_("Add"), N_("Delete"), N_("Turn off"),
                          N_("Restart")})
      width = std::max(width, font.TextSize(TranslateText(c)).width +
                       4 * Layout::text_padding);
    return {width, 3 * Layout::control_height};
  }

  PixelSize GetMaximumSize() const noexcept override {
    return GetMinimumSize();
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    WindowStyle style;
    style.Hide();
    style.TabStop();
    expert.Create(parent, look, TranslateText("Expert"), rc, style,
                  [this](bool checked) {
                    GetUISettings().dialog.expert = checked;
                    if (expert_changed)
                      expert_changed();
                  });

    for (unsigned i = 0; i < 4; ++i) {
      Extra &e = extras[i];
      e.button.Create(parent, look.button, e.caption, rc, style);
      e.button.SetCallback([&e] {
        if (e.callback)
          e.callback();
      });
    }

    created = true;
    last_rc = rc;
  }

  void Unprepare() noexcept override {
    created = false;
  }

  void Show(const PixelRect &rc) override {
    expert.SetState(GetUISettings().dialog.expert);
    expert.Show();
    last_rc = rc;
    Layout();
  }

  void Hide() noexcept override {
    expert.Hide();
    for (auto &e : extras)
      e.button.Hide();
  }

  void Move(const PixelRect &rc) override {
    last_rc = rc;
    Layout();
  }

  CheckBoxControl &GetCheckBox() noexcept {
    return expert;
  }

  /** The buttons are stacked in a side column (landscape), so all four
      have a place. */
  bool IsVertical() const noexcept {
    return created && last_rc.GetHeight() > int(Layout::control_height);
  }

  bool HasFocus() const noexcept override {
    return expert.HasFocus();
  }

  bool SetFocus() noexcept override {
    expert.SetFocus();
    return true;
  }

private:
  void Layout() noexcept {
    if (!created || last_rc.IsEmpty())
      return;

    bool in_use[4];
    for (unsigned i = 0; i < 4; ++i)
      in_use[i] = extras[i].in_use;

    const unsigned h = Layout::control_height;
    const bool vertical = last_rc.GetHeight() > int(h);
    const auto l = LayoutExtraButtons(last_rc, h, in_use);
    expert.Move(l.check_box);

    for (unsigned i = 0; i < 4; ++i) {
      Extra &e = extras[i];
      const bool placed = !l.buttons[i].IsEmpty() && (i < 2 || vertical);
      if (placed)
        e.button.Move(l.buttons[i]);
      if (expert.IsVisible() && e.in_use && placed)
        e.button.Show();
      else
        e.button.Hide();
    }
  }
};

struct DialogState {
  ArrowPagerWidget *pager = nullptr;
  TabMenuDisplay *menu = nullptr;
  WidgetDialog *dialog = nullptr;
  ConfigurationExtraButtons *extras = nullptr;
  unsigned menu_position = 0;
  PageFactory page_to_open = nullptr;
  bool reopen = false;
};

DialogState state;

} // namespace

unsigned
FindConfigurationPage(PageFactory factory) noexcept
{
  unsigned position = 0;
  for (const TabMenuGroup &g : config_groups)
    for (const TabMenuPage *p = g.pages; p->load != nullptr; ++p) {
      if (p->is_visible != nullptr && !p->is_visible())
        continue;
      if (p->load == factory)
        return position;
      ++position;
    }
  return 0;
}

bool
IsConfigurationDialogOpen() noexcept
{
  return state.pager != nullptr;
}

static void
UpdateConfigurationCaption()
{
  if (state.pager == nullptr || state.menu == nullptr || state.dialog == nullptr)
    return;

  const unsigned current = state.pager->GetCurrentIndex();
  if (current > 0)
    state.menu->SetCursor(current - 1);

  if (auto caption = state.menu->GetCaption(); caption && current > 0) {
    if (caption->size() > 127)
      caption->resize(127);
    state.dialog->SetCaption(*caption);
  } else
    state.dialog->SetCaption(TranslateText("Configuration"));

  const char *close = current > 0 ? TranslateText("Back") : TranslateText("Close");
  Button &button = state.pager->GetCloseButton();
  if (button.IsDefined())
    button.SetCaption(close);
  else
    state.pager->SetCloseCaption(close);
}

static void
OnConfigurationClose()
{
  if (state.pager == nullptr || state.dialog == nullptr)
    return;

  if (state.pager->GetCurrentIndex() > 0)
    state.pager->SetCurrent(0, true);
  else
    state.dialog->SetModalResult(2);
}

/** Escape on a page goes back to the menu; on the menu it is the
    dialog's (cancel). */
static bool
OnConfigurationKey(unsigned key_code)
{
  if (key_code != SDLK_ESCAPE || state.pager == nullptr ||
      state.pager->GetCurrentIndex() == 0)
    return false;

  state.pager->SetCurrent(0, true);
  return true;
}

static void
RelayoutCurrentPage() noexcept
{
  if (state.pager == nullptr || state.pager->GetCurrentIndex() == 0)
    return;

  Widget &w = state.pager->GetWidget(state.pager->GetCurrentIndex());
  if (auto *scroll = dynamic_cast<VScrollWidget *>(&w);
      scroll != nullptr && scroll->IsDefined())
    scroll->Move(scroll->GetWindow().GetPosition());
}

/** One pass of the dialog; true when the pages were saved. */
static bool
RunPass(bool first_pass, bool &changed)
{
  state.reopen = false;

  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return false;

  const DialogLook &look = UIGlobals::GetDialogLook();
  WidgetDialog dialog(WidgetDialog::Full{}, *parent, look,
                      TranslateText("Configuration"));

  auto extras = std::make_unique<ConfigurationExtraButtons>(
    look, RelayoutCurrentPage);
  state.extras = extras.get();

  auto pager = std::make_unique<ArrowPagerWidget>(look.button,
                                                  OnConfigurationClose,
                                                  std::move(extras));
  state.pager = pager.get();
  state.dialog = &dialog;

  struct Forget {
    ~Forget() {
      state.pager = nullptr;
      state.menu = nullptr;
      state.dialog = nullptr;
      state.extras = nullptr;
    }
  } forget;

  pager->Add(std::make_unique<CreateWindowWidget>(
    [&look](ContainerWindow &p, const PixelRect &rc,
            WindowStyle style) -> std::unique_ptr<Window> {
      auto menu = std::make_unique<TabMenuDisplay>(*state.pager, look);
      menu->Create(&p, rc, style);
      state.menu = menu.get();
      return menu;
    }));
  pager->SetPageFlippedCallback(UpdateConfigurationCaption);

  dialog.SetKeyDownFunction(OnConfigurationKey);
  dialog.SetWidget(std::move(pager));

  /* the pages join the pager once it is prepared, which prepares each */
  dialog.GetManagedWidget().Prepare();
  if (state.menu == nullptr)
    return false;
  state.menu->InitMenu(config_groups, std::size(config_groups));
  state.menu->SetCursor(state.menu_position);

  if (first_pass && state.page_to_open != nullptr) {
    state.pager->SetCurrent(FindConfigurationPage(state.page_to_open) + 1);
    UpdateConfigurationCaption();
  } else if (!first_pass) {
    state.pager->SetCurrent(state.menu_position + 1, true);
    UpdateConfigurationCaption();
  }

  const int result = dialog.ShowModal();
  if (state.menu != nullptr)
    state.menu_position = state.menu->GetCursor();

  if (result != 2)
    return false;

  changed |= dialog.GetChanged();
  return true;
}

/** "UserLevel" follows Expert mode; true when the profile changed. */
static bool
SaveExpertMode() noexcept
{
  const bool expert = GetUISettings().dialog.expert;
  if (expert) {
    bool stored = false;
    if (Profile::GetBool("UserLevel", stored) && stored)
      return false;
    Profile::Set("UserLevel", "1");
    return true;
  }

  if (!Profile::Exists("UserLevel"))
    return false;
  Profile::Remove("UserLevel");
  return true;
}

void
dlgConfigurationShowModal()
{
  bool changed = false;
  bool first_pass = true;

  while (true) {
    const bool saved = RunPass(first_pass, changed);
    first_pass = false;

    if (saved)
      changed |= SaveExpertMode();

    if (!state.reopen)
      break;

    if (GetConfigChanges().language) {
      LoadLanguage();
      InfoBoxManager::ScheduleFullRefresh();
    }
  }

  if (!changed)
    return;

  Profile::Save();
  if (GetConfigChanges().restart_required)
    confirm_restart(TranslateText("Changes to configuration saved."));
}

void
RunConfigurationDialog()
{
  const UISettings before = GetUISettings();
  ResetChangeFlags();
  dlgConfigurationShowModal();
  ApplyConfigurationChanges(before);
}

void
OpenConfigurationPage(PageFactory factory)
{
  if (state.pager != nullptr) {
    state.pager->SetCurrent(FindConfigurationPage(factory) + 1);
    UpdateConfigurationCaption();
    return;
  }

  state.page_to_open = factory;
  try {
    RunConfigurationDialog();
  } catch (...) {
    state.page_to_open = nullptr;
    throw;
  }
  state.page_to_open = nullptr;
}

Button *
AcquireExtraButton(unsigned index, const char *caption,
                   std::function<void()> callback)
{
  assert(index >= 1 && index <= 4);
  if (state.extras == nullptr)
    return nullptr;
  return &state.extras->Acquire(index - 1, caption, std::move(callback));
}

void
ReleaseExtraButton(unsigned index) noexcept
{
  assert(index >= 1 && index <= 4);
  if (state.extras != nullptr)
    state.extras->Release(index - 1);
}

Widget *
GetExpertCheckBox() noexcept
{
  return state.extras;
}

Window *
GetExpertCheckBoxWindow() noexcept
{
  return state.extras != nullptr ? &state.extras->GetCheckBox() : nullptr;
}

namespace {

/** The open dialog's extras, lent to pages that live below the
    dialogs. */
class ConfigurationSlots final : public ConfigDialogSlots {
public:
  bool HasSideSlots() const noexcept override {
    return state.extras != nullptr && state.extras->IsVertical();
  }

  Button &AcquireSideButton(unsigned slot, const char *caption,
                            std::function<void()> callback) override {
    assert(state.extras != nullptr && slot >= 1 && slot <= 4);
    return state.extras->Acquire(slot - 1, caption, std::move(callback));
  }

  void ReleaseSideButton(unsigned slot) noexcept override {
    ReleaseExtraButton(slot);
  }

  Window *GetOwnControl() const noexcept override {
    return GetExpertCheckBoxWindow();
  }
};

} // namespace

void
InstallConfigurationDialogHooks() noexcept
{
  static ConfigurationSlots slots;
  get_config_dialog_slots.Install([]() -> ConfigDialogSlots * {
    return state.extras != nullptr ? &slots : nullptr;
  });
}

void
RequestConfigurationReopen() noexcept
{
  if (state.dialog == nullptr)
    return;
  state.reopen = true;
  state.dialog->SetModalResult(2);
}
