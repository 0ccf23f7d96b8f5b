#include "ControlsModel.hpp"
#include "Listener.hpp"
#include "SettingsWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "EDLState.hpp"
#include "Weather/Labels.hpp"
#include "Weather/OverlayRegistry.hpp"
#include "Weather/Selection.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/Translation.hpp"

#include <fmt/format.h>

#include <cstring>

namespace EDL {

std::array<BrokenDateTime, 24>
MakeHourWindow(BrokenDateTime time) noexcept
{
  if (!time.IsPlausible())
    time = NextFullHour(get_system_utc());
  const auto start = TruncateToHour(time) - std::chrono::hours{11};
  std::array<BrokenDateTime, 24> window;
  for (unsigned i = 0; i < window.size(); ++i)
    window[i] = start + std::chrono::hours{i};
  return window;
}

unsigned
FindInHourWindow(const std::array<BrokenDateTime, 24> &window,
                 BrokenDateTime time) noexcept
{
  for (unsigned i = 0; i < window.size(); ++i)
    if (window[i] == time)
      return i;
  const auto next = NextFullHour(get_system_utc());
  for (unsigned i = 0; i < window.size(); ++i)
    if (window[i] == next)
      return i;
  return 0;
}

static bool
SelectionFileExists() noexcept
{
  const auto path = GetSelectionPath();
  return path != nullptr && File::Exists(path);
}

static void
FormatLevel(char buffer[64], bool automatic, unsigned level) noexcept
{
  FormatLevelLabel(buffer,
                   automatic ? TranslateText("AUTO: %u hPa (%d m)")
                   : TranslateText("%u hPa (%d m)"),
                   level / 100, int(LevelToAltitude(level)));
}

/** ", EDL 3012 m" */
static void
AppendTitle(const PageLayout &layout, std::string &title)
{
  unsigned level = layout.edl_isobar > 0 ? unsigned(layout.edl_isobar) : 0;
  if (!IsValidLevel(level)) {
    NormaliseEdl();
    level = GetSelection().level;
  }
  char altitude[32];
  FormatUserAltitude(LevelToAltitude(level), altitude);
  title += ", EDL ";
  title += altitude;
}

BrokenDateTime
GetLayoutTime(const PageLayout &layout) noexcept
{
  if (layout.edl_time >= 0)
    if (const auto t = EdlTimeFromCode(layout.edl_time); t.IsPlausible())
      return t;
  const auto utc = GetBasicUtc();
  return NextFullHour(utc.IsPlausible() ? utc : get_system_utc());
}

unsigned
GetLayoutLevel(const PageLayout &layout) noexcept
{
  if (layout.edl_isobar > 0 && IsValidLevel(unsigned(layout.edl_isobar)))
    return unsigned(layout.edl_isobar);
  return AutoLevel();
}

bool
ShowEdlTimePicker(PageLayout &layout)
{
  NormaliseEdl();
  const auto layout_time = GetLayoutTime(layout);
  const auto window = MakeHourWindow(layout_time);

  DataFieldEnum field;
  for (unsigned i = 0; i < window.size(); ++i) {
    const auto &t = window[i];
    const auto text = fmt::format("{:04}-{:02}-{:02} {:02}:00", t.year,
                                  t.month, t.day, t.hour);
    field.AddChoice(i, text.c_str());
  }
  field.SetValue(FindInHourWindow(window, TruncateToHour(layout_time)));

  char caption[64];
  FormatTwoTexts(caption, "%s %s (UTC)", "EDL",
                 TranslateTextInContext("Weather control", "Time"));
  const auto [code, index] = ShowWeatherComboPicker(caption, field, true);

  int new_code = layout.edl_time;
  switch (code) {
  case 1:
    new_code = -1;
    break;
  case 2: {
    const auto utc = GetBasicUtc();
    new_code = EdlTimeCode(false, NextFullHour(utc.IsPlausible() ? utc
                                               : get_system_utc()));
    break;
  }
  case 3:
    if (index < window.size())
      new_code = EdlTimeCode(false, window[index]);
    break;
  default:
    return false;
  }

  if (new_code == layout.edl_time)
    return false;
  layout.edl_time = new_code;
  return true;
}

int
ShowEdlLevelPicker(PageLayout &layout, bool with_setup)
{
  DataFieldEnum field;
  for (unsigned i = 0; i < LEVELS.size(); ++i) {
    char text[64];
    FormatLevel(text, false, LEVELS[i]);
    field.AddChoice(i, text);
  }
  const int current = layout.edl_isobar > 0
    ? LevelIndex(unsigned(layout.edl_isobar)) : -1;
  field.SetValue(current >= 0 ? unsigned(current) : 0);

  const auto [code, index] =
    ShowWeatherComboPicker(TranslateText("EDL Level"), field, false,
                           with_setup
                           ? TranslateTextInContext("Button", "Setup")
                           : nullptr,
                           current < 0);
  if (code == 4)
    return 2;
  if (code == 0)
    return 0;
  layout.edl_isobar = code == 3 && index < LEVELS.size() ? int(LEVELS[index]) : 0;
  return 1;
}

void
FormatLayoutTimeLabel(char buffer[64], const PageLayout &layout) noexcept
{
  const auto t = GetLayoutTime(layout);
  auto now = GetBasicUtc();
  if (!now.IsPlausible())
    now = get_system_utc();
  char relative[16] = "";
  if (t.IsPlausible() && now.IsPlausible()) {
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(
      t.ToUnixTime() - now.ToUnixTime()).count();
    FormatRelativeTime(relative, sizeof(relative), int(minutes));
  }
  char label[64];
  FormatUtcHourLabel(label, layout.edl_time == -1, t.hour, relative);
  const auto path = MakeCachePath({TruncateToHour(t), GetLayoutLevel(layout)});
  AppendNoDataMark(buffer, label, File::Exists(path));
}

void
FormatLayoutLevelLabel(char buffer[64], const PageLayout &layout) noexcept
{
  const unsigned level = GetLayoutLevel(layout);
  const bool automatic = !(layout.edl_isobar > 0 &&
                           IsValidLevel(unsigned(layout.edl_isobar)));
  char label[64];
  FormatLevel(label, automatic, level);
  const auto path = MakeCachePath({TruncateToHour(GetLayoutTime(layout)), level});
  AppendNoDataMark(buffer, label, File::Exists(path));
}

void
RegisterEdlOverlay()
{
  using namespace WeatherMapOverlay;
  RegisterControlsModel(WeatherOverlayKind::EDL, [](const PageLayout &) {
    return std::make_unique<EdlControlsModel>();
  });
  RegisterTitlePart(WeatherOverlayKind::EDL, AppendTitle);
  RegisterDialogTab(WeatherOverlayKind::EDL, {"edl", "EDL", []() -> std::unique_ptr<Widget> {
    return std::make_unique<EdlSettingsWidget>(UIGlobals::GetDialogLook());
  }, nullptr, nullptr});
}

} // namespace EDL

namespace WeatherMapOverlay {

using namespace EDL;

EdlControlsModel::~EdlControlsModel() noexcept
{
  if (glue != nullptr)
    glue->RemoveListener(*this);
}

void
EdlControlsModel::OnShow()
{
  NormaliseEdl();
  if (glue == nullptr)
    if (auto *g = get_download_glue()) {
      glue = g;
      glue->AddListener(*this);
    }
}

void
EdlControlsModel::OnHide()
{
  GetSelection().reloaded = false;
  if (glue != nullptr) {
    glue->RemoveListener(*this);
    glue = nullptr;
  }
}

void
EdlControlsModel::FormatTimeLabel(char *buffer)
{
  NormaliseEdl();
  const auto t = TruncateToHour(GetEdlTime());
  auto now = GetBasicUtc();
  if (!now.IsPlausible())
    now = get_system_utc();

  char relative[16] = "";
  if (t.IsPlausible() && now.IsPlausible()) {
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(
      t.ToUnixTime() - now.ToUnixTime()).count();
    FormatRelativeTime(relative, sizeof(relative), int(minutes));
  }

  char label[64];
  FormatUtcHourLabel(label, GetSelection().time_auto, t.hour, relative);
  AppendNoDataMark(buffer, label, SelectionFileExists());
}

void
EdlControlsModel::FormatFieldLabel(char *buffer)
{
  NormaliseEdl();
  const auto &s = GetSelection();
  char label[64];
  FormatLevel(label, s.level_auto, s.level);
  AppendNoDataMark(buffer, label, SelectionFileExists());
}

bool
EdlControlsModel::IsTimeLabelHighlighted()
{
  return SelectionFileExists();
}

bool
EdlControlsModel::IsFieldLabelHighlighted()
{
  return SelectionFileExists();
}

bool
EdlControlsModel::StepTime(int delta)
{
  const auto current = TruncateToHour(GetEdlTime());
  const auto window = MakeHourWindow(current);
  const int i = int(FindInHourWindow(window, current)) + delta;
  if (i < 0 || i > 23)
    return false;
  SetManualTime(window[i]);
  return true;
}

bool
EdlControlsModel::StepField(int delta)
{
  const int index = std::max(LevelIndex(GetSelection().level), 0) - delta;
  if (index < 0 || index >= int(LEVELS.size()))
    return false;
  SetLevel(LEVELS[index]);
  return true;
}

bool
EdlControlsModel::IsTimeAuto()
{
  return GetSelection().time_auto;
}

void
EdlControlsModel::SetTimeAuto(bool value)
{
  GetSelection().time_auto = value;
}

void
EdlControlsModel::ApplyAutoTime()
{
  if (!GetSelection().time_auto)
    return;
  if (const auto utc = GetBasicUtc(); utc.IsPlausible())
    FollowGpsTime(utc);
}

bool
EdlControlsModel::IsFieldAuto()
{
  return GetSelection().level_auto;
}

void
EdlControlsModel::SetFieldAuto(bool on)
{
  if (on) {
    EnableAutoLevel();
  } else {
    GetSelection().level_auto = false;
    SetLevel(GetSelection().level);
  }
}

void
EdlControlsModel::ApplyAutoField()
{
  RefreshAutoLevel();
}

void
EdlControlsModel::ShowTimePicker()
{
  PageLayout *page = get_current_page();
  if (page == nullptr || page->overlay != PageLayout::OVERLAY_EDL)
    return;
  if (!ShowEdlTimePicker(*page))
    return;

  page->Normalise();
  save_pages();
  ApplyEdlTime(*page);
  ApplyAndRefreshWeatherControls();
  if (IsEdlActive())
    Listener::Update();
  Notify(ControlsUpdate::APPLY);
}

void
EdlControlsModel::RequestTimeAuto()
{
  if (!GetSelection().time_auto)
    EnableTimeAuto();
}

void
EdlControlsModel::EnableFieldAuto()
{
  if (!GetSelection().level_auto)
    EnableAutoLevel();
  RefreshAutoLevel();
  Notify(ControlsUpdate::APPLY);
}

int
EdlControlsModel::ShowFieldPicker()
{
  PageLayout *page = get_current_page();
  if (page == nullptr || page->overlay != PageLayout::OVERLAY_EDL)
    return 0;
  switch (ShowEdlLevelPicker(*page, true)) {
  case 1:
    break;
  case 2:
    return 1;
  default:
    return 0;
  }

  page->Normalise();
  save_pages();
  if (page->edl_isobar > 0) {
    auto &s = GetSelection();
    if (IsValidLevel(unsigned(page->edl_isobar)))
      s.level = unsigned(page->edl_isobar);
    s.level_auto = false;
  } else {
    EnableAutoLevel();
  }
  ApplyAndRefreshWeatherControls();
  if (IsEdlActive())
    Listener::Update();
  Notify(ControlsUpdate::APPLY);
  return 0;
}

void
EdlControlsModel::OnSelectionChanged()
{
  if (IsEdlActive())
    Listener::Update();
}

void
EdlControlsModel::OnGPSUpdate(const MoreData &)
{
  auto &s = GetSelection();
  if (!s.time_auto && s.time.IsPlausible() && !s.level_auto)
    return;
  Notify(std::exchange(s.reloaded, false)
         ? ControlsUpdate::APPLY : ControlsUpdate::REFRESH);
}

void
EdlControlsModel::EnableTimeAuto()
{
  EnableAutoTime();
  Notify(ControlsUpdate::APPLY);
}

void
EdlControlsModel::OnDownloadComplete(const EDL::DownloadResult &result)
{
  Notify(ControlsUpdate::REFRESH);
  if (result.kind != 0)
    return;
  /* the file may have come for this selection */
  if (EnsureOverlayLoaded())
    full_redraw();
}

} // namespace WeatherMapOverlay
