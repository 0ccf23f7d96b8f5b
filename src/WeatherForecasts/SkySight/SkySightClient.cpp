#include "SkySightClient.hpp"
#include "Weather/OverlayKind.hpp"
#include "Weather/Selection.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "MovingMap/Overlay/GeoQuadrilateral.hpp"
#include "MovingMap/Overlay/MapOverlayBitmap.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "Storage/Download/BackgroundDownloadProgress.hpp"
#include "Toolkit/Image/Bitmap.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/TruncateString.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>

namespace fs = std::filesystem;

bool SkySightTimePinned = false;

namespace {

std::shared_ptr<SkySightClient> global_client;

/** The SkySight fields of the settings in effect; null without them. */
WeatherSettings::SkySight *
GetSettings() noexcept
{
  ComputerSettings *settings = WeatherMapOverlay::get_computer_settings();
  return settings != nullptr ? &settings->weather.skysight : nullptr;
}

bool
FileExists(Path path) noexcept
{
  std::error_code ec;
  return fs::is_regular_file(fs::path{path.c_str()}, ec);
}

std::int64_t
FileModificationTime(Path path) noexcept
{
  const auto t = File::GetLastModification(path);
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

/** Cuts @p text to @p size - 1 bytes at a whole character. */
std::string
Truncated(std::string_view text, std::size_t size)
{
  std::string buffer(size, '\0');
  char *end = CopyTruncateString(buffer.data(), size, text);
  buffer.resize(end - buffer.data());
  return buffer;
}

} // namespace

std::string
FormatSkySightText(std::size_t size, const char *format, ...) noexcept
{
  char buffer[1024];
  va_list ap;
  va_start(ap, format);
  vsnprintf(buffer, sizeof(buffer), format, ap);
  va_end(ap);
  return Truncated(buffer, std::min(size, sizeof(buffer)));
}

std::string
FormatSkySightTime(std::int64_t time)
{
  const std::time_t t = time;
  std::tm tm{};
  gmtime_r(&t, &tm);
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", unsigned(tm.tm_year + 1900),
                     unsigned(tm.tm_mon + 1), unsigned(tm.tm_mday),
                     unsigned(tm.tm_hour), unsigned(tm.tm_min));
}

std::shared_ptr<SkySightClient>
GetSkySightClient() noexcept
{
  return global_client;
}

void
SetSkySightClient(std::shared_ptr<SkySightClient> client) noexcept
{
  /* the old one dies outside the assignment */
  auto old = std::exchange(global_client, std::move(client));
  old.reset();
}

void
SelectSkySightForPage(const PageLayout &layout) noexcept
{
  if (auto client = GetSkySightClient())
    client->SelectForPage(layout);
}

void
MigrateSkySightCacheFiles(Path old_dir, Path new_dir) noexcept
{
  try {
    const fs::path from{old_dir.c_str()}, to{new_dir.c_str()};
    std::error_code ec;
    if (!fs::is_directory(from, ec) || fs::equivalent(from, to, ec))
      return;

    fs::create_directories(to);
    for (const auto &entry : fs::directory_iterator{from}) {
      if (!entry.is_regular_file())
        continue;
      const fs::path target = to / entry.path().filename();
      if (fs::exists(target))
        fs::remove(entry.path());
      else
        fs::rename(entry.path(), target);
    }

    if (fs::is_empty(from))
      fs::remove_all(from);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        "SkySight cache migration failed");
  }
}

std::unique_ptr<MapOverlayBitmap>
SkySightMapSlots::MakeOverlay(Path path, const GeoBitmap::TileData &tile)
{
  if (!tile.IsDefined())
    return std::make_unique<MapOverlayBitmap>(path);

  /* the file name carries the time: the tile comes from the caller */
  Bitmap bitmap;
  if (!bitmap.LoadFile(path))
    throw std::runtime_error("Failed to use geo image file");
  auto overlay = std::make_unique<MapOverlayBitmap>(
    std::move(bitmap), TileToGeoQuadrilateral(tile.zoom, tile.x, tile.y),
    std::string{});
  overlay->SetSimpleQuad(true);
  return overlay;
}

SkySightClient::SkySightClient(CurlGlobal &curl, Path _cache_directory,
                               SkySight::ApiSettings settings, Hooks _hooks,
                               std::vector<AllocatedPath> _old_directories,
                               Clock _clock, SkySightRequestLimits limits)
  :clock(std::move(_clock)), hooks(std::move(_hooks)),
   cache_directory(_cache_directory),
   old_directories(std::move(_old_directories))
{
  api = std::make_unique<SkySightAPI>(*this, curl, cache_directory,
                                      std::move(settings), clock, limits);
  Initialise();
}

SkySightClient::~SkySightClient() noexcept
{
  Stop();
}

std::int64_t
SkySightClient::Now() const noexcept
{
  if (clock)
    return clock();
  return std::chrono::duration_cast<std::chrono::seconds>(
    std::chrono::system_clock::now().time_since_epoch()).count();
}

void
SkySightClient::Initialise()
{
  if (stopped)
    return;

  timer.Cancel();

  for (const auto &old : old_directories)
    MigrateSkySightCacheFiles(old, cache_directory);

  cleanup_pending = !CleanupCache();
  next_cleanup = Now() + 60;

  ResetOverlays();
  active.clear();

  std::string email, password, region;
  if (const auto *s = GetSettings()) {
    email = s->email.c_str();
    password = s->password.c_str();
    region = s->region.c_str();
  }
  api->Configure(email, password, region);
  LoadSelectedLayers();
  api->PollRegions();
  api->PollLayers();

  if (api->IsConfigured())
    timer.Schedule(std::chrono::seconds{1});
}

void
SkySightClient::Stop() noexcept
{
  if (stopped)
    return;
  stopped = true;
  timer.Cancel();
  if (progress_shown) {
    progress_shown = false;
    background_download_progress.End();
  }
  api->Close();
}

void
SkySightClient::OnTimer() noexcept
{
  if (stopped)
    return;
  RetryCleanup();
  api->Tick();
}

void
SkySightClient::Refresh()
{
  RetryCleanup();
  api->PollRegions();
  api->PollLayers();
}

bool
SkySightClient::RetryCleanup() noexcept
{
  if (!cleanup_pending || Now() < next_cleanup)
    return false;
  next_cleanup = Now() + 60;
  cleanup_pending = !CleanupCache();
  return !cleanup_pending;
}

bool
SkySightClient::CleanupCache() noexcept
{
  const bool date_known = hooks.date_known ? hooks.date_known() : false;
  return SkySightCache::CleanUp(cache_directory, date_known,
                                std::chrono::system_clock::time_point{
                                  std::chrono::seconds{Now()}});
}

bool
SkySightClient::IsSkySightAutoUpdate() const
{
  const auto *s = GetSettings();
  return s != nullptr && s->auto_update;
}

void
SkySightClient::LoadSelectedLayers()
{
  api->ClearSelection();
  for (const auto &id : SkySight::ReadSelectedLayers(Profile::GetMap()))
    AddLayer(id, false, false);

  /* a page applied before the catalog knew its layer gets it now */
  if (active.empty())
    if (const PageLayout *layout = WeatherMapOverlay::get_effective_layout())
      SelectForPage(*layout);
}

void
SkySightClient::SaveSelectedLayers()
{
  Profile::Set(SkySight::SELECTED_LAYERS_KEY,
               SkySight::JoinLayerList(api->GetSelection()));
}

bool
SkySightClient::AddLayer(std::string_view id, bool save, bool fetch)
{
  if (id.empty() || api->IsSelectionFull() || api->IsSelected(id))
    return false;

  SkySight::Layer *layer = api->FindLayer(id);
  if (layer == nullptr)
    return false;

  if (!layer->IsLiveTile()) {
    const auto times =
      SkySightCache::CollectForecastTimes(cache_directory, api->GetRegionId(),
                                          layer->id);
    SkySight::MergeCachedTimes(*layer, times, Now());
    if (layer->selected_step_time > 0) {
      auto image = SkySightCache::FindForecastImage(cache_directory,
                                                    api->GetRegionId(),
                                                    layer->id,
                                                    layer->selected_step_time,
                                                    Now());
      if (!image.path.IsNull() && image.time == layer->selected_step_time)
        layer->update_time = FileModificationTime(image.path);
    }
    if (fetch && layer->request_state == 0)
      layer->request_state = 1;
  }

  if (!api->SelectLayer(id))
    return false;
  if (save)
    SaveSelectedLayers();
  if (fetch)
    api->PollDatafiles();
  return true;
}

bool
SkySightClient::RemoveSelectedLayer(std::string_view id)
{
  if (!api->DeselectLayer(id))
    return false;
  SaveSelectedLayers();
  return true;
}

const SkySight::Layer *
SkySightClient::GetActiveLayer() const noexcept
{
  return active.empty() ? nullptr : api->FindLayer(active);
}

bool
SkySightClient::SetActiveLayer(std::string_view id, bool force)
{
  SkySight::Layer *layer = api->FindLayer(id);
  if (layer == nullptr)
    return false;
  if (!api->IsSelected(id) && !AddSelectedLayer(id))
    return false;

  /* the catalog may have grown a step of its own meanwhile */
  layer = api->FindLayer(id);
  if (layer == nullptr)
    return false;

  if (active != id)
    api->CancelLiveTiles();
  forced = force;
  active = std::string{id};

  if (!layer->IsLiveTile()) {
    const std::int64_t now = Now();
    if (!layer->step_pinned && layer->selected_step_time <= 0 &&
        !layer->steps.empty())
      layer->selected_step_time = SkySight::SelectStepForNow(*layer, now);

    bool present = false;
    if (layer->selected_step_time > 0) {
      auto image = SkySightCache::FindForecastImage(cache_directory,
                                                    api->GetRegionId(),
                                                    layer->id,
                                                    layer->selected_step_time,
                                                    now);
      present = !image.path.IsNull() &&
        image.time == layer->selected_step_time && FileExists(image.path);
    }

    if (!present && force && !layer->steps.empty() &&
        SelectLatestStep(id, true))
      present = true;

    if (!present) {
      if (IsSkySightAutoUpdate() || force)
        api->RequestLayerData(id);
      else
        api->MarkMetadataWanted(id);
    }
  }

  ResetOverlays();
  if (const auto *l = api->FindLayer(id); l != nullptr && !l->IsLiveTile())
    forced = false;
  Invalidate();
  return true;
}

void
SkySightClient::ClearActiveLayer() noexcept
{
  api->CancelLiveTiles();
  forced = false;
  active.clear();
  ResetOverlays();
  Invalidate();
}

void
SkySightClient::SelectForPage(const PageLayout &layout) noexcept
{
  if (IsMapLikeMain(layout.main) &&
      layout.overlay == std::uint8_t(WeatherOverlayKind::SKYSIGHT) &&
      !layout.skysight_overlay.empty()) {
    try {
      const std::string id{layout.skysight_overlay.c_str()};
      SkySight::Layer *layer = api->FindLayer(id);
      if (layer == nullptr)
        return;

      const std::int64_t now = Now();
      const bool pinned = layout.skysight_time != 0;
      if (!layer->IsLiveTile()) {
        layer->step_pinned = pinned;
        layer->selected_step_time = pinned
          ? layout.skysight_time
          : SkySight::SelectStepForNow(*layer, now);
      } else
        layer->selected_step_time = SkySight::SelectStepForNow(*layer, now);

      if (active != id)
        SetActiveLayer(id, false);

      layer = api->FindLayer(id);
      if (layer != nullptr && !layer->IsLiveTile() && !layer->steps.empty()) {
        const bool automatic = IsSkySightAutoUpdate();
        if (pinned) {
          if (layer->FindStep(layout.skysight_time) != nullptr)
            SelectStep(id, layout.skysight_time, automatic);
        } else
          SelectLatestStep(id, automatic);
      }
    } catch (...) {
      LogErrorWithMessage(std::current_exception(),
                          "SkySight page overlay selection failed");
    }
    return;
  }

  if (!active.empty())
    ClearActiveLayer();
}

static bool
SelectStepImpl(SkySightClient &client, SkySightAPI &api, Path cache_directory,
               std::string_view id, std::int64_t time, bool fetch, bool pin)
{
  if (time <= 0)
    return false;
  SkySight::Layer *layer = api.GetSelectedLayer(id);
  if (layer == nullptr || layer->IsLiveTile())
    return false;
  const auto *step = layer->FindStep(time);
  if (step == nullptr)
    return false;

  layer->step_pinned = pin;
  layer->selected_step_time = time;
  if (pin)
    SkySightTimePinned = true;

  auto image = SkySightCache::FindForecastImage(cache_directory,
                                                api.GetRegionId(), layer->id,
                                                time, client.Now());
  if (!image.path.IsNull() && image.time == time && FileExists(image.path))
    layer->update_time = FileModificationTime(image.path);
  else if (fetch) {
    const std::string link = step->link;
    if (!api.QueueDatafileById(id, time, link))
      return false;
  }
  return true;
}

bool
SkySightClient::SelectStep(std::string_view id, std::int64_t time, bool fetch)
{
  if (!SelectStepImpl(*this, *api, cache_directory, id, time, fetch, true))
    return false;
  if (IsActive(id))
    slots[0].path.clear();
  Invalidate();
  return true;
}

bool
SkySightClient::SelectLatestStep(std::string_view id, bool fetch)
{
  const SkySight::Layer *layer = api->FindLayer(id);
  if (layer == nullptr)
    return false;
  const std::int64_t time = SkySight::SelectStepForNow(*layer, Now());
  if (!SelectStepImpl(*this, *api, cache_directory, id, time, fetch, false))
    return false;
  if (IsActive(id))
    slots[0].path.clear();
  Invalidate();
  return true;
}

bool
SkySightClient::PreloadLayer(std::string_view id)
{
  return api->PreloadLayer(id);
}

bool
SkySightClient::PreloadAll()
{
  return api->PreloadAll();
}

SkySightCache::Usage
SkySightClient::ClearCache()
{
  ResetOverlays();
  const auto usage = api->ClearDownloadedData();
  reload = true;
  if (IsSkySightAutoUpdate() && !active.empty()) {
    try {
      SetActiveLayer(std::string{active}, false);
    } catch (...) {
      LogErrorWithMessage(std::current_exception(),
                          "SkySight cache clear refresh failed");
    }
  }
  Invalidate();
  return usage;
}

void
SkySightClient::EnableAutoUpdate() noexcept
{
  forced = false;
  last_tiles.clear();
  reload = true;
  try {
    if (IsSkySightAutoUpdate() && !active.empty())
      SetActiveLayer(std::string{active}, false);
    else
      api->CancelLiveTiles();
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        "SkySight automatic update enabling failed");
  }
  Invalidate();
}

void
SkySightClient::RestoreLayers(const std::string &active_id,
                              const std::string &shown_id)
{
  active = !active_id.empty() && api->FindLayer(active_id) != nullptr
    ? active_id : std::string{};
  shown = !shown_id.empty() && api->FindLayer(shown_id) != nullptr
    ? shown_id : std::string{};
  if (active.empty())
    ResetOverlays();
}

void
SkySightClient::Invalidate()
{
  last_tiles.clear();
  reload = true;
  if (auto *map = GetMap())
    map->Invalidate();
  if (hooks.notify_views)
    hooks.notify_views();
}

void
SkySightClient::ClearSlot(unsigned i) noexcept
{
  Slot &slot = slots[i];
  if (slot.overlay != nullptr)
    if (auto *map = GetMap())
      map->ClearIf(i, slot.overlay);
  slot = {};
}

void
SkySightClient::ResetOverlays() noexcept
{
  for (unsigned i = 0; i < SLOTS; ++i)
    ClearSlot(i);
  reload = true;
  last_live_known = false;
  last_bounds = GeoBounds::Invalid();
  last_tile_time = 0;
  last_tiles.clear();
  last_requested = 0;
  shown.clear();
}

bool
SkySightClient::UpdateMapOverlay() noexcept
{
  if (stopped || active.empty())
    return false;
  try {
    const SkySight::Layer *layer = api->FindLayer(active);
    if (layer == nullptr)
      return false;
    return layer->IsLiveTile() ? UpdateLiveTiles() : UpdateForecastOverlay();
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        "SkySight map overlay update failed");
    return false;
  }
}

void
SkySightClient::PumpRequests(const SkySight::Layer &layer) noexcept
{
  const bool waiting = layer.request_state != 0 &&
    (layer.live || (layer.steps.empty() && layer.update_time == 0));
  if (layer.decoding || api->IsPreloadActive() || waiting)
    api->PollDatafiles();
}

bool
SkySightClient::UpdateForecastOverlay()
{
  if (GetMap() == nullptr)
    return false;
  SkySight::Layer *layer = FindActive();
  if (layer == nullptr)
    return false;

  if (active != shown) {
    ResetOverlays();
    shown = active;
  }

  PumpRequests(*layer);

  if (!reload) {
    /* nothing arrived since the last look (a new image invalidates) */
    if (slots[0].path.empty())
      return false;
    if (FileExists(Path{slots[0].path.c_str()}))
      return true;
  }

  reload = true;
  const std::int64_t wanted = layer->selected_step_time;
  auto image = SkySightCache::FindForecastImage(cache_directory,
                                                api->GetRegionId(), layer->id,
                                                wanted, Now());
  if (!image.path.IsNull()) {
    if (image.time == wanted)
      layer->update_time = FileModificationTime(image.path);

    bool ok = true;
    if (slots[0].path != image.path.c_str()) {
      if (!LoadOverlay(0, image.path, {}, image.time)) {
        LogStatus(fmt::format("SkySight: cannot display {}",
                              image.path.c_str()).c_str());
        ClearSlot(0);
        ok = false;
      } else
        LogStatus(fmt::format("SkySight: overlay {}",
                              image.path.c_str()).c_str());
    }

    for (unsigned i = 1; i < SLOTS; ++i)
      if (!slots[i].path.empty())
        ClearSlot(i);
    reload = false;
    return ok;
  }

  LogStatus(fmt::format("SkySight: no cached forecast image for {}-{} (wanted {})",
                        api->GetRegionId(), layer->id, wanted).c_str());
  ClearSlot(0);
  reload = false;
  return false;
}

bool
SkySightClient::LoadOverlay(unsigned i, Path path,
                            const GeoBitmap::TileData &tile,
                            std::int64_t time)
{
  auto *map = GetMap();
  const SkySight::Layer *layer = FindActive();
  if (map == nullptr || layer == nullptr)
    return false;

  std::unique_ptr<MapOverlayBitmap> overlay;
  try {
    overlay = map->MakeOverlay(path, layer->IsLiveTile()
                               ? tile : GeoBitmap::TileData{});
    if (overlay == nullptr)
      throw std::runtime_error("Failed to use geo image file");
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        "SkySight: failed to load overlay");
    return false;
  }

  overlay->SetAlpha(layer->opacity);

  std::string label = Truncated(fmt::format("SkySight: {}", layer->name), 160);
  if (layer->IsLiveTile())
    label += fmt::format(" ({}/{}/{})", tile.zoom, tile.x, tile.y);
  else if (layer->selected_step_time > 0)
    label += fmt::format(" ({})", FormatSkySightTime(layer->selected_step_time));
  overlay->SetLabel(std::move(label));

  /* what another layer put into the slot is replaced */
  const MapOverlay *pointer = overlay.get();
  map->Set(i, std::move(overlay));
  Slot &slot = slots[i];
  slot.overlay = pointer;
  slot.path = path.c_str();
  slot.tile = tile;
  slot.time = time;
  return true;
}

bool
SkySightClient::UpdateLiveTiles()
{
  auto *map = GetMap();
  if (map == nullptr)
    return false;
  const WindowProjection *projection = map->GetProjection();
  if (projection == nullptr)
    return false;

  SkySight::Layer *layer = FindActive();
  if (layer == nullptr)
    return false;

  const GeoBounds &visible = projection->GetScreenBounds();
  if (!visible.GetSouthWest().Check() || !visible.GetNorthEast().Check() ||
      visible.GetNorth() < visible.GetSouth())
    return false;

  const unsigned min_zoom = unsigned(std::max(layer->min_zoom, 1));
  const unsigned max_zoom = unsigned(std::max(layer->max_zoom, layer->min_zoom));
  const double web_zoom = std::round(projection->GetWebMapZoom());
  const unsigned map_zoom = web_zoom <= 0 ? 0u
    : unsigned(std::min(web_zoom, double(GeoBitmap::MAX_ZOOM)));
  const unsigned zoom = SkySight::GetLiveTileZoom(map_zoom, min_zoom, max_zoom);
  const auto centre = GeoBitmap::GetTile(visible, zoom);

  std::optional<GeoBounds> region;
  if (const auto *r = api->GetCurrentRegion(); r != nullptr && r->HasBounds())
    region = GeoBounds{GeoPoint{Angle::Radians(r->bounds[0]),
                                Angle::Radians(r->bounds[3])},
                       GeoPoint{Angle::Radians(r->bounds[1]),
                                Angle::Radians(r->bounds[2])}};

  if (active != shown) {
    ResetOverlays();
    shown = active;
  }

  const std::int64_t now = Now();
  const std::int64_t t = now - now % SkySight::LIVE_TILE_STEP;

  std::int64_t tile_time = t;
  bool known = false, probe = true;
  if (layer->live_time > 0 &&
      (!layer->live_time_confirmed || layer->live_time >= t)) {
    tile_time = layer->live_time;
    known = true;
    probe = false;
  }

  auto targets = SkySight::CollectLiveTileTargets(centre, visible, region);

  if (!last_tiles.empty() && last_live_known == known &&
      last_tile_time == tile_time && last_bounds == visible &&
      last_tiles == targets)
    return !targets.empty();

  last_live_known = known;
  last_tile_time = tile_time;
  last_bounds = visible;
  last_tiles = targets;

  const std::string layer_id = layer->id;
  SkySight::LiveTileMemo memo{
    [this, layer_id](const GeoBitmap::TileData &tile, std::int64_t time) {
      const SkySight::Layer *l = api->FindLayer(layer_id);
      return l != nullptr ? api->GetLiveTilePath(*l, time, tile)
        : AllocatedPath{nullptr};
    },
    [](Path p) { return FileExists(p); }};

  std::vector<SkySight::InstalledLiveTile> installed;
  installed.reserve(SLOTS);
  for (const auto &slot : slots)
    if (!slot.path.empty())
      installed.push_back({slot.tile, slot.time,
                           AllocatedPath{Path{slot.path.c_str()}}});

  auto plan = SkySight::PlanLiveTiles(std::move(targets), tile_time, min_zoom,
                                      visible, installed, memo);

  /* install: a slot already showing the file keeps its overlay */
  unsigned j = 0;
  for (const auto &d : plan.display) {
    if (j >= SLOTS)
      break;
    Slot &slot = slots[j];
    if (!slot.path.empty() && slot.path == d.path.c_str()) {
      slot.tile = d.tile;
      slot.time = d.time;
    } else
      LoadOverlay(j, d.path, d.tile, d.time);
    ++j;
  }
  for (; j < SLOTS; ++j)
    if (!slots[j].path.empty() || slots[j].overlay != nullptr)
      ClearSlot(j);

  /* requests */
  std::vector<std::pair<GeoBitmap::TileData, std::int64_t>> requested;
  if (IsSkySightAutoUpdate() || forced) {
    if (known) {
      for (std::size_t i = 0; i < plan.targets.size(); ++i)
        if (!plan.cached[i])
          requested.emplace_back(plan.targets[i], tile_time);
    } else if (probe && !plan.targets.empty()) {
      if (memo.Exists(plan.targets.front(), t))
        api->SetLiveTime(layer_id, t);
      else
        requested.emplace_back(plan.targets.front(), t);
    }
  }

  const unsigned n = unsigned(requested.size());
  if (n > last_requested) {
    LogFormat("SkySight live tiles: requesting {} tiles for '{}'", n, layer_id);
    last_requested = n;
  } else if (n == 0 && last_requested != 0 && plan.complete) {
    LogFormat("SkySight live tiles: update complete for '{}'", layer_id);
    last_requested = 0;
  }

  std::vector<std::string> wanted;
  wanted.reserve(requested.size());
  for (const auto &[tile, time] : requested)
    wanted.emplace_back(memo.Lookup(tile, time).path.c_str());
  api->RetainLiveTiles([&wanted](std::string_view key) {
    return std::find(wanted.begin(), wanted.end(), key) != wanted.end();
  });

  if (const SkySight::Layer *l = api->FindLayer(layer_id))
    for (const auto &[tile, time] : requested)
      api->QueueLiveTile(*l, time, tile);

  if (forced && plan.complete)
    forced = false;
  return !plan.targets.empty();
}

bool
SkySightClient::HasPendingLiveTiles() const noexcept
{
  const SkySight::Layer *layer = GetActiveLayer();
  return layer != nullptr && layer->IsLiveTile() && api->HasPendingLiveTiles();
}

SkySightCache::Usage
SkySightClient::GetCacheUsage() const noexcept
{
  try {
    return SkySightCache::GetUsage(cache_directory);
  } catch (...) {
    return {};
  }
}

std::int64_t
SkySightClient::GetNewestTileTime(std::string_view id) const noexcept
{
  if (shown.empty() || shown != id)
    return 0;
  std::int64_t newest = 0;
  for (const auto &slot : slots)
    if (!slot.path.empty() && slot.tile.IsDefined())
      newest = std::max(newest, slot.time);
  return newest;
}

void
SkySightClient::LogStatus(const char *text) noexcept
{
  const std::string s = Truncated(text, 256);
  if (s == last_status)
    return;
  last_status = s;
  LogString(s);
}

void
SkySightClient::StatusMessage(const char *text) noexcept
{
  if (hooks.status_message)
    hooks.status_message(text);
}

void
SkySightClient::OnPreloadProgress(std::uint8_t phase, unsigned total,
                                  unsigned done, unsigned failed,
                                  unsigned seconds)
{
  std::string text;
  switch (phase) {
  case 0:
    text = TranslateText("Loading SkySight forecast steps...");
    break;
  case 3:
    text = FormatSkySightText(128, TranslateText("SkySight rate limited; continuing in %u seconds..."),
                       seconds);
    break;
  case 4:
    text = FormatSkySightText(128, TranslateText("SkySight connection failed; retrying in %u seconds..."),
                       seconds);
    break;
  case 5:
    if (failed > 0)
      text = FormatSkySightText(128, TranslateText("SkySight preload completed with %u failures."),
                         failed);
    break;
  default:
    text = FormatSkySightText(128, TranslateText("SkySight forecasts: %u of %u available..."),
                       failed >= done ? 0u : done - failed, total);
  }
  text = Truncated(text, 128);

  if (!progress_shown) {
    if (phase != 5) {
      background_download_progress.Begin(text.c_str());
      progress_shown = true;
    }
  } else if (!text.empty())
    background_download_progress.SetText(text.c_str());

  if (progress_shown) {
    const unsigned range = std::max(total, 1u);
    background_download_progress.SetProgressRange(range);
    background_download_progress.SetProgressPosition(std::min(done, range));
  }

  if (phase == 5 && progress_shown) {
    progress_shown = false;
    background_download_progress.End();
    const std::string message = failed > 0
      ? FormatSkySightText(160, TranslateText("SkySight cache finished: %u of %u files ready, %u failed."),
                    failed >= done ? 0u : done - failed, total, failed)
      : FormatSkySightText(160, TranslateText("SkySight offline cache ready: %u files."),
                    done);
    StatusMessage(Truncated(message, 160).c_str());
  }
}

void
SkySightClient::OnPreloadCancelled()
{
  if (progress_shown) {
    progress_shown = false;
    background_download_progress.End();
  }
}

void
SkySightClient::OnRateLimited()
{
  if (rate_limit_notice)
    return;
  rate_limit_notice = true;
  StatusMessage(FormatSkySightText(160, TranslateText("SkySight rate limit reached; continuing in %u seconds."),
                            api->GetThrottleRemaining()).c_str());
}

void
SkySightClient::OnDownloadsResumed()
{
  if (!rate_limit_notice)
    return;
  rate_limit_notice = false;
  StatusMessage(TranslateText("SkySight downloads resumed."));
}
