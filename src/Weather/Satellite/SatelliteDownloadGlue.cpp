#include "SatelliteDownloadGlue.hpp"
#include "SatelliteOverlay.hpp"
#include "MovingMap/MapOverlay.hpp"
#include "Toolkit/Image/Bitmap.hpp"
#include "Toolkit/Image/UncompressedImage.hpp"
#include "NetClient/Curl/Global.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/Translation.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace std::chrono_literals;

SatelliteDownloadGlue *SatelliteDownloadGlue::instance = nullptr;

namespace {

constexpr auto FAST_POLL = 1s;
constexpr auto SLOW_POLL = 60s;

/** The display range follows the frames with this time constant. */
constexpr double BLEND_SECONDS = 3600;

/** A bound that moves less than this redraws nothing. */
constexpr int REDRAW_STEP = 5;

int
NormaliseLayer(int layer) noexcept
{
  return int(EUMETView::GetSatelliteLayer(layer).index);
}

std::chrono::minutes
Interval(int layer) noexcept
{
  return std::chrono::minutes{EUMETView::GetSatelliteLayer(layer).interval};
}

} // namespace

SatelliteDownloadGlue::SatelliteDownloadGlue(CurlGlobal &_curl,
                                             std::string _base_url,
                                             SatelliteContext &_context)
  :curl(_curl), base_url(std::move(_base_url)), context(_context),
   run(_curl.GetEventLoop(), [this]{ OnComplete(); }),
   timer([this]{ OnTimer(); })
{
}

SatelliteDownloadGlue::~SatelliteDownloadGlue() noexcept
{
  Shutdown();
  if (instance == this)
    instance = nullptr;
}

OPERA::RadarMapSlots &
SatelliteDownloadGlue::Map() noexcept
{
  return OPERA::SlotsOrNone(context.GetMapSlots());
}

void
SatelliteDownloadGlue::SetPollFast(bool fast) noexcept
{
  if (timer.IsActive() && poll_fast == fast)
    return;
  poll_fast = fast;
  timer.Schedule(fast ? FAST_POLL : SLOW_POLL);
}

bool
SatelliteDownloadGlue::IsWanted(const GeoBitmap::TileData &tile) const noexcept
{
  return std::find(wanted.begin(), wanted.end(), tile) != wanted.end();
}

bool
SatelliteDownloadGlue::IsPresent(const GeoBitmap::TileData &tile) const noexcept
{
  OPERA::RadarMapSlots *map = context.GetMapSlots();
  for (unsigned i = 0; i < SLOTS; ++i) {
    const Slot &s = slots[i];
    if (s.overlay != nullptr && s.tile == tile && s.layer == selected &&
        s.time == wanted_time && map != nullptr && map->Get(i) == s.overlay)
      return true;
  }
  return false;
}

bool
SatelliteDownloadGlue::IsComplete() const noexcept
{
  return !wanted.empty() &&
    std::all_of(wanted.begin(), wanted.end(),
                [this](const auto &t){ return IsPresent(t); });
}

void
SatelliteDownloadGlue::ClearSlot(unsigned i) noexcept
{
  Slot &s = slots[i];
  if (s.overlay != nullptr)
    Map().ClearIf(i, s.overlay);
  s = {};
}

void
SatelliteDownloadGlue::ClearOverlay() noexcept
{
  for (unsigned i = 0; i < SLOTS; ++i)
    ClearSlot(i);
  wanted.clear();
  reference = {};
  wanted_time.reset();
  wanted_layer = -1;
  failures = 0;
}

void
SatelliteDownloadGlue::Show(int layer_index)
{
  if (shutting_down || layer_index < 0 || context.GetMapSlots() == nullptr)
    return;

  selected = NormaliseLayer(layer_index);
  const auto &layer = EUMETView::GetSatelliteLayer(selected);

  const SatelliteView view = context.GetView();
  if (!view.location) {
    SetPollFast(true);
    return;
  }

  const auto now = context.Now();
  const auto frame_now = now ? EUMETView::GetFrameTime(layer, *now)
    : std::nullopt;
  if (!frame_now) {
    SetPollFast(true);
    return;
  }
  if (newest != frame_now) {
    newest = frame_now;
    step_back = 0;
  }
  const TimePoint frame = *newest - step_back * Interval(selected);

  const unsigned zoom = view.visible.IsValid()
    ? EUMETView::ChooseZoom(view.visible)
    : 10;
  const auto tile = GeoBitmap::GetTile(*view.location, zoom);
  if (!tile.IsDefined()) {
    SetPollFast(true);
    return;
  }

  if (wanted_layer != selected || reference != tile || wanted_time != frame) {
    wanted_layer = selected;
    reference = tile;
    wanted_time = frame;
    wanted = EUMETView::CollectTiles(tile);
    for (unsigned i = 0; i < SLOTS; ++i)
      if (slots[i].overlay != nullptr && slots[i].layer != selected)
        ClearSlot(i);
    histogram.Clear();
    failures = 0;
  }

  if (IsBusy() || wanted.empty()) {
    SetPollFast(true);
    return;
  }

  if (failures >= wanted.size()) {
    SetPollFast(false);
    return;
  }

  const auto missing = std::find_if(wanted.begin(), wanted.end(),
                                    [this](const auto &t){
                                      return !IsPresent(t);
                                    });
  if (missing != wanted.end()) {
    SetPollFast(true);
    Start(selected, *missing, frame);
    return;
  }

  SetPollFast(false);
  UpdateDisplayRange();
}

void
SatelliteDownloadGlue::UpdateDisplayRange()
{
  const auto range = histogram.GetRange();
  if (!range) {
    if (warned_layer != selected) {
      context.ShowStatusMessage(
        TranslateText("No satellite imagery here right now"),
        TranslateText(EUMETView::GetSatelliteLayer(selected).label));
      warned_layer = selected;
    }
    return;
  }

  if (warned_layer == selected)
    warned_layer = -1;

  const SatelliteRange previous = display;
  const auto now = context.SteadyNow();
  if (!display.IsValid()) {
    display = *range;
  } else if (blended) {
    const double t = std::chrono::duration<double>(now - *blended).count();
    if (t > 0) {
      const double k = 1 - std::exp(-t / BLEND_SECONDS);
      const auto blend = [k](int from, int to) {
        return std::uint8_t(std::clamp<long>(std::lround((to - from) * k + from),
                                             0, 255));
      };
      const SatelliteRange next{blend(display.low, range->low),
                                blend(display.high, range->high)};
      /* two bounds that met would switch the stretch off */
      if (next.IsValid())
        display = next;
    }
  }
  blended = now;

  if (previous.IsValid() &&
      std::abs(int(display.low) - int(previous.low)) < REDRAW_STEP &&
      std::abs(int(display.high) - int(previous.high)) < REDRAW_STEP)
    return;

  for (unsigned i = 0; i < SLOTS; ++i) {
    Slot &s = slots[i];
    if (s.overlay == nullptr || s.path == nullptr || !s.time)
      continue;
    /* the slot's own fields are replaced while it is drawn */
    const AllocatedPath file{Path{s.path}};
    RenderInto(i, file, s.layer, s.tile, *s.time, false);
  }
}

bool
SatelliteDownloadGlue::RenderSlot(Path file, int layer,
                                  const GeoBitmap::TileData &tile,
                                  TimePoint time)
{
  std::optional<unsigned> chosen;
  for (unsigned i = 0; i < SLOTS && !chosen; ++i)
    if (slots[i].overlay != nullptr && slots[i].layer == selected &&
        slots[i].tile == tile)
      chosen = i;
  for (unsigned i = 0; i < SLOTS && !chosen; ++i)
    if (slots[i].overlay == nullptr)
      chosen = i;

  const GeoBounds box = GeoBitmap::GetTileBounds(tile);
  for (unsigned i = 0; i < SLOTS && !chosen; ++i)
    if (!IsWanted(slots[i].tile) &&
        GeoBitmap::GetTileBounds(slots[i].tile).Overlaps(box))
      chosen = i;
  for (unsigned i = 0; i < SLOTS && !chosen; ++i)
    if (!IsWanted(slots[i].tile))
      chosen = i;
  if (!chosen)
    return false;

  if (slots[*chosen].tile != tile)
    ClearSlot(*chosen);
  return RenderInto(*chosen, file, layer, tile, time, true);
}

bool
SatelliteDownloadGlue::RenderInto(unsigned i, Path file, int layer,
                                  const GeoBitmap::TileData &tile,
                                  TimePoint time, bool count)
{
  UncompressedImage image;
  try {
    image = LoadImageFile(file);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "Satellite overlay");
    return false;
  }
  if (!image.IsDefined()) {
    LogFormat("Satellite overlay: {} is not an image", file.c_str());
    return false;
  }

  /* a redraw counts nothing again: each tile once per frame */
  if (count)
    histogram.Add(image);

  SatelliteRange range = display;
  if (!range.IsValid()) {
    LuminanceHistogram own;
    own.Add(image);
    range = own.GetRange().value_or(SatelliteRange{});
  }
  if (range.IsValid())
    EnhanceSatelliteImage(image, range);

  using namespace std::chrono;
  const auto day = floor<days>(time);
  const year_month_day ymd{day};
  const hh_mm_ss hms{floor<minutes>(time - day)};
  std::string label = fmt::format("{} {:02}:{:02}Z — {} {}",
    TranslateText(EUMETView::GetSatelliteLayer(layer).label),
    hms.hours().count(), hms.minutes().count(),
    "Contains modified EUMETSAT Meteosat data", int(ymd.year()));

  std::unique_ptr<MapOverlay> overlay;
  try {
    overlay = context.MakeOverlay(image, tile, std::move(label));
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "Satellite overlay");
    return false;
  }
  if (overlay == nullptr)
    return false;

  Slot &s = slots[i];
  s.overlay = overlay.get();
  s.tile = tile;
  s.layer = layer;
  s.time = time;
  s.path = AllocatedPath{file};
  Map().Set(i, std::move(overlay));
  return true;
}

void
SatelliteDownloadGlue::Hide() noexcept
{
  timer.Cancel();
  poll_fast.reset();
  selected = -1;
  ClearOverlay();
}

bool
SatelliteDownloadGlue::Start(int layer, GeoBitmap::TileData tile,
                             TimePoint time)
{
  if (shutting_down || IsBusy() || !tile.IsDefined() ||
      EUMETView::GetFrameTime(EUMETView::GetSatelliteLayer(layer), time) ==
      std::nullopt)
    return false;

  job_layer = NormaliseLayer(layer);
  job_tile = tile;
  job_time = time;
  path = nullptr;
  run.Start(CoRun());
  return true;
}

Co::Task<void>
SatelliteDownloadGlue::CoRun()
{
  NullOperationEnvironment env;
  path = co_await EUMETView::CoFetchTile(
    curl, base_url, EUMETView::GetSatelliteLayer(job_layer).name,
    job_tile, job_time, env);
}

void
SatelliteDownloadGlue::OnComplete()
{
  /* after Shutdown() no run ends */
  std::exception_ptr e;
  if (!run.End(e))
    return;

  if (e) {
    try {
      std::rethrow_exception(e);
    } catch (const EUMETView::MissingFrame &) {
      if (job_layer != wanted_layer || job_time != wanted_time) {
        /* asked for a layer or frame no longer wanted: nothing to step */
        if (selected >= 0)
          Show(selected);
      } else if (step_back <
                 EUMETView::GetSatelliteLayer(job_layer).MaxStepBack()) {
        /* the newest image is not out yet: try the one before */
        ++step_back;
        if (selected >= 0)
          Show(selected);
      } else
        ++failures;
    } catch (...) {
      LogErrorWithMessage(std::current_exception(), "Satellite download");
      if (auto i = std::find(wanted.begin(), wanted.end(), job_tile);
          i != wanted.end())
        std::rotate(i, std::next(i), wanted.end());
      ++failures;
    }
    return;
  }

  if (job_layer != wanted_layer || !IsWanted(job_tile) || path == nullptr)
    return;

  if (RenderSlot(path, job_layer, job_tile, job_time))
    failures = 0;
  else
    ++failures;

  if (selected >= 0)
    Show(selected);
}

void
SatelliteDownloadGlue::OnTimer()
{
  if (shutting_down)
    return;

  if (selected >= 0) {
    std::optional<TimePoint> oldest;
    for (const auto &s : slots)
      if (s.overlay != nullptr && s.time && (!oldest || *s.time < *oldest))
        oldest = s.time;

    const auto now = context.Now();
    const std::chrono::minutes max_age{
      EUMETView::GetSatelliteLayer(selected).max_age};
    if (now && oldest && *now - *oldest > max_age)
      ClearOverlay();
  }

  failures = 0;
  if (selected >= 0)
    Show(selected);
}

void
SatelliteDownloadGlue::Shutdown() noexcept
{
  shutting_down = true;
  timer.Cancel();
  run.Cancel();
  path = nullptr;
}

std::unique_ptr<MapOverlay>
MakeSatelliteTileOverlay(const UncompressedImage &image,
                         const GeoBitmap::TileData &tile, std::string label)
{
  Bitmap bitmap;
  if (!bitmap.Load(image))
    throw std::runtime_error("Failed to make the satellite texture");

  return OPERA::MakeTileOverlay(std::move(bitmap), tile, std::move(label),
                                0.55f);
}

void
ShowSatelliteFrame(int layer)
{
  if (auto *glue = SatelliteDownloadGlue::Get(); glue != nullptr)
    glue->Show(layer);
}

int
GetActiveSatelliteLayer() noexcept
{
  const auto *glue = SatelliteDownloadGlue::Get();
  return glue != nullptr ? glue->GetSelectedLayer() : -1;
}

bool
IsSatelliteLayerWithoutData(int layer) noexcept
{
  const auto *glue = SatelliteDownloadGlue::Get();
  return glue != nullptr && layer >= 0 && glue->GetWarnedLayer() == layer;
}

void
ClearMapOverlay() noexcept
{
  if (auto *glue = SatelliteDownloadGlue::Get();
      glue != nullptr && !glue->PageHolds())
    glue->Hide();
}
