#include "Listener.hpp"
#include "EDLState.hpp"
#include "Overlay.hpp"
#include "MovingMap/MapWindow.hpp"
#include "Weather/Selection.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/StaticString.hpp"

namespace EDL {

static Listener *instance = nullptr;

Listener::~Listener() noexcept
{
  Detach();
}

Listener *
Listener::Get() noexcept
{
  return instance;
}

void
Listener::Attach(DownloadGlue &glue)
{
  Detach();
  download = &glue;
  glue.AddListener(*this);
  instance = this;
}

void
Listener::Detach() noexcept
{
  if (download != nullptr) {
    download->RemoveListener(*this);
    download = nullptr;
  }
  if (instance == this)
    instance = nullptr;
}

void
Listener::Precache(BrokenDateTime day)
{
  if (download != nullptr)
    download->PrecacheDay(day);
}

void
Listener::Update() noexcept
try {
  Listener *listener = Get();
  DownloadGlue *download = listener != nullptr ? listener->download : nullptr;
  if (download == nullptr)
    return;

  if (!IsEdlActive()) {
    download->NotifyListeners(DownloadResult{});
    return;
  }

  if (EnsureOverlayLoaded()) {
    full_redraw();
    DownloadResult r;
    r.ignore = true;
    download->NotifyListeners(r);
    return;
  }

  RemoveEdlOverlay();

  const auto *bb = WeatherMapOverlay::get_ui_blackboard();
  if (bb == nullptr || !bb->GetComputerSettings().weather.edl_auto_update) {
    full_redraw();
    return;
  }

  const auto &s = GetSelection();
  const auto time = GetEdlTime();
  LogFormat("edl: loading overlay {} hPa {}", FormatHourText(time),
            s.level / 100);
  download->RequestOverlay(time, s.level);
} catch (...) {
  LogErrorWithMessage(std::current_exception(), "EDL update failed");
}

/** The overlay's label follows the aircraft: its lift changes under it
    (the overlay keeps the tile it decoded last). */
static void
RefreshLabel() noexcept
{
  auto *map = get_map_window();
  if (map == nullptr)
    return;
  if (auto *edl = dynamic_cast<EdlMbTilesOverlay *>(map->GetCurrentOverlay()))
    edl->SetLabel(MakeEdlLabel());
}

void
Listener::OnGPSUpdate(const MoreData &basic)
{
  RefreshLabel();

  if (!basic.time_available || !basic.date_time_utc.IsPlausible())
    return;

  auto &s = GetSelection();
  const auto hour = TruncateToHour(basic.date_time_utc);
  const bool new_hour = !(hour == s.last_hour);
  s.last_hour = hour;

  bool level_changed = false;
  if (s.level_auto) {
    const unsigned old_level = s.level;
    RefreshAutoLevel();
    level_changed = s.level != old_level;
  }

  const auto reload = [this, &s]{
    /* with a download glue, a missing file of the new selection is
       asked for (when "EdlAutoUpdate" is on) */
    if (download != nullptr && IsEdlActive())
      Update();
    else
      ReloadOverlay();
    s.reloaded = true;
  };

  if (!s.time_auto && s.time.IsPlausible()) {
    if (level_changed)
      reload();
    return;
  }

  if (new_hour) {
    if (!s.time_auto) {
      reload();
      return;
    }

    const auto next = NextFullHour(basic.date_time_utc);
    if (!(next == s.time)) {
      s.time = next;
      reload();
      return;
    }
  }

  if (level_changed)
    reload();
}

void
Listener::OnDownloadComplete(const DownloadResult &result)
{
  if (result.ignore)
    return;

  if (result.kind == 0) {
    if (result.failed)
      LogErrorWithMessage(result.error, "EDL overlay download failed");

    if (result.path && IsEdlActive()) {
      const AllocatedPath path = AllocatedPath::FromUTF8(*result.path);
      LogFormat("edl: overlay download complete, applying {}",
                path.GetBase().c_str());
      if (!ApplyEdlOverlay(path))
        LogString("edl: overlay apply failed");
    }

    full_redraw();
  } else {
    if (result.failed) {
      LogErrorWithMessage(result.error, "EDL precache failed");
    } else {
      StaticString<128> text;
      text.Format(TranslateText("Cached %u files for the selected UTC day."),
                  result.count);
      AddStatusMessage(text.c_str());
    }
  }
}

void
ApplyEdlPage(const PageLayout &layout, bool was_active) noexcept
{
  auto &s = GetSelection();
  ApplyEdlTime(layout);

  if (layout.edl_isobar <= 0 || !IsValidLevel(unsigned(layout.edl_isobar))) {
    s.level_auto = true;
    RefreshAutoLevel();
  } else {
    s.level = unsigned(layout.edl_isobar);
    s.level_auto = false;
  }
  NormaliseEdl();

  const bool fixed = s.time_auto ? !s.level_auto : true;
  if (!was_active) {
    if (fixed)
      ReloadOverlay();
    else
      RefreshEdlAutoState();
  } else {
    if (fixed)
      return;
    RefreshEdlAutoState();
  }
  Listener::Update();
}

} // namespace EDL
