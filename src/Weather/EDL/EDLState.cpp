#include "EDLState.hpp"
#include "Overlay.hpp"
#include "Weather/Selection.hpp"
#include "MovingMap/MapWindow.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/Geo/AtmosphericPressure.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"

#include <filesystem>

namespace EDL {

Selection &
GetSelection() noexcept
{
  static Selection selection;
  return selection;
}

static const UIBlackboard *
Blackboard() noexcept
{
  return WeatherMapOverlay::get_ui_blackboard();
}

BrokenDateTime
GetBasicUtc() noexcept
{
  const auto *bb = Blackboard();
  if (bb == nullptr)
    return BrokenDateTime::Invalid();
  const auto &basic = bb->Basic();
  if (!basic.time_available || !basic.date_time_utc.IsPlausible())
    return BrokenDateTime::Invalid();
  return basic.date_time_utc;
}

/** The next full hour after the GPS time, else after the system clock. */
static BrokenDateTime
NextHourNow() noexcept
{
  const auto utc = GetBasicUtc();
  return NextFullHour(utc.IsPlausible() ? utc : get_system_utc());
}

BrokenDateTime
GetEdlTime() noexcept
{
  const auto &s = GetSelection();
  if (s.time.IsPlausible())
    return s.time;
  return NextHourNow();
}

bool
IsEdlActive() noexcept
{
  if (auto *map = get_map_window())
    if (dynamic_cast<const EdlMbTilesOverlay *>(map->GetCurrentOverlay()) != nullptr)
      return true;

  if (keeps_edl_page_active())
    return true;

  const PageLayout *layout = WeatherMapOverlay::get_effective_layout();
  return layout != nullptr && layout->valid && IsMapLikeMain(layout->main) &&
    layout->overlay == PageLayout::OVERLAY_EDL;
}

/** The QNH setting when it is a sensible one. */
static std::optional<AtmosphericPressure>
GetQNH() noexcept
{
  const auto *bb = Blackboard();
  if (bb == nullptr)
    return std::nullopt;
  const auto &settings = bb->GetComputerSettings();
  if (!settings.pressure_available)
    return std::nullopt;
  const double hpa = settings.pressure.GetHectoPascal();
  if (hpa < 100 || hpa > 1200)
    return std::nullopt;
  return settings.pressure;
}

unsigned
LevelToAltitude(unsigned level) noexcept
{
  const auto pressure = AtmosphericPressure::Pascal(level);
  const auto qnh = GetQNH();
  const double altitude = qnh
    ? qnh->StaticPressureToQNHAltitude(pressure)
    : AtmosphericPressure::ToPressureAltitude(pressure);
  return altitude > 0 ? unsigned(altitude + 0.5) : 0;
}

double
GetCurrentPressure() noexcept
{
  const auto *bb = Blackboard();
  double altitude = 3000;
  if (bb != nullptr) {
    const auto &basic = bb->Basic();
    if (basic.static_pressure_available)
      return basic.static_pressure.GetHectoPascal();
    if (basic.HasAltitude())
      altitude = std::max(basic.nav_altitude, 0.);
  }

  const auto qnh = GetQNH();
  return (qnh ? *qnh : AtmosphericPressure::Standard())
    .QNHAltitudeToStaticPressure(altitude).GetHectoPascal();
}

unsigned
AutoLevel() noexcept
{
  const double p = GetCurrentPressure() * 100;
  for (unsigned level : LEVELS)
    if (level > p)
      return level;
  return LEVELS.back();
}

unsigned
NearestLevel() noexcept
{
  const double p = GetCurrentPressure() * 100;
  unsigned best = LEVELS.front();
  for (unsigned level : LEVELS)
    if (std::abs(level - p) < std::abs(best - p))
      best = level;
  return best;
}

bool
NormaliseEdl() noexcept
{
  auto &s = GetSelection();
  if (s.time_auto && !s.time.IsPlausible())
    s.time = NextFullHour(get_system_utc());
  if (!IsValidLevel(s.level))
    s.level = s.level_auto ? AutoLevel() : NearestLevel();
  return IsEdlActive();
}

void
RefreshAutoLevel() noexcept
{
  auto &s = GetSelection();
  if (s.level_auto)
    s.level = AutoLevel();
}

void
SetLevel(unsigned level) noexcept
{
  NormaliseEdl();
  auto &s = GetSelection();
  if (IsValidLevel(level))
    s.level = level;
  s.level_auto = false;
  StoreEdlLevelInPage(level);
}

void
EnableAutoLevel() noexcept
{
  GetSelection().level_auto = true;
  StoreEdlLevelInPage(0);
  RefreshAutoLevel();
}

void
SetManualTime(BrokenDateTime time) noexcept
{
  if (time.IsPlausible()) {
    NormaliseEdl();
    auto &s = GetSelection();
    s.time_auto = false;
    s.time = time;
  }
  StoreEdlTimeInPage();
}

void
EnableAutoTime() noexcept
{
  auto &s = GetSelection();
  s.time = BrokenDateTime::Invalid();
  s.time_auto = true;
  if (const auto utc = GetBasicUtc(); utc.IsPlausible())
    FollowGpsTime(utc);
  StoreEdlTimeInPage();
}

void
FollowGpsTime(BrokenDateTime utc) noexcept
{
  auto &s = GetSelection();
  if (!IsEdlActive() || !utc.IsPlausible() || !s.time_auto)
    return;
  if (s.level_auto)
    RefreshAutoLevel();
  s.time = NextFullHour(utc);
  ReloadOverlay();
}

static PageLayout *
CurrentEdlPage() noexcept
{
  PageLayout *page = WeatherMapOverlay::get_current_page();
  if (page == nullptr || !page->valid ||
      page->overlay != PageLayout::OVERLAY_EDL)
    return nullptr;
  return page;
}

void
StoreEdlTimeInPage() noexcept
{
  PageLayout *page = CurrentEdlPage();
  if (page == nullptr)
    return;
  const auto &s = GetSelection();
  const int code = EdlTimeCode(s.time_auto, s.time);
  if (page->edl_time == code)
    return;
  page->edl_time = code;
  page->Normalise();
  WeatherMapOverlay::save_pages();
}

void
StoreEdlLevelInPage(unsigned level) noexcept
{
  PageLayout *page = CurrentEdlPage();
  if (page == nullptr || page->edl_isobar == int(level))
    return;
  page->edl_isobar = int(level);
  page->Normalise();
  WeatherMapOverlay::save_pages();
}

int
EdlTimeCode(bool automatic, BrokenDateTime time) noexcept
{
  if (automatic)
    return -1;
  if (!time.IsPlausible())
    return -2;
  const auto hours = std::chrono::duration_cast<std::chrono::hours>(
    time.ToUnixTime().time_since_epoch()).count();
  if (hours < 0 || hours >= (1 << 22))
    return -1;
  return int(hours);
}

BrokenDateTime
EdlTimeFromCode(int code) noexcept
{
  if (code < 0)
    return BrokenDateTime::Invalid();
  return BrokenDateTime::FromUnixTime(std::int64_t(code) * 3600);
}

void
ApplyEdlTime(const PageLayout &layout) noexcept
{
  auto &s = GetSelection();
  if (layout.edl_time == -1 || layout.edl_time == -2) {
    s.time = BrokenDateTime::Invalid();
    s.time_auto = layout.edl_time == -1;
    return;
  }

  const auto t = EdlTimeFromCode(layout.edl_time);
  if (t.IsPlausible()) {
    s.time = t;
    s.time_auto = false;
  } else {
    s.time = BrokenDateTime::Invalid();
    s.time_auto = true;
  }
}

void
RefreshEdlAutoState() noexcept
{
  auto &s = GetSelection();
  if (s.time_auto)
    s.time = NextHourNow();
  if (s.level_auto)
    RefreshAutoLevel();
}

AllocatedPath
GetSelectionPath() noexcept
try {
  const auto &s = GetSelection();
  return MakeCachePath({TruncateToHour(GetEdlTime()), s.level});
} catch (...) {
  return nullptr;
}

bool
EnsureOverlayLoaded() noexcept
{
  if (!IsEdlActive())
    return false;

  const auto path = GetSelectionPath();
  if (path == nullptr || !File::Exists(path))
    return false;

  if (auto *map = get_map_window()) {
    const auto *current = dynamic_cast<const EdlMbTilesOverlay *>(map->GetCurrentOverlay());
    if (current != nullptr && GetSelection().loaded_file == path.GetBase().c_str())
      return true;
  }

  return ApplyEdlOverlay(path);
}

bool
ApplyEdlOverlay(Path path) noexcept
{
  auto &s = GetSelection();
  try {
    s.loaded_file = path.GetBase().c_str();
    auto overlay = std::make_unique<EdlMbTilesOverlay>(path, MakeEdlLabel());
    auto *map = get_map_window();
    if (map != nullptr) {
      /* the label's value needs the overlay on the map */
      EdlMbTilesOverlay &edl = *overlay;
      map->SetCurrentOverlay(std::move(overlay));
      edl.SetLabel(MakeEdlLabel());
    }
    full_redraw();
    return true;
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "EDL overlay apply failed");
    s.loaded_file.clear();

    /* a file cut short or an error page would stay broken for ever: it
       goes, and the next request downloads it again */
    std::error_code ec;
    if (std::filesystem::remove(path.c_str(), ec))
      LogFormat("edl: deleted the broken cache file {}", path.GetBase().c_str());
    return false;
  }
}

void
RemoveEdlOverlay() noexcept
{
  auto *map = get_map_window();
  if (map == nullptr)
    return;
  if (dynamic_cast<const EdlMbTilesOverlay *>(map->GetCurrentOverlay()) != nullptr) {
    map->SetCurrentOverlay(nullptr);
    GetSelection().loaded_file.clear();
  }
}

void
ReloadOverlay() noexcept
{
  if (!EnsureOverlayLoaded())
    RemoveEdlOverlay();
}

std::string
MakeEdlLabel() noexcept
{
  const auto &s = GetSelection();
  BrokenDateTime t = GetEdlTime();
  if (const auto *bb = Blackboard())
    t = t + std::chrono::duration_cast<std::chrono::seconds>(bb->GetComputerSettings().GetUTCOffset());

  char altitude[32];
  FormatUserAltitude(LevelToAltitude(s.level), altitude);

  StaticString<64> label;
  label.Format(TranslateText("EDL %02u:00 %u hPa %s"), unsigned(t.hour),
               s.level / 100, altitude);

  if (auto *map = get_map_window()) {
    const GeoPoint location = map->VisibleProjection().GetGeoLocation();
    const auto *edl = dynamic_cast<const EdlMbTilesOverlay *>(map->GetCurrentOverlay());
    double value;
    if (location.IsValid() && edl != nullptr &&
        edl->GetVerticalSpeedAt(location, value)) {
      StaticString<64> with_value;
      with_value.Format(TranslateText("%s %+.1f m/s"), label.c_str(), value);
      return with_value.c_str();
    }
  }

  return label.c_str();
}

} // namespace EDL
