#include "RadarDownloadGlue.hpp"
#include "MovingMap/MapOverlay.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Storage/Download/BackgroundDownloadProgress.hpp"
#include "Toolkit/Image/Bitmap.hpp"
#include "NetClient/Curl/Global.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

/** The pictures are drawn on tiles of this many pixels a side. */
constexpr unsigned TILE_PIXELS = 256;

constexpr auto AGE_CHECK_PERIOD = 60s;

} // namespace

RadarDownloadGlue::RadarDownloadGlue(CurlGlobal &_curl, std::string _base_url,
                                     RadarContext &_context)
  :curl(_curl), base_url(std::move(_base_url)), context(_context),
   run(_curl.GetEventLoop(), [this]{ OnComplete(); }),
   age_timer([this]{ OnAgeTimer(); })
{
}

RadarDownloadGlue::~RadarDownloadGlue() noexcept
{
  Shutdown();
}

bool
RadarDownloadGlue::IsBusy() const noexcept
{
  return run.IsRunning();
}

void
RadarDownloadGlue::HideProgress() noexcept
{
  if (progress_shown) {
    progress_shown = false;
    background_download_progress.End();
  }
}

void
RadarDownloadGlue::Refresh()
{
  if (shutting_down)
    return;

  OPERA::RadarMapSlots *map = context.GetMapSlots();
  if (map == nullptr)
    return;

  state.enabled = true;
  if (!age_timer.IsActive())
    age_timer.Schedule(AGE_CHECK_PERIOD);

  const RadarView view = context.GetView();
  if (!view.visible.IsValid())
    return;

  const auto now = context.Now();
  if (!now)
    return;
  const auto composite_time = OPERA::GetCompositeTime(*now);
  std::string composite_url = OPERA::GetCompositeURL(base_url, *now);
  if (!composite_time || composite_url.empty())
    return;

  const unsigned zoom = std::clamp(view.zoom, 3u, 9u) + 1;
  const auto reference_tile = view.location
    ? GeoBitmap::GetTile(*view.location, zoom)
    : GeoBitmap::GetTile(view.visible, zoom);

  state.Update(reference_tile, *composite_time);

  if (!IsBusy())
    if (const auto d = state.NextDownload(*map))
      Start(std::move(composite_url), reference_tile, d->tile,
            *composite_time, d->slot);

  if (!IsBusy() && state.IsIdle(*map))
    HideProgress();
}

void
RadarDownloadGlue::Disable() noexcept
{
  age_timer.Cancel();
  state.enabled = false;
  state.stale = false;
  state.Clear(OPERA::SlotsOrNone(context.GetMapSlots()));
  HideProgress();
}

bool
RadarDownloadGlue::Start(std::string _url, GeoBitmap::TileData _reference,
                         GeoBitmap::TileData _tile, TimePoint _time,
                         unsigned _slot)
{
  if (shutting_down || IsBusy() || _url.empty() || !_reference.IsDefined() ||
      !_tile.IsDefined() || _time == TimePoint{} ||
      _slot >= OPERA::RADAR_SLOTS)
    return false;

  output_path = AllocatedPath::Build(MakeCacheSubdirectory("opera"),
                                     fmt::format("rain-{}.png", _slot));
  url = std::move(_url);
  reference = _reference;
  tile = _tile;
  time = _time;
  slot = _slot;
  rendered = false;
  state.MarkOccupied(slot, tile);

  if (!progress_shown) {
    background_download_progress.Begin(TranslateText("Downloading radar..."));
    progress_shown = true;
  }

  run.Start(CoRun());
  return true;
}

Co::Task<void>
RadarDownloadGlue::CoRun()
{
  co_await OPERA::CoLoadHeader(curl, composite, url);

  const unsigned level =
    composite.ChooseLevel(GeoBitmap::GetTileBounds(reference), TILE_PIXELS);
  const GeoBounds bounds = GeoBitmap::GetTileBounds(tile);
  const auto tiles = composite.CoveringTiles(level, bounds);
  if (tiles.empty())
    co_return;

  for (unsigned i : tiles)
    co_await OPERA::CoLoadTile(curl, composite, level, i);

  rendered = composite.Render(level, bounds, TILE_PIXELS, TILE_PIXELS,
                              output_path);
}

void
RadarDownloadGlue::OnComplete()
{
  /* after Shutdown() no run ends */
  std::exception_ptr e;
  if (!run.End(e))
    return;

  OPERA::RadarMapSlots *map = context.GetMapSlots();
  OPERA::RadarMapSlots &slots = OPERA::SlotsOrNone(map);

  if (e) {
    LogErrorWithMessage(e, "Radar download");
    state.Fail(slot, tile, slots);
    HideProgress();
    if (state.stale) {
      state.stale = false;
      context.ShowStaleWarning();
    }
    return;
  }

  state.ResetFailures();
  if (state.GetTime() == time && state.IsWanted(tile)) {
    std::unique_ptr<MapOverlay> overlay;
    if (rendered && map != nullptr && output_path != nullptr) {
      try {
        overlay = context.LoadOverlay(output_path, tile);
      } catch (...) {
        LogErrorWithMessage(std::current_exception(), "Radar overlay");
      }
    }
    /* without a picture the slot stays occupied: no echo there, or a
       file that would not load again either */
    state.Place(slot, tile, time, std::move(overlay), slots);
  } else {
    state.ClearSlot(slot, slots);
  }

  /* a completion after the overlay was switched off switches nothing
     on again */
  if (state.enabled)
    Refresh();
  else
    HideProgress();
}

void
RadarDownloadGlue::OnAgeTimer()
{
  if (shutting_down)
    return;

  state.CheckAge(context.Now(), OPERA::SlotsOrNone(context.GetMapSlots()));
  state.ResetFailures();
  Refresh();
}

void
RadarDownloadGlue::Shutdown() noexcept
{
  shutting_down = true;
  age_timer.Cancel();
  run.Cancel();
  output_path = nullptr;
  progress_shown = false;
  background_download_progress.Reset();
}

std::unique_ptr<MapOverlay>
LoadRadarTileOverlay(Path path, const GeoBitmap::TileData &tile)
{
  Bitmap bitmap;
  if (!bitmap.LoadFile(path))
    throw std::runtime_error(fmt::format("Failed to load {}", path.c_str()));

  return OPERA::MakeTileOverlay(std::move(bitmap), tile,
    fmt::format("{} — EUMETNET OPERA", TranslateText("Radar")), 0.6f);
}
