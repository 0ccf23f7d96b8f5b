#include "MovingMap/BaseMap/TileLayer.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "Toolkit/Window/CoInjectFunction.hpp"
#include "NetClient/Curl/CoRequest.hpp"
#include "NetClient/Curl/Easy.hpp"
#include "NetClient/Curl/Setup.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/Util/Exception.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <stdexcept>

BaseMapTileSource
MakeOsmTileSource(std::string url_template)
{
  return {std::move(url_template), "osm", "\u00a9 OpenStreetMap contributors",
          1, 19};
}

namespace BaseMap {

namespace {

double
RealNow() noexcept
{
  return std::chrono::duration<double>(
    std::chrono::system_clock::now().time_since_epoch()).count();
}

/** Refuses a body over its budget before a byte of it is written. */
class LimitedOutputStream final : public OutputStream {
  OutputStream &next;
  std::size_t remaining;

public:
  LimitedOutputStream(OutputStream &_next, std::size_t budget) noexcept
    :next(_next), remaining(budget) {}

  void Write(std::span<const std::byte> src) override {
    if (src.size() > remaining)
      throw std::runtime_error("Tile is too large");
    next.Write(src);
    remaining -= src.size();
  }
};

constexpr std::size_t kMaxTileBytes = 2097152;

} // namespace

std::uint32_t
LongitudeToTileX(double longitude, unsigned zoom) noexcept
{
  const double n = std::ldexp(1.0, int(zoom));
  const double x = std::floor((longitude * (180 / M_PI) + 180) / 360 * n);
  return std::uint32_t(std::clamp(x, 0., n - 1));
}

std::uint32_t
LatitudeToTileY(double latitude, unsigned zoom) noexcept
{
  const double n = std::ldexp(1.0, int(zoom));
  latitude = std::clamp(latitude, -1.4844222297453327, 1.4844222297453327);
  const double y =
    std::floor((1 - std::asinh(std::tan(latitude)) / M_PI) * n / 2);
  return std::uint32_t(std::clamp(y, 0., n - 1));
}

TileGrid
GetTileGrid(const GeoBounds &bounds, double web_zoom,
            const BaseMapTileSource &source)
{
  const double rounded = std::isfinite(web_zoom) ? std::round(web_zoom) : 0;
  const unsigned z = unsigned(std::clamp(rounded, double(source.min_zoom),
                                         double(source.max_zoom)));
  TileGrid grid{z, 0, 0, {}};

  const std::uint32_t n = std::uint32_t(1) << z;
  const std::uint32_t x0 = LongitudeToTileX(bounds.GetWest().AsDelta().Radians(), z);
  const std::uint32_t x1 = LongitudeToTileX(bounds.GetEast().AsDelta().Radians(), z);
  const std::uint32_t y0 = LatitudeToTileY(bounds.GetNorth().Radians(), z);
  const std::uint32_t y1 = LatitudeToTileY(bounds.GetSouth().Radians(), z);

  /* a screen across the antimeridian wraps round */
  const std::uint64_t w = x1 >= x0 ? x1 - x0 + 1 : std::uint64_t(x1) + n - x0 + 1;
  const std::uint64_t h = y1 >= y0 ? y1 - y0 + 1 : 0;
  if (w * h == 0 || w * h > TileLayer::kMaxTilesPerFrame)
    return grid;

  grid.width = unsigned(w);
  grid.height = unsigned(h);

  std::vector<std::pair<double, TileKey>> order;
  order.reserve(w * h);
  for (unsigned i = 0; i < h; ++i)
    for (unsigned j = 0; j < w; ++j)
      order.emplace_back(std::hypot(j + (1 - double(w)) / 2,
                                    i + (1 - double(h)) / 2),
                         MakeTileKey(z, (x0 + j) % n, y0 + i));
  std::sort(order.begin(), order.end());

  grid.keys.reserve(order.size());
  for (const auto &[distance, key] : order)
    grid.keys.push_back(key);
  return grid;
}

std::string
FormatTileUrl(std::string_view url_template, TileKey key)
{
  std::string url(url_template);
  auto replace = [&url](std::string_view what, unsigned value) {
    const std::string text = std::to_string(value);
    for (auto p = url.find(what); p != std::string::npos;
         p = url.find(what, p + text.size()))
      url.replace(p, what.size(), text);
  };
  replace("{z}", GetZoom(key));
  replace("{x}", GetX(key));
  replace("{y}", GetY(key));
  return url;
}

Co::Task<bool>
CoDownloadTile(CurlGlobal &curl, std::string url, AllocatedPath path)
{
  FileOutputStream file{path, FileOutputStream::Mode::CreateViaTemporary};
  LimitedOutputStream limited{file, kMaxTileBytes};

  /* tile servers' usage policies ask for the program's own name; the
     client's defaults would set its generic agent after ours, an
     explicit header wins over both */
  CurlHeaderList headers;
  headers.Append((std::string("User-Agent: ") + user_agent()).c_str());

  CurlEasyHandle easy{url.c_str()};
  ApplyDefaultCurlOptions(easy, Curl::RequestKind::TILE);
  easy.SetOption(CURLOPT_HTTPHEADER, headers.Get());
  easy.SetFollowLocation();
  /* the server comes from the profile: web addresses only, also for
     redirects */
  easy.SetOption(CURLOPT_PROTOCOLS_STR, "http,https");
  easy.SetOption(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  easy.SetOption(CURLOPT_CONNECTTIMEOUT, 20L);
  easy.SetOption(CURLOPT_TIMEOUT, 60L);
  easy.SetFailOnError(false);

  const CurlResponse response =
    co_await Curl::CoStreamRequest(curl, std::move(easy), limited);
  if (response.status != 200)
    /* the temporary file goes with the stream */
    co_return false;

  file.Commit();
  co_return true;
}

TileLayer::TileLayer(BaseMapTileSource _source, CurlGlobal &_curl,
                     std::function<void()> _on_loaded)
  :TileLayer(_source, _curl, std::move(_on_loaded),
             MakeCacheSubdirectory(_source.name))
{
}

TileLayer::TileLayer(BaseMapTileSource _source, CurlGlobal &_curl,
                     std::function<void()> _on_loaded,
                     AllocatedPath _cache_path)
  :source(std::move(_source)), curl(_curl),
   cache_path(std::move(_cache_path)), on_loaded(std::move(_on_loaded)),
   clock(RealNow)
{
  std::error_code ec;
  std::filesystem::create_directories(cache_path.c_str(), ec);
}

TileLayer::~TileLayer() noexcept
{
  /* synchronous: no late result reaches this object */
  for (auto &[key, download] : running)
    download->Cancel();
  running.clear();
  finished.clear();
}

AllocatedPath
TileLayer::GetTilePath(TileKey key) const
{
  char name[48];
  snprintf(name, sizeof(name), "%u/%u/%u.png", GetZoom(key), GetX(key),
           GetY(key));
  return AllocatedPath::Build(cache_path, name);
}

std::optional<double>
TileLayer::GetBlockedUntil(TileKey key) const noexcept
{
  if (auto i = failed.find(key); i != failed.end())
    return i->second;
  return std::nullopt;
}

MapOverlayBitmap *
TileLayer::GetTile(TileKey key, unsigned &budget, bool &waiting) noexcept
{
  waiting = false;
  if (auto i = tiles.find(key); i != tiles.end()) {
    i->second.last_drawn = frame;
    return &i->second.bitmap;
  }

  if (failed.contains(key))
    return nullptr;

  const AllocatedPath path = GetTilePath(key);
  if (!File::IsRegular(path))
    return nullptr;

  if (budget == 0) {
    waiting = true;
    return nullptr;
  }

  --budget;
  try {
    Bitmap bitmap;
    if (!bitmap.LoadFile(path))
      throw std::runtime_error("no pixels");

    MapOverlayBitmap tile(std::move(bitmap),
                          TileToGeoQuadrilateral(GetZoom(key), GetX(key),
                                                 GetY(key)),
                          std::string{});
    tile.SetSimpleQuad(true);
    auto [i, inserted] = tiles.insert_or_assign(key, Tile{std::move(tile), frame});
    return &i->second.bitmap;
  } catch (...) {
    LogPrintf("Base map: failed to load %s", path.c_str());
    File::Delete(path);
    failed[key] = Now() + kBlockTime;
    return nullptr;
  }
}

void
TileLayer::EnqueueDownload(TileKey key) noexcept
{
  if (running.contains(key) ||
      std::find(queue.begin(), queue.end(), key) != queue.end())
    return;

  if (auto i = failed.find(key); i != failed.end()) {
    if (Now() < i->second)
      return;
    failed.erase(i);
  }

  queue.push_back(key);
}

void
TileLayer::StartDownloads() noexcept
{
  /* not drawn for a while: nobody waits for these */
  if (last_draw + 5 < Now())
    queue.clear();

  while (running.size() < kMaxRunning && !queue.empty()) {
    const TileKey key = queue.front();
    queue.pop_front();

    char dir[32];
    snprintf(dir, sizeof(dir), "%u/%u", GetZoom(key), GetX(key));
    std::error_code ec;
    std::filesystem::create_directories(
      AllocatedPath::Build(cache_path, dir).c_str(), ec);

    auto download = std::make_unique<Download>(curl.GetEventLoop());
    Download &d = *download;
    running.emplace(key, std::move(download));
    try {
      d.Start(CoDownloadTile(curl, FormatTileUrl(source.url_template, key),
                             GetTilePath(key)),
              [this, key](bool &&success) {
                OnDownloadFinished(key, success);
              },
              [this, key](std::exception_ptr error) {
                if (Now() - last_error_log > 299) {
                  LogErrorWithMessage(error, "Base map: tile download failed");
                  last_error_log = Now();
                }
                OnDownloadFinished(key, false);
              });
    } catch (...) {
      running.erase(key);
      failed[key] = Now() + kBlockTime;
    }
  }
}

void
TileLayer::OnDownloadFinished(TileKey key, bool success) noexcept
{
  /* called from the download's own notification: it is destroyed
     later */
  if (auto i = running.find(key); i != running.end()) {
    finished.push_back(std::move(i->second));
    running.erase(i);
  }

  if (success)
    tiles.erase(key);
  else
    failed[key] = Now() + kBlockTime;

  StartDownloads();

  if (success && on_loaded)
    on_loaded();
}

void
TileLayer::TrimCache() noexcept
{
  if (tiles.size() <= kMaxCachedTiles)
    return;

  std::vector<std::pair<std::uint32_t, TileKey>> old;
  for (const auto &[key, tile] : tiles)
    if (tile.last_drawn != frame)
      old.emplace_back(tile.last_drawn, key);
  std::sort(old.begin(), old.end());

  for (const auto &[drawn, key] : old) {
    if (tiles.size() <= kMaxCachedTiles)
      break;
    tiles.erase(key);
  }
}

void
TileLayer::Draw(Canvas &canvas, const WindowProjection &projection)
{
  finished.clear();

  ++frame;
  last_draw = Now();

  const GeoBounds &screen = projection.GetScreenBounds();
  if (!screen.IsValid())
    return;

  const TileGrid grid = GetTileGrid(screen, projection.GetWebMapZoom(), source);
  if (grid.keys.empty())
    return;

  queue.clear();
  unsigned budget = kLoadsPerFrame;

  std::vector<MapOverlayBitmap *> draw;
  std::map<TileKey, MapOverlayBitmap *> substitutes;
  bool any_waiting = false;
  for (const TileKey key : grid.keys) {
    bool waiting;
    if (MapOverlayBitmap *b = GetTile(key, budget, waiting)) {
      draw.push_back(b);
      continue;
    }

    /* a cached file is not downloaded again: a failing download would
       block it, and the pilot offline would not see it */
    if (waiting)
      any_waiting = true;
    else
      EnqueueDownload(key);

    /* a lower zoom stands in, stretched; never downloaded for this */
    const unsigned z = GetZoom(key);
    for (unsigned l = 1; l <= 5 && z >= l + 1; ++l) {
      const TileKey parent = MakeTileKey(z - l, GetX(key) >> l, GetY(key) >> l);
      if (substitutes.contains(parent))
        break;
      bool parent_waiting;
      if (MapOverlayBitmap *b = GetTile(parent, budget, parent_waiting)) {
        substitutes.emplace(parent, b);
        break;
      }
      any_waiting |= parent_waiting;
    }
  }

  StartDownloads();

  for (const auto &[key, b] : substitutes)
    b->Draw(canvas, projection);
  for (MapOverlayBitmap *b : draw)
    b->Draw(canvas, projection);

  TrimCache();

  /* the next frame reads the next files */
  if (any_waiting && on_loaded)
    on_loaded();
}

} // namespace BaseMap
