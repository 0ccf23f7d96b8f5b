#pragma once

#include "Http.hpp"
#include "RequestOwner.hpp"
#include "Foundation/OS/Event/CoInjectTask.hpp"
#include "Foundation/OS/Path.hpp"
#include "Toolkit/Window/Notify.hpp"

#include <boost/json/value.hpp>

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

class CurlGlobal;

namespace SkySight {

/**
 * One coroutine of the I/O thread run on behalf of the UI thread: the
 * result or the error comes back through a notification.  A cancelled
 * slot never calls back.
 */
template<typename T>
class RequestSlot {
  Co::InjectTask inject;
  UI::Notify notify{[this]{ OnNotification(); }};

  /* the I/O thread stores the outcome under the lock, tagged with the
     run it belongs to: a run cancelled while it completed never reaches
     the callbacks of a later one */
  std::mutex mutex;
  unsigned generation = 0, completed = 0;
  std::optional<T> result;
  std::exception_ptr error;

  std::function<void(T &&)> on_success;
  std::function<void(std::exception_ptr)> on_error;

public:
  explicit RequestSlot(EventLoop &loop) noexcept :inject(loop) {}

  ~RequestSlot() noexcept {
    Cancel();
  }

  RequestSlot(const RequestSlot &) = delete;
  RequestSlot &operator=(const RequestSlot &) = delete;

  void Start(Co::Task<T> task, std::function<void(T &&)> _on_success,
             std::function<void(std::exception_ptr)> _on_error) {
    Cancel();
    on_success = std::move(_on_success);
    on_error = std::move(_on_error);

    unsigned id;
    {
      const std::lock_guard lock{mutex};
      id = ++generation;
    }

    inject.Start(Run(std::move(task), id), [this, id](std::exception_ptr e){
      {
        const std::lock_guard lock{mutex};
        if (id != generation)
          return;
        completed = id;
        error = std::move(e);
      }
      notify.SendNotification();
    });
  }

  void Cancel() noexcept {
    inject.Cancel();
    {
      const std::lock_guard lock{mutex};
      ++generation;
      result.reset();
      error = nullptr;
    }
    notify.ClearNotification();
    on_success = nullptr;
    on_error = nullptr;
  }

private:
  Co::Task<void> Run(Co::Task<T> task, unsigned id) {
    T value = co_await task;
    const std::lock_guard lock{mutex};
    if (id == generation)
      result.emplace(std::move(value));
  }

  void OnNotification() noexcept {
    std::optional<T> value;
    std::exception_ptr e;
    {
      const std::lock_guard lock{mutex};
      if (completed != generation)
        return;
      /* delivered once */
      ++generation;
      value = std::move(result);
      result.reset();
      e = std::exchange(error, nullptr);
    }

    auto success = std::move(on_success);
    auto failure = std::move(on_error);
    on_success = nullptr;
    on_error = nullptr;

    if (e) {
      if (failure)
        failure(e);
    } else if (success && value)
      success(std::move(*value));
  }
};

} // namespace SkySight

/** Transfer limits of the request queue; tests make them small. */
struct SkySightRequestLimits {
  std::uint64_t tile_body = SkySight::TILE_BODY_LIMIT;
  long tile_time = SkySight::TILE_TIME_LIMIT;
  std::uint64_t forecast_body = SkySight::FORECAST_BODY_LIMIT;
  long forecast_time = SkySight::FORECAST_TIME_LIMIT;
};

/**
 * Decides when the SkySight client talks to the server: logs in when a
 * request needs the key, runs one catalog request of each kind and one
 * file download at a time, paces live tiles, backs off per file,
 * suppresses hopeless downloads and obeys HTTP 429 with a pause that
 * survives a restart ("throttle-v1.cache").  UI thread only; the owner
 * is called back on the UI thread.
 */
class SkySightRequest {
public:
  using Clock = std::function<std::int64_t()>;

  using Limits = SkySightRequestLimits;

  struct FileRequest {
    /** 0 = live tile, 1 = forecast data file */
    int kind = 0;
    std::string key, url;
    AllocatedPath path;
    bool needs_key = false;
    std::string layer;
    std::int64_t forecast_time = 0;
    std::int64_t not_before = 0;
    int attempts = 0;

    FileRequest Clone() const {
      return {kind, key, url, path.Clone(), needs_key, layer,
              forecast_time, not_before, attempts};
    }

    bool IsTile() const noexcept {
      return kind == 0;
    }
  };

  struct FileJob {
    FileRequest request;
    SkySight::RequestSlot<AllocatedPath> slot;
    bool finished = false;

    FileJob(FileRequest &&_request, EventLoop &loop) noexcept
      :request(std::move(_request)), slot(loop) {}
  };

  struct FailureRecord {
    std::int64_t retry_time = 0;
    int failures = 0;
    bool suppressed = false;
  };

  struct FailureDecision {
    /** 0 = give up for now, 1 = retry at the time, 2 = log in again and
        retry */
    int action = 0;
    std::int64_t time = 0;
    int failures = 0;
  };

  static constexpr std::int64_t FOREVER = INT64_MAX;

private:
  SkySightRequestOwner &api;
  CurlGlobal &curl;
  AllocatedPath cache_directory;
  SkySight::ApiSettings settings;
  Clock clock;
  Limits limits;

  using JsonSlot = SkySight::RequestSlot<boost::json::value>;
  JsonSlot login_slot, regions_slot, layers_slot, last_updated_slot,
    datafiles_slot;

  bool login_in_flight = false, regions_in_flight = false,
    layers_in_flight = false, last_updated_in_flight = false,
    datafiles_in_flight = false;

  std::map<std::string, std::unique_ptr<FileJob>, std::less<>> running;
  std::deque<FileRequest> queue;

  std::int64_t login_retry_time = 0;
  int login_failures = 0;
  bool login_disabled = false;
  std::int64_t last_login_attempt = 0;
  std::string username, password, api_key;
  std::int64_t api_key_valid_until = 0;

  std::map<std::string, FailureRecord, std::less<>> failures;
  std::map<std::string, std::int64_t, std::less<>> suppressed;
  std::set<std::string, std::less<>> wanted_tiles;
  std::map<std::string, int, std::less<>> failure_log_counts;

  std::int64_t next_request_time = 0, tile_gap_end = 0, tiles_idle_since = 0;
  int tile_burst = 4;
  bool tiles_started = false;

  std::string pending_last_updated_ids, pending_datafiles_ids;

  std::int64_t datafiles_retry_time = 0;
  std::int64_t throttled_until = 0, last_throttle_log = 0;
  bool throttle_ended_pending = false;
  bool closed = false;

public:
  SkySightRequest(SkySightRequestOwner &api, CurlGlobal &curl,
                  Path cache_directory, SkySight::ApiSettings settings = {},
                  Clock clock = {}, Limits limits = {});
  ~SkySightRequest() noexcept;

  SkySightRequest(const SkySightRequest &) = delete;
  SkySightRequest &operator=(const SkySightRequest &) = delete;

  void SetCredentials(std::string_view username, std::string_view password);

  /** Once: cancels everything; every operation does nothing after it.
      The client's shutdown calls it (the destructor does too). */
  void Close() noexcept;

  /** An alias of Close() for the shutdown order. */
  void Stop() noexcept {
    Close();
  }

  bool IsClosed() const noexcept {
    return closed;
  }

  void EnsureLoggedIn();

  bool RequestRegions();
  bool RequestLayers(std::string_view region);
  bool RequestLastUpdates(std::string_view region, std::string_view layer_ids);
  bool RequestDatafiles(std::string_view region, std::string_view layer_ids,
                        std::int64_t from_time);

  bool QueueLiveTile(std::string_view url, Path path, bool needs_key);

  /** 0 not queued, 1 queued, 2 handed to the owner at once */
  int QueueForecastFile(std::string_view layer, std::int64_t forecast_time,
                        std::string_view url, Path path, bool urgent);

  void CancelLiveTiles();
  void RetainLiveTiles(const std::function<bool(std::string_view key)> &wanted);
  void CancelAllFiles() noexcept;

  void SuppressDatafile(Path path);

  bool HasValidApiKey() const noexcept;
  bool HasPendingLiveTiles() const noexcept;

  /** Whether a file download has started and not ended yet. */
  [[gnu::pure]] bool IsDownloadRunning() const noexcept;

  /** Whether a download of @p path is queued or running (a refused
      forecast file that is neither will never be reported). */
  [[gnu::pure]] bool IsFilePending(Path path) const noexcept;
  bool TakeThrottleEnded();

  std::int64_t GetThrottledUntil() const noexcept {
    return throttled_until;
  }

  /** no datafiles request before this time (0 = none) */
  std::int64_t GetDatafilesRetryTime() const noexcept {
    return datafiles_retry_time;
  }

  void PumpQueue();
  void SafePumpQueue() noexcept;

  static constexpr std::int64_t LoginDelay(int failures) noexcept {
    std::int64_t d = 30;
    for (int i = 1; i < failures && d < 600; ++i)
      d *= 2;
    return d < 600 ? d : 600;
  }

private:
  std::int64_t Now() const noexcept;

  void CancelAll() noexcept;

  bool StartJsonRequest(bool &in_flight, JsonSlot &slot, std::string url,
                        std::function<void(boost::json::value &&)> on_value,
                        std::function<void(std::exception_ptr)> on_error,
                        const std::function<void()> &on_start);

  void OnLoginReply(boost::json::value &&value) noexcept;
  void OnLoginError(std::exception_ptr e) noexcept;

  void ReportJsonError(std::exception_ptr e, const char *message) noexcept;
  bool HandleHttpError(unsigned status, std::int64_t retry_after,
                       const char *message);
  void OnDatafilesError(std::exception_ptr e) noexcept;

  bool IsQueued(std::string_view key) const noexcept;
  bool IsDownloadAllowed(std::string_view key, std::int64_t now) const noexcept;
  bool IsSuppressed(std::string_view key, std::int64_t now);

  void OnFileDone(const std::string &key, AllocatedPath &&path) noexcept;
  void OnFileFailed(const std::string &key, std::exception_ptr e) noexcept;
  bool RequeueForRetry(const FileRequest &request, std::int64_t time) noexcept;

  FailureDecision RecordHttpFailure(const std::string &key, unsigned status,
                                    std::int64_t now, std::int64_t retry_after) noexcept;
  FailureDecision RecordBackoff(const std::string &key, std::int64_t now,
                                std::int64_t at) noexcept;
  void LogDownloadFailure(bool is_forecast, const std::string &layer,
                          std::int64_t forecast_time, unsigned status,
                          const std::string &key) noexcept;

  void DropQueuedTiles() noexcept;

  AllocatedPath GetThrottlePath() const;
  void SetThrottle(std::int64_t t) noexcept;
  void ClearThrottle() noexcept;
  void SaveThrottle() noexcept;
  void LoadThrottle() noexcept;
  void LogThrottle(bool server_given) noexcept;
};
