#pragma once

#include "NOTAM.hpp"
#include "NOTAMCache.hpp"
#include "NOTAMClient.hpp"
#include "NOTAMAirspaces.hpp"
#include "FlightData/Settings/NotamSettings.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/OS/Event/CoTask.hpp"
#include "Foundation/OS/Path.hpp"
#include "Toolkit/Window/Notify.hpp"

#include <boost/json/value.hpp>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

class Airspaces;
class CurlGlobal;
class ProgressListener;
namespace Co { class InjectTask; }

/** The held data that one load starts from. */
struct NOTAMSyncSnapshot {
  std::vector<NOTAM> notams;
  KnownNOTAMMap known;
  boost::json::value api_payload;
  bool has_payload = false;
  GeoPoint location = GeoPoint::Invalid();
  unsigned radius_km = 0;
};

/** What the NOTAM list shows: copies taken under the data lock. */
struct NOTAMListSnapshot {
  std::vector<NOTAM> notams;
  /** when the held NOTAMs were stored, seconds since 1970; 0 unknown */
  std::int64_t timestamp = 0;
  /** where they were fetched for; invalid when unknown */
  GeoPoint location = GeoPoint::Invalid();
};

struct NOTAMSyncResult {
  enum class Source : unsigned { CACHE = 0, DELTA = 1, FULL = 2 };

  Source source = Source::FULL;
  std::vector<NOTAM> notams;
  /** the complete payload matching #notams */
  boost::json::value api_payload;
  GeoPoint location = GeoPoint::Invalid();
  unsigned radius_km = 0;
  unsigned update_count = 0, removed_count = 0;
  /** for #CACHE: when the file was saved */
  std::int64_t cache_timestamp = 0;
};

/**
 * May the known ids be sent for a delta?  Only when the held data was
 * fetched for the same radius and not more than half of it away.
 */
[[gnu::pure]]
bool
CanAttemptDelta(bool has_payload, GeoPoint snapshot_location,
                unsigned snapshot_radius_km, GeoPoint request,
                unsigned radius_km, const KnownNOTAMMap &known) noexcept;

/**
 * Binds the NOTAM client into the program: holds the NOTAMs, decides on
 * the main timer when to load them, runs one load at a time on the I/O
 * loop (cache, else delta, else full fetch), turns the result into
 * airspaces on the UI thread and tells the listeners.
 *
 * Everything runs on the UI thread except the load task itself.  The
 * data lock is held only for copies and flag changes, never across a
 * transfer, a file access, the airspace conversion or a listener call.
 */
class NOTAMGlue {
public:
  using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;
  using WallClock = std::function<TimePoint()>;

  /** Called after a rebuild of the airspaces, with the threads still
      suspended (the shell stores the ground levels there). */
  using AirspacesUpdated = std::function<void(Airspaces &)>;

  static constexpr std::chrono::seconds RETRY_DELAY{30};
  static constexpr std::int64_t MIN_FETCH_SPACING_S = 120;

private:
  struct Impl {
    std::vector<NOTAM> notams;
    KnownNOTAMMap known;
    NOTAMAirspaceSet airspace_ids;
    GeoPoint location = GeoPoint::Invalid();
    unsigned radius_km = 0;
    boost::json::value api_payload;
    bool has_payload = false;
    CacheMetadata metadata;
    bool metadata_loaded = false;

    void ResetData(bool with_metadata) noexcept;
    void SetData(std::vector<NOTAM> &&list, GeoPoint location,
                 unsigned radius_km, boost::json::value &&payload);
  };

  enum class StartKind { AUTO, LOAD, MANUAL, QUEUED };

  NOTAMSettings settings;
  CurlGlobal &curl;

  mutable std::recursive_mutex mutex;

  SteadyClock steady_clock;
  WallClock wall_clock;

  Airspaces *airspaces = nullptr;
  AirspacesUpdated airspaces_updated;

  GeoPoint last_location = GeoPoint::Invalid();
  TimePoint current_time{};
  std::unique_ptr<Impl> impl;
  bool loading = false;
  bool retry_pending = false;
  std::int64_t last_fetch_start = 0;

  std::recursive_mutex listener_mutex;
  std::list<NOTAMListener *> waiting_listeners, done_listeners;

  UI::Notify listener_notify{[this]{ OnListenerNotify(); }};
  bool notams_changed = false;
  std::optional<NOTAMLoadNotification> pending_notification;

  bool new_data = false;
  UI::Notify load_complete_notify{[this]{ OnLoadCompleteNotify(); }};
  std::exception_ptr task_error;
  bool task_finished = false;
  bool failure_reported = false;
  bool report_success = false;
  bool refresh_queued = false;
  std::uint64_t generation = 0;
  bool shutdown = false;
  std::optional<std::chrono::steady_clock::time_point> retry_deadline;

  std::unique_ptr<Co::InjectTask> load_runner;
  bool cancel_scheduled = false;

public:
  NOTAMGlue(const NOTAMSettings &settings, CurlGlobal &curl);
  ~NOTAMGlue() noexcept;

  NOTAMGlue(const NOTAMGlue &) = delete;
  NOTAMGlue &operator=(const NOTAMGlue &) = delete;

  /** Replaces the clocks (null: the system's); for tests. */
  void SetClocks(SteadyClock steady, WallClock wall) noexcept;

  /** The database that loads rebuild; null for none. */
  void SetAirspaces(Airspaces *db, AirspacesUpdated updated = {}) noexcept;

  /** Stops all work for good; safe to call again. */
  void Shutdown() noexcept;

  bool IsShutdown() const noexcept;

  void SetSettings(const NOTAMSettings &new_settings) noexcept;
  NOTAMSettings GetSettings() const noexcept;

  void AddListener(NOTAMListener &listener) noexcept;
  void RemoveListener(NOTAMListener &listener) noexcept;

  /** The main timer's tick: automatic refresh and retry. */
  void OnTimer(GeoPoint location, TimePoint time);

  void StartAutoRefresh(GeoPoint location);
  void StartLoad(GeoPoint location);

  /** A forced load, queued when one runs; true when started or queued. */
  bool StartManualRefresh(GeoPoint location, bool clear);

  void RequestSuccessReport() noexcept;
  void ResetFailureReport() noexcept;

  void InvalidateCache() noexcept;
  void ClearNOTAMs() noexcept;

  /**
   * Applies a cache file that fits the settings and @p location (invalid
   * without a fix) at start-up; the caller has suspended the threads.
   */
  bool ReplayStartupCache(Airspaces &db, GeoPoint location);

  /** Loads the cache file without touching airspaces or listeners. */
  unsigned LoadCachedNOTAMs();

  /** Rebuilds the NOTAM airspaces of @p db; the threads are suspended. */
  void UpdateAirspaces(Airspaces &db);

  TimePoint GetCurrentTime() const noexcept;

  /** The first @p n NOTAMs; all for 0. */
  std::vector<NOTAM> GetNOTAMs(std::size_t n = 0) const;

  NOTAMFilterStats GetFilterStats() const;

  /** The NOTAMs with the cache metadata (read once from the file). */
  NOTAMListSnapshot GetSnapshot();

  /** The first NOTAM whose number or id is @p key (none for an empty key). */
  std::optional<NOTAM> FindNOTAM(std::string_view key) const;

  std::int64_t GetCacheTimestamp();
  unsigned GetCacheRadius();
  GeoPoint GetCacheLocation();
  bool IsCacheExpired();

  bool IsLoading() const noexcept;
  bool IsRetryPending() const noexcept;
  bool IsRefreshQueued() const noexcept;

private:
  std::chrono::steady_clock::time_point SteadyNow() const;
  std::int64_t WallSeconds() const;

  CacheMetadata GetMetadata();

  bool IsCurrent(std::uint64_t g) const noexcept;

  bool BeginLoad(GeoPoint location, bool force, StartKind kind);
  bool LaunchTask(GeoPoint location, bool force, StartKind kind) noexcept;

  Co::Task<void> LoadNOTAMsInternal(GeoPoint location, bool force);

  static Co::Task<NOTAMSyncResult>
  CoSync(CurlGlobal &curl, NOTAMSettings settings, GeoPoint location,
         bool force, bool expired, AllocatedPath cache_path,
         ProgressListener &progress, NOTAMSyncSnapshot snapshot);

  void SaveNOTAMsToFile(const boost::json::value &payload, GeoPoint location,
                        std::uint64_t g) noexcept;

  void OnTaskFinished(std::exception_ptr error) noexcept;
  void OnLoadCompleteNotify() noexcept;
  void OnLoadComplete(std::exception_ptr error) noexcept;
  void ApplyLoadedNOTAMs(bool silent) noexcept;

  void OnListenerNotify() noexcept;
  void PostLoadNotification(const NOTAMLoadNotification &n) noexcept;
  void NotifyNOTAMsChanged() noexcept;

  template<typename F>
  void ListenerPass(F &&f);

  void CancelRetry() noexcept;
  void ScheduleRetry() noexcept;
  void OnRetryTimer();
};
