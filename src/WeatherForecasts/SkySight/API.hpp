#pragma once

#include "ApiOwner.hpp"
#include "SkySightCache.hpp"
#include "Catalog.hpp"
#include "SkySightDecoder.hpp"
#include "Request.hpp"
#include "RequestOwner.hpp"

#include <boost/json/value.hpp>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CurlGlobal;

/**
 * The SkySight client's model of the service: regions, the layer
 * catalog with legends and forecast steps, the selection, the names of
 * the cache files, and the work done with them (polling, downloads,
 * preload, decoding one file at a time).  UI thread only.
 */
class SkySightAPI final : public SkySightRequestOwner {
public:
  using Clock = std::function<std::int64_t()>;

  /** one file waiting for the decoder */
  struct PendingDecodeJob {
    SkySightDecodeRequest request;
    std::string variable;
    SkySight::Legend legend;
    std::string layer;
    std::int64_t time = 0;
  };

  struct PreloadTarget {
    std::string layer;
    std::int64_t time = 0;
    bool done = false;
  };

private:
  SkySightApiOwner &client;
  AllocatedPath cache_directory;
  std::string base_url;
  Clock clock;

  std::unique_ptr<SkySightRequest> request;
  std::unique_ptr<SkySightFileDecodeJob> decoder;
  std::list<PendingDecodeJob> decode_queue;

  std::vector<SkySight::Layer> layers;
  std::vector<std::string> selection;
  std::vector<SkySightRegionEntry> regions;

  std::string region_id = "EUROPE";
  std::string username, password;

  bool regions_loaded = false;
  std::int64_t last_regions_poll = 0, regions_updated = 0;
  bool layers_loaded = false;
  std::int64_t last_layers_poll = 0, layers_updated = 0;

  std::vector<PreloadTarget> preload_targets;
  std::vector<std::string> preload_waiting;
  unsigned preload_failed = 0;
  bool preload_active = false, preload_starting = false;

  bool closed = false;

public:
  /**
   * @param clock seconds since 1970; empty: the system clock
   */
  SkySightAPI(SkySightApiOwner &client, CurlGlobal &curl,
              Path cache_directory, SkySight::ApiSettings settings = {},
              Clock clock = {}, SkySightRequestLimits limits = {});
  ~SkySightAPI() noexcept override;

  SkySightAPI(const SkySightAPI &) = delete;
  SkySightAPI &operator=(const SkySightAPI &) = delete;

  /** Resets the catalog, sets region and credentials and loads the
      metadata caches. */
  void Configure(std::string_view username, std::string_view password,
                 std::string_view region_id);

  /** Once: nothing polls, queues or decodes afterwards. */
  void Close() noexcept;

  /** An alias of Close() for the shutdown order. */
  void Stop() noexcept {
    Close();
  }

  bool IsClosed() const noexcept {
    return closed;
  }

  /** The periodic work, once per second while the client's timer runs. */
  void Tick() noexcept;

  void PollRegions() noexcept;
  void PollLayers() noexcept;
  void PollLastUpdates() noexcept;
  void PollDatafiles() noexcept;

  /** Parses a regions answer; false (regions unchanged) when invalid
      or empty, @p message logged with a parse error. */
  bool ParseRegions(const boost::json::value &value, const char *message) noexcept;

  /** Parses a layers answer; false (catalog unchanged) when invalid or
      without any forecast layer. */
  bool ParseLayers(const boost::json::value &value, const char *message) noexcept;

  /* the request queue's answers */
  void OnRegions(boost::json::value &&value) override;
  void OnLayers(boost::json::value &&value) override;
  void OnLastUpdates(const std::string &layer_ids,
                     boost::json::value &&value) override;
  void OnDatafiles(const std::string &layer_ids,
                   boost::json::value &&value) override;
  void OnDatafilesFailed(const std::string &layer_ids) override;
  void OnDatafilesRetryLater(const std::string &layer_ids) override;
  void OnLoggedIn() override;
  void OnForecastFile(const std::string &layer, std::int64_t forecast_time,
                      SkySightDecodeRequest &&request) override;
  void OnForecastFailed(const std::string &layer,
                        std::int64_t forecast_time) override;
  void OnLiveTileFinished() override;
  void OnThrottled() override;

  /* lookups */
  [[gnu::pure]] SkySight::Layer *FindLayer(std::string_view id) noexcept;
  [[gnu::pure]] const SkySight::Layer *FindLayer(std::string_view id) const noexcept;
  SkySight::Layer *GetLayer(std::size_t index) noexcept;
  std::size_t GetLayerCount() const noexcept {
    return layers.size();
  }

  const std::vector<SkySightRegionEntry> &GetRegions() const noexcept {
    return regions;
  }

  /** the region whose id is the current region id, or null */
  [[gnu::pure]] const SkySightRegionEntry *GetCurrentRegion() const noexcept;

  const std::string &GetRegionId() const noexcept {
    return region_id;
  }

  bool AreRegionsLoaded() const noexcept {
    return regions_loaded;
  }

  bool AreLayersLoaded() const noexcept {
    return layers_loaded;
  }

  /* selection, at most 8 ids */
  [[gnu::pure]] bool IsSelected(std::string_view id) const noexcept;
  SkySight::Layer *GetSelectedLayer(std::string_view id) noexcept;
  SkySight::Layer *GetSelectedLayerAt(std::size_t index) noexcept;
  std::size_t GetSelectedCount() const noexcept {
    return selection.size();
  }
  const std::vector<std::string> &GetSelection() const noexcept {
    return selection;
  }
  bool IsSelectionFull() const noexcept {
    return selection.size() >= SkySight::MAX_SELECTED_LAYERS;
  }

  /** false when full, already selected or not in the catalog */
  bool SelectLayer(std::string_view id);
  bool DeselectLayer(std::string_view id) noexcept;
  void ClearSelection() noexcept;

  /** user name and password both set */
  bool IsConfigured() const noexcept {
    return !username.empty() && !password.empty();
  }

  Path GetCacheDirectory() const noexcept {
    return cache_directory;
  }

  /* names of the cache files */
  AllocatedPath GetForecastFilePath(const SkySight::Layer &layer,
                                    std::int64_t time,
                                    std::string_view suffix) const;
  AllocatedPath GetLiveTilePath(const SkySight::Layer &layer,
                                std::int64_t time,
                                SkySight::Tile tile) const;
  std::string GetLiveTileUrl(const SkySight::Layer &layer, std::int64_t time,
                             SkySight::Tile tile) const;

  /* work asked for by the client */
  bool RequestLayerData(std::string_view id);
  void MarkMetadataWanted(std::string_view id);
  bool QueueDatafileById(std::string_view id, std::int64_t time,
                         std::string_view link);
  bool PreloadLayer(std::string_view id);
  bool PreloadAll();

  void QueueLiveTile(const SkySight::Layer &layer, std::int64_t time,
                     SkySight::Tile tile);
  void SetLiveTime(std::string_view id, std::int64_t time);
  void CancelLiveTiles();
  void RetainLiveTiles(const std::function<bool(std::string_view key)> &wanted);

  /** Cancels downloads, decoding and preload, forgets the steps known
      only from the cache and deletes the downloaded data. */
  SkySightCache::Usage ClearDownloadedData();

  /* state for the widgets */
  bool IsThrottled() const noexcept;
  unsigned GetThrottleRemaining() const noexcept;
  unsigned GetRetryRemaining() const noexcept;
  bool HasPendingLiveTiles() const noexcept;
  bool IsPreloadActive() const noexcept {
    return preload_active;
  }

  SkySightRequest &GetRequest() noexcept {
    return *request;
  }

private:
  std::int64_t Now() const noexcept;

  void ResetRegions();
  void LoadCachedRegions() noexcept;
  void LoadCachedLayers() noexcept;
  AllocatedPath GetRegionsCachePath() const;
  AllocatedPath GetLayersCachePath() const;
  void WriteMetadataCache(Path path, const boost::json::value &value) noexcept;

  bool NeedsDatafiles(const SkySight::Layer &layer) const noexcept;

  /** -1 failed, else the request queue's answer */
  int QueueDatafileAnswer(SkySight::Layer &layer, std::int64_t time,
                          std::string_view link) noexcept;
  bool QueueDatafile(SkySight::Layer &layer, std::int64_t time,
                     std::string_view link) noexcept;
  bool QueueForecastStep(SkySight::Layer &layer, std::int64_t time,
                         std::string_view link) noexcept;

  void ResetPreload();
  void CancelPreload(bool notify = true) noexcept;
  void CloseQuietly(bool notify) noexcept;
  bool PreloadLayerSteps(std::string_view id, bool reset) noexcept;
  void RemoveWaiting(std::string_view id, bool failed) noexcept;
  void MarkTargetDone(std::string_view id, std::int64_t time,
                      bool failed) noexcept;
  void ReportPreloadProgress() noexcept;

  bool ScheduleDecode(SkySightDecodeRequest &&request,
                      const SkySight::Layer &layer, std::int64_t time) noexcept;
  void StartNextDecodeJob() noexcept;
  void CancelDecoding() noexcept;
};
