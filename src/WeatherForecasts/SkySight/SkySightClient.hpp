#pragma once

#include "API.hpp"
#include "LiveTiles.hpp"
#include "Toolkit/Window/Timer.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class MapOverlay;
class MapOverlayBitmap;
class WindowProjection;
struct PageLayout;

/** Where the SkySight overlays go: the map window in the program. */
class SkySightMapSlots {
public:
  virtual ~SkySightMapSlots() noexcept = default;

  /** The visible map; null without a map window. */
  [[gnu::pure]] virtual const WindowProjection *GetProjection() const noexcept = 0;

  /** Installs @p overlay (may be null) in @p slot (0 .. 24). */
  virtual void Set(unsigned slot, std::unique_ptr<MapOverlay> overlay) noexcept = 0;

  /** Empties @p slot while it still holds @p expected. */
  virtual void ClearIf(unsigned slot, const MapOverlay *expected) noexcept = 0;

  virtual void Invalidate() noexcept = 0;

  /**
   * The picture of a forecast image (a GeoTIFF, @p tile undefined) or of
   * a live tile; needs the GL context.
   * @throws std::runtime_error when the file cannot be used
   */
  virtual std::unique_ptr<MapOverlayBitmap>
  MakeOverlay(Path path, const GeoBitmap::TileData &tile);
};

/** Set by pinning a step; the controls model keeps it in line with the
    page. */
extern bool SkySightTimePinned;

/**
 * The one object through which the program uses SkySight: the catalog
 * and its work, the selection, the layer of the current page and the
 * up to 25 map overlays of that layer (one forecast image, or a mosaic
 * of live tiles).  UI thread only.
 */
class SkySightClient final : public SkySightApiOwner {
public:
  using Clock = std::function<std::int64_t()>;

  static constexpr unsigned SLOTS = SkySight::MAX_LIVE_TILES;

  struct Slot {
    /** the file shown; empty when the slot is empty */
    std::string path;
    GeoBitmap::TileData tile;
    std::int64_t time = 0;
    /** what was put into the map's slot */
    const MapOverlay *overlay = nullptr;
  };

  struct Hooks {
    /** The map slots; null until the map exists. */
    std::function<SkySightMapSlots *()> get_map;
    /** The main window's notification: refreshes the SkySight views. */
    std::function<void()> notify_views;
    /** Whether the flight data has a plausible date (the clean-up
        judges forecast files by age only then). */
    std::function<bool()> date_known;
    /** A status message for the pilot. */
    std::function<void(const char *)> status_message;
  };

private:
  Clock clock;
  Hooks hooks;
  AllocatedPath cache_directory;

  std::unique_ptr<SkySightAPI> api;

  /* ids rather than pointers: the catalog vector is rebuilt */
  std::string active, shown;

  bool reload = true;
  bool cleanup_pending = true;
  std::int64_t next_cleanup = 0;
  bool rate_limit_notice = false;
  bool forced = false;
  bool progress_shown = false;

  bool last_live_known = false;
  std::int64_t last_tile_time = 0;
  GeoBounds last_bounds = GeoBounds::Invalid();
  std::vector<GeoBitmap::TileData> last_tiles;
  unsigned last_requested = 0;

  std::string last_status;

  std::array<Slot, SLOTS> slots{};

  UI::PeriodicTimer timer{[this]{ OnTimer(); }};

public:
  /**
   * @param cache_directory the "skysight" cache folder
   * @param old_directories earlier homes of that folder, moved into it
   */
  SkySightClient(CurlGlobal &curl, Path cache_directory,
                 SkySight::ApiSettings settings, Hooks hooks,
                 std::vector<AllocatedPath> old_directories = {},
                 Clock clock = {}, SkySightRequestLimits limits = {});
  ~SkySightClient() noexcept override;

  SkySightClient(const SkySightClient &) = delete;
  SkySightClient &operator=(const SkySightClient &) = delete;

  SkySightAPI &GetAPI() noexcept { return *api; }
  const SkySightAPI &GetAPI() const noexcept { return *api; }

  /** Logs in again with the settings in effect (account, region). */
  void Initialise();

  /** Shutdown: no request, decoding or timer tick after it. */
  void Stop() noexcept;

  /** The 1-s tick (public so that tests drive it). */
  void OnTimer() noexcept;

  void Refresh();
  bool RetryCleanup() noexcept;
  bool CleanupCache() noexcept;

  /* selection */
  void SaveSelectedLayers();
  bool AddLayer(std::string_view id, bool save, bool fetch);
  bool AddSelectedLayer(std::string_view id) {
    return AddLayer(id, true, true);
  }
  bool RemoveSelectedLayer(std::string_view id);

  /* the layer on the map */
  bool SetActiveLayer(std::string_view id, bool force);
  void ClearActiveLayer() noexcept;
  void SelectForPage(const PageLayout &layout) noexcept;
  bool SelectStep(std::string_view id, std::int64_t time, bool fetch);
  bool SelectLatestStep(std::string_view id, bool fetch);

  bool PreloadLayer(std::string_view id);
  bool PreloadAll();

  SkySightCache::Usage ClearCache();
  void EnableAutoUpdate() noexcept;

  /** Every map paint: brings the overlays in line with the active
      layer; returns at once when nothing changed. */
  bool UpdateMapOverlay() noexcept;

  void ResetOverlays() noexcept;

  /* for the widgets */
  const SkySight::Layer *GetActiveLayer() const noexcept;
  [[gnu::pure]] bool IsActive(std::string_view id) const noexcept {
    return !active.empty() && active == id;
  }
  std::size_t GetSelectedCount() const noexcept {
    return api->GetSelectedCount();
  }
  SkySight::Layer *GetSelectedLayerAt(std::size_t i) noexcept {
    return api->GetSelectedLayerAt(i);
  }
  bool HasCredentials() const noexcept {
    return api->IsConfigured();
  }
  bool IsRateLimited() const noexcept {
    return api->IsThrottled();
  }
  unsigned GetRateLimitRemaining() const noexcept {
    return api->GetThrottleRemaining();
  }
  unsigned GetRetryRemaining() const noexcept {
    return api->GetRetryRemaining();
  }
  /** live tiles still queued or running for the active layer */
  bool HasPendingLiveTiles() const noexcept;
  SkySightCache::Usage GetCacheUsage() const noexcept;
  /** the newest time among the installed tiles of @p id (0 when it is
      not the layer shown) */
  [[gnu::pure]] std::int64_t GetNewestTileTime(std::string_view id) const noexcept;
  /** forecast times are shown in UTC */
  static constexpr int GetUTCOffsetSeconds() noexcept { return 0; }

  const Slot &GetSlot(unsigned i) const noexcept { return slots[i]; }
  std::int64_t Now() const noexcept;

  /* SkySightApiOwner */
  std::string GetActiveLayerId() const override { return active; }
  std::string GetShownLayerId() const override { return shown; }
  bool IsSkySightAutoUpdate() const override;
  void RestoreLayers(const std::string &active_id,
                     const std::string &shown_id) override;
  void LoadSelectedLayers() override;
  void Invalidate() override;
  void OnPreloadProgress(std::uint8_t phase, unsigned total, unsigned done,
                         unsigned failed, unsigned seconds) override;
  void OnPreloadCancelled() override;
  void OnRateLimited() override;
  void OnDownloadsResumed() override;

private:
  SkySightMapSlots *GetMap() const noexcept {
    return hooks.get_map ? hooks.get_map() : nullptr;
  }

  SkySight::Layer *FindActive() noexcept {
    return active.empty() ? nullptr : api->FindLayer(active);
  }

  bool UpdateForecastOverlay();
  bool UpdateLiveTiles();
  bool LoadOverlay(unsigned slot, Path path, const GeoBitmap::TileData &tile,
                   std::int64_t time);
  void ClearSlot(unsigned slot) noexcept;

  /** Writes the text to the log unless it repeats the last one. */
  void LogStatus(const char *text) noexcept;
  void StatusMessage(const char *text) noexcept;
  void PumpRequests(const SkySight::Layer &layer) noexcept;

  bool stopped = false;
  std::vector<AllocatedPath> old_directories;
};

/** The process's client; null when there is none. */
std::shared_ptr<SkySightClient>
GetSkySightClient() noexcept;

/** Stores or (null) clears the process's client. */
void
SetSkySightClient(std::shared_ptr<SkySightClient> client) noexcept;

/** The page's SkySight layer to the client, when one exists. */
void
SelectSkySightForPage(const PageLayout &layout) noexcept;

/** Moves the files of @p old_dir into @p new_dir (an existing name
    there wins) and removes @p old_dir when it is empty then. */
void
MigrateSkySightCacheFiles(Path old_dir, Path new_dir) noexcept;

/** "%04u-%02u-%02u %02u:%02u" in UTC */
std::string
FormatSkySightTime(std::int64_t time);

/** printf into at most @p size - 1 bytes, cut at a whole character. */
std::string
FormatSkySightText(std::size_t size, const char *format, ...) noexcept
  __attribute__((format(printf, 2, 3)));
