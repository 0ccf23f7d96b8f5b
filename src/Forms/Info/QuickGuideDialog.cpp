#include "QuickGuideDialog.hpp"
#include "CreditsDialog.hpp"
#include "GestureHelpDialog.hpp"
#include "PagedTextDialog.hpp"
#include "ProgramInfo.hpp"
#include "QuickGuidePageWidget.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/ArrowPagerWidget.hpp"
#include "FlightData/Profile/CredentialStore.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "FlightData/Profile/SettingsLoaders.hpp"
#include "FlightData/SimulatorMode.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "TaskGlide/TaskBehaviour.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Timer.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Resources/Resources.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <cmath>
#include <cstdio>
#include <vector>

bool
IsNewsSeen(std::string_view last_seen, std::string_view version) noexcept
{
  /* the first two numbers */
  std::size_t end = version.find('.');
  if (end != version.npos)
    end = version.find('.', end + 1);
  const std::string_view prefix = version.substr(0, end);

  return last_seen.starts_with(prefix) &&
    (last_seen.size() == prefix.size() || last_seen[prefix.size()] == '.');
}

WelcomeDue
DecideWelcome(const ProfileMap &map, std::string_view version, bool simulator,
              bool force)
{
  WelcomeDue due;

  const char *acknowledged = map.Get("DisclaimerAcknowledgedVersion");
  due.disclaimer = !simulator &&
    (acknowledged == nullptr || version != acknowledged);

  const char *seen = map.Get("LastSeenNewsVersion");
  due.news = seen == nullptr || !IsNewsSeen(seen, version);

  /* "1" on, "0" off, anything else not decided yet */
  const char *cloud = map.Get("CloudEnabled");
  const bool decided = cloud != nullptr &&
    (std::string_view(cloud) == "1" || std::string_view(cloud) == "0");
  due.cloud = !simulator && !decided;

  bool hide = false;
  map.GetBool("HideQuickGuideDialogOnStartup", hide);
  due.quick_guide = force || !hide;
  return due;
}

static bool
IsDeviceConfigured(const ProfileMap &map) noexcept
{
  for (unsigned i = 0; i < 10; ++i) {
    const std::string prefix = i == 0 ? "Port" : "Port" + std::to_string(i + 1);
    const char *type = map.Get(prefix + "Type");
    bool enabled = true;
    map.GetBool(prefix + "Enabled", enabled);
    if (type != nullptr && *type != 0 && std::string_view(type) != "disabled" &&
        enabled)
      return true;
  }
  return false;
}

static bool
Differs(double a, double b) noexcept
{
  return std::fabs(a - b) > 0.0001;
}

static bool
IsSafetyCustomised(const ProfileMap &map) noexcept
{
  TaskBehaviour defaults, current;
  defaults.SetDefaults();
  current.SetDefaults();
  Profile::LoadTaskBehaviour(map, current);

  double degradation = 1;
  map.GetDouble("PolarDegradation", degradation);

  return Differs(current.safety_mc, defaults.safety_mc) ||
    Differs(current.safety_height_arrival, defaults.safety_height_arrival) ||
    Differs(current.route_planner.safety_height_terrain,
            defaults.route_planner.safety_height_terrain) ||
    Differs(current.risk_gamma, defaults.risk_gamma) ||
    Differs(degradation, 1);
}

static bool
IsTerrainDisplayCustomised(const ProfileMap &map) noexcept
{
  MapSettings defaults, current;
  defaults.SetDefaults();
  current.SetDefaults();
  Profile::LoadMapSettings(map, current);

  const auto &a = defaults.terrain, &b = current.terrain;
  return a.enable != b.enable || a.slope_shading != b.slope_shading ||
    a.contrast != b.contrast || a.brightness != b.brightness ||
    a.ramp != b.ramp || a.contours != b.contours;
}

std::string
GetGettingStartedText()
{
  const ProfileMap &map = Profile::GetMap();
  const auto tick = [](bool done) { return done ? "x" : " "; };
  const auto set = [&map](const char *key) {
    const char *v = map.Get(key);
    return v != nullptr && *v != 0;
  };
  const auto flag = [&map](const char *key) {
    bool v = false;
    map.GetBool(key, v);
    return v;
  };

  char buffer[2048];
  std::snprintf(buffer, sizeof(buffer),
                "# %s\n%s\n\n"
                "- [%s](zeplor://dialog/backup) (%s)\n"
                "- [%s] [%s](zeplor://config/site-files): %s\n"
                "- [%s] [%s](zeplor://config/planes): %s\n"
                "- [%s] [%s](zeplor://config/logger): %s\n"
                "- [%s] [%s](zeplor://config/devices): %s\n"
                "- [%s] [%s](zeplor://config/weglide): %s\n"
                "- [%s] [%s](zeplor://config/weather): %s\n"
                "- [%s] [%s](zeplor://config/safety): %s\n"
                "- [%s] [%s](zeplor://config/terrain): %s\n"
                "- [ ] [SkyLines](zeplor://config/skylines) (%s)\n"
                "- [ ] [LiveTrack24](zeplor://config/livetrack24) (%s)\n"
                "- [ ] [Zeplor Cloud](zeplor://config/cloud) (%s)\n\n"
                "%s [%s](zeplor://dialog/replay)\n",
                TranslateText("Getting Started"),
                TranslateText("Set up these items before your first flight:"),
                TranslateText("Restore from backup"), TranslateText("optional"),
                tick(set("MapFile")), TranslateText("Map and data"),
                TranslateText("choose the map, waypoints and airspace files"),
                tick(set("PlanePath")), TranslateText("Aircraft polar"),
                TranslateText("select your glider and its polar"),
                tick(set("PilotName")), TranslateText("Pilot info"),
                TranslateText("your name for the flight logs"),
                tick(IsDeviceConfigured(map)), TranslateText("Devices"),
                TranslateText("connect your vario, FLARM or GPS"),
                tick(flag("WeGlideEnabled")), "WeGlide",
                TranslateText("upload flights to WeGlide"),
                tick(flag("EnableThermalInformationMap")),
                TranslateText("Thermal Information Map"),
                TranslateText("thermal hot spots on the map"),
                tick(IsSafetyCustomised(map)), TranslateText("Safety factors"),
                TranslateText("arrival heights and polar degradation"),
                tick(IsTerrainDisplayCustomised(map)),
                TranslateText("Terrain Display"),
                TranslateText("shading and contours of the terrain"),
                TranslateText("optional"), TranslateText("optional"),
                TranslateText("optional"),
                TranslateText("Try it in simulator mode or replay a flight:"),
                TranslateText("Replay"));
  CropIncompleteUTF8(buffer);
  return buffer;
}

const char *
GetPreflightChecksText() noexcept
{
  return TranslateText(
    "# Preflight Checks\n"
    "1. **Plane & Polar**: check the glider, its polar and the ballast. "
    "[Open](zeplor://config/planes)\n"
    "2. **Flight parameters**: QNH, MacCready and bugs. "
    "[Open](zeplor://dialog/flight)\n"
    "3. **Wind**: set or check the wind. [Open](zeplor://dialog/wind)\n"
    "4. **Task**: plan or load the task and declare it. "
    "[Open](zeplor://dialog/task)\n");
}

static const char *
GetAfterFlightText() noexcept
{
  return TranslateText(
    "# After Your Flight\n"
    "1. **Download logs**: fetch the flight from your recorder. "
    "[Open](zeplor://config/devices)\n"
    "2. **Analysis**: look at the climb, the glide and the contest. "
    "[Open](zeplor://dialog/analysis)\n"
    "3. **Status**: times and distances of the flight. "
    "[Open](zeplor://dialog/status)\n"
    "4. **Upload**: share the flight on WeGlide. "
    "[Open](zeplor://config/weglide)\n");
}

static std::string
GetWelcomeText(bool dark, bool simulator)
{
  const ProgramInfo info = get_program_info();
  char buffer[1536];
  std::snprintf(buffer, sizeof(buffer),
                "![Logo](resource:IDB_LOGO_HD)\n\n"
                "![%s](resource:%s)\n\n"
                "**%s %s**\n\n"
                "%s%s"
                "%s\n\n"
                "- [zeplor.org](https://zeplor.org)\n"
                "- [%s](https://zeplor.org/manual)\n"
                "- [%s](https://zeplor.org/source)\n"
                "- [%s](https://zeplor.org/forum)\n",
                info.name, dark ? "IDB_TITLE_HD_WHITE" : "IDB_TITLE_HD",
                TranslateText("Version"), info.version,
                simulator ? TranslateText("You are in simulator mode: drag from "
                                          "the glider to set its heading and "
                                          "speed, or tap the altitude, speed "
                                          "and track InfoBoxes.")
                : "",
                simulator ? "\n\n" : "",
                TranslateText("Please read the manual before you fly with the "
                              "program; it explains the screens, the settings "
                              "and the gestures."),
                TranslateText("Zeplor Manual & Quick Guide"),
                TranslateText("Source code"),
                TranslateText("Forum"));
  CropIncompleteUTF8(buffer);
  return buffer;
}

std::string
GetSafetyDisclaimerText()
{
  char buffer[8192];
  std::snprintf(buffer, sizeof(buffer),
                "![Warning](resource:IDB_WARNING_TRIANGLE)\n\n"
                "!!! warning\n"
                "## %s\n"
                "%s\n\n"
                "## %s\n"
                "%s\n\n"
                "[%s](zeplor://dialog/credits)\n",
                TranslateText("Safety notice"),
                TranslateText("This program is an aid to navigation and "
                              "flight planning only. It does not replace the "
                              "pilot's own judgement, the official charts and "
                              "the aircraft's certified instruments. Keep a "
                              "lookout; never let the screen distract you from "
                              "flying the aircraft."),
                TranslateText("No warranty"),
                TranslateText("The program is distributed in the hope that it "
                              "will be useful, but WITHOUT ANY WARRANTY; "
                              "without even the implied warranty of "
                              "MERCHANTABILITY or FITNESS FOR A PARTICULAR "
                              "PURPOSE. The entire risk as to the quality and "
                              "performance of the program is with you."),
                TranslateText("Read the full licence"));
  CropIncompleteUTF8(buffer);
  return buffer;
}

static const char *
GetCloudText() noexcept
{
  return TranslateText(
    "# Zeplor Cloud\n"
    "Zeplor Cloud shares your position with other pilots who use it and "
    "shows theirs on your map, like a long-range traffic receiver. Only "
    "your position, altitude and climb are sent, with a random key instead "
    "of your name.\n\n"
    "You can change this later in the configuration.");
}

namespace {

/** The arrow pager, able to re-evaluate its next arrow at once. */
class WelcomePager final : public ArrowPagerWidget {
public:
  using ArrowPagerWidget::ArrowPagerWidget;

  void Refresh() noexcept { OnPageFlipped(); }
};

class WelcomeDialog;

/** Asks before a close with an unaccepted disclaimer. */
class WelcomeForm final : public WidgetDialog {
  WelcomeDialog &owner;

public:
  WelcomeForm(UI::SingleWindow &parent, const DialogLook &look,
              WelcomeDialog &_owner)
    :WidgetDialog(WidgetDialog::Full{}, parent, look,
                  TranslateText("Welcome to Zeplor")),
     owner(_owner) {}

  void SetModalResult(int result) noexcept override;
};

class WelcomeDialog {
  friend class WelcomeForm;

  const DialogLook &look;
  const WelcomeDue due;

  WelcomeForm form;
  WelcomePager *pager = nullptr;

  int disclaimer_page = -1, news_page = -1, cloud_page = -1, guide_page = -1;
  bool disclaimer_accepted = false;
  bool hide_quick_guide = false;

  std::vector<std::string> titles;
  std::vector<QuickGuidePageWidget *> pages;
  QuickGuidePageWidget *getting_started = nullptr;

public:
  WelcomeDialog(UI::SingleWindow &parent, const DialogLook &_look,
                WelcomeDue _due, bool simulator);

  int ShowModal() { return form.ShowModal(); }

  /**
   * Closes the dialog as its close button does, the answers kept; not
   * while a disclaimer waits for its answer.  Whether it closes.
   */
  bool CloseByItself() noexcept {
    if (disclaimer_page >= 0 && !disclaimer_accepted)
      return false;
    form.SetModalResult(UI::ModalForm::RESULT_CANCEL);
    return true;
  }

  bool IsDisclaimerAccepted() const noexcept { return disclaimer_accepted; }
  bool GetHideQuickGuide() const noexcept { return hide_quick_guide; }

  [[gnu::pure]] bool IsChecked(int page) const noexcept {
    return page >= 0 && pages[page]->IsChecked();
  }

  int GetNewsPage() const noexcept { return news_page; }
  int GetCloudPage() const noexcept { return cloud_page; }

private:
  void Add(const char *title, std::unique_ptr<QuickGuidePageWidget> page);
  void OnDisclaimerChanged(bool value) noexcept;
  void OnHideGuideChanged(bool value) noexcept;
  void OnPageFlipped() noexcept;
  bool ConfirmClose() noexcept;
};

void
WelcomeForm::SetModalResult(int result) noexcept
{
  if (result != 0 && !owner.ConfirmClose())
    return;
  WidgetDialog::SetModalResult(result);
}

WelcomeDialog::WelcomeDialog(UI::SingleWindow &parent,
                             const DialogLook &_look, WelcomeDue _due,
                             bool simulator)
  :look(_look), due(_due), form(parent, _look, *this)
{
  bool hide = false;
  Profile::GetMap().GetBool("HideQuickGuideDialogOnStartup", hide);
  hide_quick_guide = hide;

  auto p = std::make_unique<WelcomePager>(
    look.button, form.MakeModalResultCallback(UI::ModalForm::RESULT_CANCEL));
  pager = p.get();

  if (due.quick_guide)
    Add(TranslateText("Welcome"),
        QuickGuidePageWidget::Plain(look, GetWelcomeText(look.dark_mode,
                                                         simulator).c_str()));

  if (due.disclaimer) {
    disclaimer_page = int(pages.size());
    Add(TranslateText("Safety Disclaimer"),
        QuickGuidePageWidget::WithCheckBox(
          look, GetSafetyDisclaimerText().c_str(),
          TranslateText("I have read and understand the above disclaimer"),
          false, [this](bool v) { OnDisclaimerChanged(v); }));
    pager->SetCloseCaption(TranslateText("Quit"));
  }

  if (due.news) {
    news_page = int(pages.size());
    auto news = DecompressDocument(FindDocumentResource("news"));
    const std::string notes =
      news != nullptr ? TranslateDocument(news.get()) : std::string();
    Add(TranslateText("What's New"),
        QuickGuidePageWidget::WithCheckBox(
          look, notes.c_str(),
          TranslateText("Don't show these release notes again"), false, {}));
  }

  if (due.cloud) {
    cloud_page = int(pages.size());
    const char *cloud = Profile::GetMap().Get("CloudEnabled");
    Add("Zeplor Cloud",
        QuickGuidePageWidget::WithCheckBox(
          look, GetCloudText(), TranslateText("Enable Zeplor Cloud"),
          cloud != nullptr && std::string_view(cloud) == "1", {}));
  }

  if (due.quick_guide) {
    guide_page = int(pages.size());
    const char *hide_label = TranslateText("Don't show this guide again");
    const auto on_hide = [this](bool v) { OnHideGuideChanged(v); };

    Add(TranslateText("Gesture Navigation"),
        QuickGuidePageWidget::WithCheckBox(look, GetGestureHelpText(),
                                           hide_label, hide_quick_guide,
                                           on_hide));

    auto started = QuickGuidePageWidget::WithCheckBox(
      look, GetGettingStartedText().c_str(), hide_label, hide_quick_guide,
      on_hide);
    getting_started = started.get();
    started->SetLinkHandler([this]{
      getting_started->SetText(GetGettingStartedText().c_str());
    });
    Add(TranslateText("Getting Started"), std::move(started));

    Add(TranslateText("Preflight"),
        QuickGuidePageWidget::WithCheckBox(look, GetPreflightChecksText(),
                                           hide_label, hide_quick_guide,
                                           on_hide));
    Add(TranslateText("After Your Flight"),
        QuickGuidePageWidget::WithCheckBox(look, GetAfterFlightText(),
                                           hide_label, hide_quick_guide,
                                           on_hide));
    Add(TranslateText("Done"),
        QuickGuidePageWidget::WithCheckBox(
          look,
          TranslateText("You can open the gesture help again at any time "
                        "from the Info menu."),
          hide_label, hide_quick_guide, on_hide));
  }

  pager->SetCanAdvance([this](unsigned i) {
    return int(i) != disclaimer_page || disclaimer_accepted;
  });
  pager->SetPageFlippedCallback([this]{ OnPageFlipped(); });
  form.SetWidget(std::move(p));
  OnPageFlipped();
}

void
WelcomeDialog::Add(const char *title,
                   std::unique_ptr<QuickGuidePageWidget> page)
{
  titles.emplace_back(title);
  pages.push_back(page.get());
  pager->Add(std::move(page));
}

void
WelcomeDialog::OnDisclaimerChanged(bool value) noexcept
{
  disclaimer_accepted = value;
  pager->Refresh();

  const char *caption = value ? TranslateText("Close") : TranslateText("Quit");
  if (pager->GetCloseButton().IsDefined())
    pager->GetCloseButton().SetCaption(caption);
  else
    pager->SetCloseCaption(caption);
}

void
WelcomeDialog::OnHideGuideChanged(bool value) noexcept
{
  hide_quick_guide = value;
  if (guide_page >= 0)
    for (std::size_t i = guide_page; i < pages.size(); ++i)
      pages[i]->SetChecked(value);
}

void
WelcomeDialog::OnPageFlipped() noexcept
{
  if (pages.empty())
    return;

  const unsigned i = pager->GetCurrentIndex();
  if (guide_page >= 0 && int(i) >= guide_page)
    pages[i]->SetChecked(hide_quick_guide);
  if (pages[i] == getting_started) {
    try {
      getting_started->SetText(GetGettingStartedText().c_str());
    } catch (...) {
    }
  }

  form.SetCaption(FormatPageCaption(titles[i].c_str(), i + 1, pages.size()));
}

bool
WelcomeDialog::ConfirmClose() noexcept
{
  if (disclaimer_page < 0 || disclaimer_accepted)
    return true;

  return show_message_box(
    TranslateText("The safety disclaimer must be accepted to use Zeplor. Quit?"),
    "Zeplor", MB_YESNO) == IDYES;
}

} // namespace

bool
dlgQuickGuideShowModal(bool force, WelcomeScope scope,
                       std::function<bool()> close_when)
{
  const ProgramInfo info = get_program_info();
  const bool simulator = is_simulator_mode();
  const WelcomeDue due =
    RestrictWelcome(DecideWelcome(Profile::GetMap(), info.version,
                                  simulator, force), scope);
  if (!due.Any())
    return true;

  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr) {
    /* nobody to ask: the start-up must not go on unacknowledged */
    LogString("No window for the welcome dialog");
    return !due.disclaimer;
  }

  WelcomeDialog dialog(*main, UIGlobals::GetDialogLook(), due, simulator);

  bool closed = false;
  UI::PeriodicTimer watch{[&]{
    if (!closed && close_when() && dialog.CloseByItself())
      closed = true;
  }};
  if (close_when)
    watch.Schedule(std::chrono::seconds{1});

  dialog.ShowModal();
  watch.Cancel();

  if (due.disclaimer) {
    if (!dialog.IsDisclaimerAccepted())
      return false;
    Profile::Set("DisclaimerAcknowledgedVersion", info.version);
    Profile::Save();
  }

  if (due.news && dialog.IsChecked(dialog.GetNewsPage())) {
    Profile::Set("LastSeenNewsVersion", info.version);
    Profile::Save();
  }

  if (due.cloud) {
    if (dialog.IsChecked(dialog.GetCloudPage())) {
      Profile::Set("CloudEnabled", "1");
      if (!Profile::Exists("CloudKey")) {
        char key[32];
        std::snprintf(key, sizeof(key), "%llx",
                      (unsigned long long)generate_cloud_key());
        /* a secret: into the credential store */
        if (!Profile::SetAccountPassword(Profile::GetMap(), "CloudKey", key))
          LogString("Cloud: the key could not be stored");
      }
    } else
      Profile::Set("CloudEnabled", "0");
    Profile::Save();
  }

  if (due.quick_guide) {
    bool stored = false;
    Profile::GetMap().GetBool("HideQuickGuideDialogOnStartup", stored);
    if (stored != dialog.GetHideQuickGuide()) {
      Profile::Set("HideQuickGuideDialogOnStartup",
                   dialog.GetHideQuickGuide() ? "1" : "0");
      Profile::Save();
    }
  }

  return true;
}
