#include "Request.hpp"
#include "Errors.hpp"
#include "ForecastFiles.hpp"
#include "NetClient/Curl/CurlError.hpp"
#include "NetClient/Curl/Global.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/Util/Exception.hpp"

#include <algorithm>
#include <boost/json/object.hpp>

#include <charconv>
#include <chrono>
#include <fstream>
#include <system_error>

#include <unistd.h>

using SkySight::ResourceLimitError;

namespace {

void
LogWith(std::exception_ptr e, const char *message) noexcept
{
  LogFormat("{}: {}", message, GetFullMessage(e));
}

/** A JSON number converted exactly, or the leading digits of a string;
    0 otherwise. */
std::int64_t
ReadValidUntil(const boost::json::value &v)
{
  if (v.is_int64())
    return v.get_int64();
  if (v.is_uint64()) {
    if (v.get_uint64() > std::uint64_t(INT64_MAX))
      throw std::runtime_error("valid_until out of range");
    return std::int64_t(v.get_uint64());
  }
  if (v.is_double()) {
    const double d = v.get_double();
    if (!(d >= -9.2e18 && d <= 9.2e18) || double(std::int64_t(d)) != d)
      throw std::runtime_error("valid_until is not an integer");
    return std::int64_t(d);
  }
  if (v.is_string()) {
    const auto &s = v.get_string();
    std::int64_t result = 0;
    std::from_chars(s.data(), s.data() + s.size(), result);
    return result;
  }
  return 0;
}

} // namespace

SkySightRequest::SkySightRequest(SkySightRequestOwner &_api, CurlGlobal &_curl,
                                 Path _cache_directory,
                                 SkySight::ApiSettings _settings,
                                 Clock _clock, Limits _limits)
  :api(_api), curl(_curl),
   cache_directory(_cache_directory != nullptr ? AllocatedPath{_cache_directory} : AllocatedPath{}),
   settings(std::move(_settings)), clock(std::move(_clock)), limits(_limits),
   login_slot(curl.GetEventLoop()), regions_slot(curl.GetEventLoop()),
   layers_slot(curl.GetEventLoop()), last_updated_slot(curl.GetEventLoop()),
   datafiles_slot(curl.GetEventLoop())
{
  if (clock && !settings.clock)
    settings.clock = clock;
  LoadThrottle();
}

SkySightRequest::~SkySightRequest() noexcept
{
  Close();
}

std::int64_t
SkySightRequest::Now() const noexcept
{
  if (clock)
    return clock();
  return std::chrono::duration_cast<std::chrono::seconds>(
    std::chrono::system_clock::now().time_since_epoch()).count();
}

void
SkySightRequest::SetCredentials(std::string_view _username,
                                std::string_view _password)
{
  if (closed)
    return;

  username = _username;
  password = _password;
  api_key.clear();
  api_key_valid_until = 0;
  last_login_attempt = 0;
  login_retry_time = 0;
  login_failures = 0;
  login_disabled = false;
  CancelAll();
}

void
SkySightRequest::Close() noexcept
{
  if (closed)
    return;

  closed = true;
  CancelAll();

  /* nothing of the account outlives the engine's use of it */
  login_in_flight = false;
  api_key.clear();
  api_key_valid_until = 0;
  username.clear();
  password.clear();
}

void
SkySightRequest::CancelAll() noexcept
{
  for (auto *slot : {&login_slot, &regions_slot, &layers_slot,
                     &last_updated_slot, &datafiles_slot})
    slot->Cancel();

  login_in_flight = regions_in_flight = layers_in_flight =
    last_updated_in_flight = datafiles_in_flight = false;
  pending_last_updated_ids.clear();
  pending_datafiles_ids.clear();
  datafiles_retry_time = 0;
  CancelAllFiles();
}

void
SkySightRequest::CancelAllFiles() noexcept
{
  for (auto &[key, job] : running)
    job->slot.Cancel();
  running.clear();
  queue.clear();
  failures.clear();
  suppressed.clear();
  wanted_tiles.clear();
  failure_log_counts.clear();
  tiles_started = false;
}

bool
SkySightRequest::HasValidApiKey() const noexcept
{
  return !api_key.empty() && Now() + 120 < api_key_valid_until;
}

void
SkySightRequest::EnsureLoggedIn()
{
  if (closed || username.empty() || password.empty() || login_in_flight ||
      HasValidApiKey())
    return;

  const auto now = Now();
  if (now < throttled_until || login_disabled || now < login_retry_time ||
      now < next_request_time ||
      (last_login_attempt != 0 && last_login_attempt + 29 >= now))
    return;

  last_login_attempt = now;
  next_request_time = now + 1;
  login_in_flight = true;
  LogString("SkySight login: requesting API key");
  try {
    login_slot.Start(SkySight::LoginTask(curl, settings, username, password),
                     [this](boost::json::value &&v){ OnLoginReply(std::move(v)); },
                     [this](std::exception_ptr e){ OnLoginError(e); });
  } catch (...) {
    login_in_flight = false;
    throw;
  }
}

void
SkySightRequest::OnLoginReply(boost::json::value &&value) noexcept
{
  login_in_flight = false;
  const auto now = Now();

  try {
    const auto &o = value.as_object();
    const auto &key = o.at("key").as_string();
    const auto i = o.find("valid_until");
    const std::int64_t valid_until = i != o.end() ? ReadValidUntil(i->value()) : 0;

    if (key.empty() || !(now + 120 < valid_until))
      throw std::runtime_error("SkySight login returned no usable API key");

    api_key.assign(key.data(), key.size());
    api_key_valid_until = valid_until;
    login_disabled = false;
    login_retry_time = 0;
    login_failures = 0;
    LogString("SkySight login: API key received");
    api.OnLoggedIn();
  } catch (...) {
    api_key.clear();
    api_key_valid_until = 0;
    login_disabled = false;
    ++login_failures;
    login_retry_time = now + LoginDelay(login_failures);
    LogWith(std::current_exception(), "SkySight login response parsing failed");
  }

  SafePumpQueue();
}

void
SkySightRequest::OnLoginError(std::exception_ptr e) noexcept
{
  login_in_flight = false;
  api_key.clear();
  api_key_valid_until = 0;
  const auto now = Now();
  bool log_failure = true;

  try {
    std::rethrow_exception(e);
  } catch (const ResourceLimitError &) {
    ++login_failures;
    login_retry_time = 0;
    login_disabled = true;
    LogWith(e, "SkySight login response exceeded its size limit");
  } catch (const HttpStatusError &he) {
    ++login_failures;
    const unsigned status = he.GetStatus();
    if (status == 429) {
      const bool server_given = he.GetRetryAfter() > now;
      login_disabled = false;
      login_retry_time = server_given ? he.GetRetryAfter() : now + 30;
      SetThrottle(login_retry_time);
      LogThrottle(server_given);
    } else if (status == 408 || status >= 500) {
      login_disabled = false;
      login_retry_time = now + LoginDelay(login_failures);
    } else {
      login_retry_time = 0;
      login_disabled = true;
      LogFormat("SkySight login rejected with HTTP {}; automatic login disabled until credentials are configured again",
                status);
    }
  } catch (...) {
    if (SkySight::IsHostUnresolved(e)) {
      login_failures = 0;
      log_failure = false;
    }
    login_disabled = false;
    ++login_failures;
    login_retry_time = now + LoginDelay(login_failures);
  }

  if (log_failure)
    LogWith(e, "SkySight login failed");

  SafePumpQueue();
}

bool
SkySightRequest::StartJsonRequest(bool &in_flight, JsonSlot &slot,
                                  std::string url,
                                  std::function<void(boost::json::value &&)> on_value,
                                  std::function<void(std::exception_ptr)> on_error,
                                  const std::function<void()> &on_start)
{
  if (closed || in_flight || username.empty() || password.empty())
    return false;

  if (!HasValidApiKey()) {
    EnsureLoggedIn();
    return false;
  }

  const auto now = Now();
  if (now < throttled_until || now < next_request_time)
    return false;

  in_flight = true;
  if (on_start)
    on_start();
  next_request_time = now + 1;
  slot.Start(SkySight::JsonRequestTask(curl, settings, std::move(url), api_key),
             std::move(on_value), std::move(on_error));
  return true;
}

void
SkySightRequest::ReportJsonError(std::exception_ptr e,
                                 const char *message) noexcept
{
  try {
    std::rethrow_exception(e);
  } catch (const ResourceLimitError &) {
    LogWith(e, message);
  } catch (const HttpStatusError &he) {
    HandleHttpError(he.GetStatus(), he.GetRetryAfter(), message);
  } catch (...) {
    if (!SkySight::IsHostUnresolved(e))
      LogWith(e, message);
  }
}

bool
SkySightRequest::HandleHttpError(unsigned status, std::int64_t retry_after,
                                 const char *message)
{
  const auto now = Now();
  if (status == 401 || status == 403) {
    api_key.clear();
    api_key_valid_until = 0;
    LogFormat("{} with HTTP {}", message, status);
    return false;
  }

  if (status == 429) {
    const bool server_given = retry_after > now;
    SetThrottle(server_given ? retry_after : now + 30);
    api.OnThrottled();
    LogThrottle(server_given);
    return true;
  }

  LogFormat("{} with HTTP {}", message, status);
  return false;
}

bool
SkySightRequest::RequestRegions()
{
  return StartJsonRequest(regions_in_flight, regions_slot,
                          SkySight::BuildApiUrl(settings, "regions"),
                          [this](boost::json::value &&v){
                            regions_in_flight = false;
                            try {
                              api.OnRegions(std::move(v));
                            } catch (...) {
                              LogWith(std::current_exception(), "SkySight regions request failed");
                            }
                          },
                          [this](std::exception_ptr e){
                            regions_in_flight = false;
                            ReportJsonError(e, "SkySight regions request failed");
                          }, {});
}

bool
SkySightRequest::RequestLayers(std::string_view region)
{
  if (region.empty())
    return false;

  std::string endpoint = "layers?region_id=";
  endpoint += region;
  return StartJsonRequest(layers_in_flight, layers_slot,
                          SkySight::BuildApiUrl(settings, endpoint),
                          [this](boost::json::value &&v){
                            layers_in_flight = false;
                            try {
                              api.OnLayers(std::move(v));
                            } catch (...) {
                              LogWith(std::current_exception(), "SkySight layers request failed");
                            }
                          },
                          [this](std::exception_ptr e){
                            layers_in_flight = false;
                            ReportJsonError(e, "SkySight layers request failed");
                          }, {});
}

bool
SkySightRequest::RequestLastUpdates(std::string_view region,
                                    std::string_view layer_ids)
{
  if (region.empty() || layer_ids.empty())
    return false;

  std::string endpoint = "data/last_updated?region_id=";
  endpoint += region;
  endpoint += "&layer_ids=";
  endpoint += layer_ids;
  const std::string ids{layer_ids};
  return StartJsonRequest(last_updated_in_flight, last_updated_slot,
                          SkySight::BuildApiUrl(settings, endpoint),
                          [this](boost::json::value &&v){
                            last_updated_in_flight = false;
                            const auto asked = std::exchange(pending_last_updated_ids, {});
                            try {
                              api.OnLastUpdates(asked, std::move(v));
                            } catch (...) {
                              LogWith(std::current_exception(), "SkySight last-updated request failed");
                            }
                          },
                          [this](std::exception_ptr e){
                            last_updated_in_flight = false;
                            pending_last_updated_ids.clear();
                            ReportJsonError(e, "SkySight last-updated request failed");
                          },
                          [this, &ids]{ pending_last_updated_ids = ids; });
}

bool
SkySightRequest::RequestDatafiles(std::string_view region,
                                  std::string_view layer_ids,
                                  std::int64_t from_time)
{
  if (region.empty() || layer_ids.empty() || Now() < datafiles_retry_time)
    return false;

  std::string endpoint = "data?region_id=";
  endpoint += region;
  endpoint += "&layer_ids=";
  endpoint += layer_ids;
  endpoint += "&from_time=";
  endpoint += std::to_string(from_time);
  const std::string ids{layer_ids};
  return StartJsonRequest(datafiles_in_flight, datafiles_slot,
                          SkySight::BuildApiUrl(settings, endpoint),
                          [this](boost::json::value &&v){
                            datafiles_in_flight = false;
                            const auto asked = std::exchange(pending_datafiles_ids, {});
                            try {
                              api.OnDatafiles(asked, std::move(v));
                            } catch (...) {
                              LogWith(std::current_exception(), "SkySight datafiles request failed");
                            }
                          },
                          [this](std::exception_ptr e){ OnDatafilesError(e); },
                          [this, &ids]{
                            datafiles_retry_time = 0;
                            pending_datafiles_ids = ids;
                          });
}

void
SkySightRequest::OnDatafilesError(std::exception_ptr e) noexcept
{
  datafiles_in_flight = false;
  const auto ids = std::exchange(pending_datafiles_ids, {});

  try {
    try {
      std::rethrow_exception(e);
    } catch (const HttpStatusError &he) {
      if (!HandleHttpError(he.GetStatus(), he.GetRetryAfter(),
                           "SkySight datafiles request failed"))
        api.OnDatafilesFailed(ids);
      return;
    } catch (...) {
    }

    if (!SkySight::IsHostUnresolved(e)) {
      LogWith(e, "SkySight datafiles request failed");
      LogFormat("SkySight forecast-step request will retry in {} seconds", 30);
    }
    datafiles_retry_time = Now() + 30;
    api.OnDatafilesRetryLater(ids);
  } catch (...) {
    LogWith(std::current_exception(), "SkySight datafiles request failed");
  }
}

bool
SkySightRequest::IsQueued(std::string_view key) const noexcept
{
  for (const auto &r : queue)
    if (r.key == key)
      return true;
  return false;
}

bool
SkySightRequest::IsFilePending(Path path) const noexcept
{
  if (path.IsNull())
    return false;
  const std::string_view key{path.ToStringView()};
  return running.contains(key) || IsQueued(key);
}

bool
SkySightRequest::IsDownloadAllowed(std::string_view key,
                                   std::int64_t now) const noexcept
{
  const auto i = failures.find(key);
  return i == failures.end() ||
    (!i->second.suppressed && now >= i->second.retry_time);
}

bool
SkySightRequest::IsSuppressed(std::string_view key, std::int64_t now)
{
  const auto i = suppressed.find(key);
  if (i == suppressed.end())
    return false;
  if (i->second > now)
    return true;
  suppressed.erase(i);
  return false;
}

bool
SkySightRequest::QueueLiveTile(std::string_view url, Path path, bool needs_key)
{
  if (closed)
    return false;

  PumpQueue();
  std::string key{path.ToStringView()};
  if (running.contains(key) || IsQueued(key))
    return false;

  wanted_tiles.insert(key);

  const auto now = Now();
  if (!IsDownloadAllowed(key, now) || now < throttled_until ||
      IsSuppressed(key, now))
    return false;

  FileRequest r;
  r.kind = 0;
  r.key = std::move(key);
  r.url = url;
  r.path = AllocatedPath{path};
  r.needs_key = needs_key;
  queue.push_back(std::move(r));
  PumpQueue();
  return true;
}

int
SkySightRequest::QueueForecastFile(std::string_view layer,
                                   std::int64_t forecast_time,
                                   std::string_view url, Path path,
                                   bool urgent)
{
  if (closed)
    return 0;

  PumpQueue();
  std::string key{path.ToStringView()};
  const auto now = Now();
  if (running.contains(key) || IsQueued(key) || !IsDownloadAllowed(key, now))
    return 0;

  if (auto image = FindDecodedImage(path)) {
    SkySightDecodeRequest ready;
    ready.kind = SkySightDecodeRequest::ReadyFile;
    ready.output = std::move(image);
    api.OnForecastFile(std::string{layer}, forecast_time, std::move(ready));
    return 2;
  }

  if (IsSuppressed(key, now))
    return 0;

  if (File::IsRegular(path)) {
    api.OnForecastFile(std::string{layer}, forecast_time, MakeDecodeRequest(path));
    return 2;
  }

  FileRequest r;
  r.kind = 1;
  r.key = std::move(key);
  r.url = url;
  r.path = AllocatedPath{path};
  r.needs_key = true;
  r.layer = layer;
  r.forecast_time = forecast_time;
  if (urgent)
    queue.push_front(std::move(r));
  else
    queue.push_back(std::move(r));
  PumpQueue();
  return 1;
}

void
SkySightRequest::PumpQueue()
{
  if (closed)
    return;

  for (auto i = running.begin(); i != running.end();)
    if (i->second->finished)
      i = running.erase(i);
    else
      ++i;

  const auto now = Now();

  bool tile_active = false;
  for (const auto &r : queue)
    if (r.IsTile())
      tile_active = true;
  for (const auto &[key, job] : running)
    if (job->request.IsTile())
      tile_active = true;

  if (!tile_active) {
    if (tiles_idle_since == 0)
      tiles_idle_since = now;
    else if (now - tiles_idle_since > 29)
      tile_burst = 4;
    tiles_started = false;
  } else
    tiles_idle_since = 0;

  if (now < throttled_until)
    return;
  if (throttled_until != 0)
    SetThrottle(0);

  if (!running.empty() || queue.empty())
    return;

  auto ready = queue.end();
  bool due_needs_key = false;
  for (auto i = queue.begin(); i != queue.end(); ++i) {
    if (now < i->not_before)
      continue;
    if (i->needs_key)
      due_needs_key = true;
    if (i->IsTile() &&
        (now < next_request_time || (tile_burst <= 0 && now < tile_gap_end)))
      continue;
    if (i->needs_key && !HasValidApiKey())
      continue;
    ready = i;
    break;
  }

  if (ready == queue.end()) {
    if (due_needs_key)
      EnsureLoggedIn();
    return;
  }

  FileRequest request = std::move(*ready);
  queue.erase(ready);

  const bool tile = request.IsTile();
  if (tile) {
    next_request_time = now + 1;
    if (tile_burst > 0)
      --tile_burst;
    tiles_idle_since = 0;
    tile_gap_end = now + 8;
    if (!tiles_started) {
      LogString("SkySight live tiles: download started");
      tiles_started = true;
    }
  }

  const std::string key = request.key;
  auto job = std::make_unique<FileJob>(std::move(request), curl.GetEventLoop());
  FileJob &j = *job;
  running.emplace(key, std::move(job));

  try {
    j.slot.Start(SkySight::DownloadFileTask(curl, settings, j.request.url,
                                            j.request.path.Clone(),
                                            j.request.needs_key ? api_key : std::string{},
                                            tile ? limits.tile_body : limits.forecast_body,
                                            tile ? limits.tile_time : limits.forecast_time,
                                            tile),
                 [this, key](AllocatedPath &&p){ OnFileDone(key, std::move(p)); },
                 [this, key](std::exception_ptr e){ OnFileFailed(key, e); });
  } catch (...) {
    running.erase(key);
    throw;
  }
}

void
SkySightRequest::SafePumpQueue() noexcept
{
  try {
    PumpQueue();
  } catch (...) {
    LogWith(std::current_exception(), "SkySight download scheduling failed");
  }
}

void
SkySightRequest::OnFileDone(const std::string &key, AllocatedPath &&path) noexcept
{
  const auto i = running.find(key);
  if (i == running.end())
    return;

  FileJob &job = *i->second;
  job.finished = true;
  failures.erase(key);

  try {
    if (job.request.IsTile()) {
      wanted_tiles.erase(key);
      LogString("SkySight live tile: download completed");
      api.OnLiveTileFinished();
    } else
      api.OnForecastFile(job.request.layer, job.request.forecast_time,
                         MakeDecodeRequest(path));
  } catch (...) {
    LogWith(std::current_exception(), "SkySight download scheduling failed");
  }

  SafePumpQueue();
}

void
SkySightRequest::OnFileFailed(const std::string &key, std::exception_ptr e) noexcept
{
  const auto i = running.find(key);
  if (i == running.end())
    return;

  FileJob &job = *i->second;
  job.finished = true;
  const FileRequest request = job.request.Clone();
  const bool tile = request.IsTile();
  const char *kind_word = tile ? "tile" : "forecast";
  const auto now = Now();
  bool requeued = false;

  try {
    std::rethrow_exception(e);
  } catch (const ResourceLimitError &) {
    if (!tile) {
      suppressed[key] = FOREVER;
      LogWith(e, "SkySight forecast download exceeded its size limit");
    } else {
      RecordHttpFailure(key, 400, now, 0);
      LogWith(e, "SkySight tile download exceeded its size limit");
    }
  } catch (const HttpStatusError &he) {
    const unsigned status = he.GetStatus();
    std::int64_t retry_after = he.GetRetryAfter();
    const bool server_given = retry_after > now;
    if (status == 429 && !server_given)
      retry_after = now + 30;

    const auto decision = RecordHttpFailure(key, status, now, retry_after);
    if (status == 429) {
      if (tile) {
        tile_burst = 0;
        tiles_idle_since = 0;
        DropQueuedTiles();
      }
      SetThrottle(decision.time);
      try {
        api.OnThrottled();
      } catch (...) {
      }
      LogThrottle(server_given);
    }

    if (decision.action == 2) {
      api_key.clear();
      api_key_valid_until = 0;
      last_login_attempt = 0;
    }

    if (decision.action == 1 || decision.action == 2)
      requeued = RequeueForRetry(request, decision.time);
    else
      LogDownloadFailure(!tile, request.layer, request.forecast_time,
                         status, key);
  } catch (...) {
    const bool unresolved = SkySight::IsHostUnresolved(e);
    if (unresolved)
      failures.erase(key);

    const auto decision = RecordBackoff(key, now, 0);
    requeued = RequeueForRetry(request, decision.time);

    if (!unresolved) {
      if (!request.layer.empty())
        LogFormat("SkySight {} download failed for layer '{}' (forecast_time={})",
                  kind_word, request.layer, request.forecast_time);
      LogWith(e, tile ? "SkySight tile download failed"
              : "SkySight forecast download failed");
    }
  }

  try {
    if (!tile && !request.layer.empty() && !requeued)
      api.OnForecastFailed(request.layer, request.forecast_time);
  } catch (...) {
    LogWith(std::current_exception(), "SkySight download scheduling failed");
  }

  SafePumpQueue();

  if (tile) {
    try {
      api.OnLiveTileFinished();
    } catch (...) {
    }
  }
}

bool
SkySightRequest::RequeueForRetry(const FileRequest &request,
                                 std::int64_t time) noexcept
try {
  FileRequest r = request.Clone();
  r.not_before = time;
  const auto i = failures.find(r.key);
  r.attempts = i != failures.end() ? i->second.failures : 0;
  if (r.IsTile())
    queue.push_front(std::move(r));
  else
    queue.push_back(std::move(r));
  return true;
} catch (...) {
  LogWith(std::current_exception(), "SkySight retry scheduling failed");
  return false;
}

SkySightRequest::FailureDecision
SkySightRequest::RecordHttpFailure(const std::string &key, unsigned status,
                                   std::int64_t now,
                                   std::int64_t retry_after) noexcept
try {
  if (status == 429)
    return RecordBackoff(key, now, retry_after > now ? retry_after : now + 30);
  if (status == 408 || status >= 500)
    return RecordBackoff(key, now, 0);

  auto &record = failures[key];
  if (status == 401) {
    if (record.failures == 0) {
      record.failures = 1;
      record.retry_time = now;
      return {2, now, 1};
    }
    ++record.failures;
    record.suppressed = true;
    return {0, 0, record.failures};
  }

  ++record.failures;
  record.suppressed = true;
  record.retry_time = 0;
  return {0, 0, record.failures};
} catch (...) {
  return {};
}

SkySightRequest::FailureDecision
SkySightRequest::RecordBackoff(const std::string &key, std::int64_t now,
                               std::int64_t at) noexcept
try {
  auto &record = failures[key];
  ++record.failures;
  record.suppressed = false;
  if (at <= now) {
    std::int64_t delay = 10;
    for (int i = 1; i < record.failures && delay < 600; ++i)
      delay *= 2;
    at = now + std::min<std::int64_t>(delay, 600);
  }
  record.retry_time = at;
  return {1, at, record.failures};
} catch (...) {
  return {};
}

void
SkySightRequest::LogDownloadFailure(bool is_forecast, const std::string &layer,
                                    std::int64_t forecast_time,
                                    unsigned status,
                                    const std::string &key) noexcept
try {
  const char *kind_word = is_forecast ? "forecast" : "tile";
  std::string text = fmt::format("{}|{}|{}", kind_word, status,
                                 layer.empty() ? std::string{"*"} : layer);
  if (text.size() > 63)
    text.resize(63);

  const int count = ++failure_log_counts[text];
  if (count == 1) {
    if (!layer.empty())
      LogFormat("SkySight {} download failed with HTTP {} for layer '{}' (forecast_time={}); suppressing repeats",
                kind_word, status, layer, forecast_time);
    else
      LogFormat("SkySight {} download failed with HTTP {} (request='{}'); suppressing repeats",
                kind_word, status, key);
  } else if (count % 20 == 0) {
    if (!layer.empty())
      LogFormat("SkySight {} download still failing with HTTP {} for layer '{}' ({} failures)",
                kind_word, status, layer, count);
    else
      LogFormat("SkySight {} download still failing with HTTP {} ({} failures)",
                kind_word, status, count);
  }
} catch (...) {
}

void
SkySightRequest::DropQueuedTiles() noexcept
{
  std::erase_if(queue, [](const FileRequest &r){ return r.IsTile(); });
}

void
SkySightRequest::CancelLiveTiles()
{
  for (const auto &r : queue)
    if (r.IsTile())
      suppressed.erase(r.key);
  DropQueuedTiles();

  /* cancelled jobs are marked finished, not erased: this may run inside
     a job's own callback; the next PumpQueue() removes them */
  for (auto &[key, job] : running) {
    if (job->request.IsTile() && !job->finished) {
      job->slot.Cancel();
      job->finished = true;
      suppressed.erase(key);
    }
  }

  failure_log_counts.clear();
  for (const auto &key : wanted_tiles)
    failures.erase(key);
  wanted_tiles.clear();
  tiles_started = false;
  SafePumpQueue();
}

void
SkySightRequest::RetainLiveTiles(const std::function<bool(std::string_view)> &wanted)
{
  std::erase_if(queue, [&](const FileRequest &r){
    return r.IsTile() && !wanted(r.key);
  });

  for (auto &[key, job] : running) {
    if (job->request.IsTile() && !job->finished && !wanted(key)) {
      job->slot.Cancel();
      job->finished = true;
      suppressed.erase(key);
    }
  }

  for (auto i = wanted_tiles.begin(); i != wanted_tiles.end();) {
    if (!wanted(*i)) {
      suppressed.erase(*i);
      failures.erase(*i);
      i = wanted_tiles.erase(i);
    } else
      ++i;
  }
}

void
SkySightRequest::SuppressDatafile(Path path)
{
  if (closed)
    return;

  try {
    suppressed[std::string{path.ToStringView()}] = FOREVER;
  } catch (...) {
    LogWith(std::current_exception(), "SkySight datafile suppression failed");
  }
}

bool
SkySightRequest::IsDownloadRunning() const noexcept
{
  return std::any_of(running.begin(), running.end(),
                     [](const auto &r){ return !r.second->finished; });
}

bool
SkySightRequest::HasPendingLiveTiles() const noexcept
{
  for (const auto &r : queue)
    if (r.IsTile())
      return true;
  for (const auto &[key, job] : running)
    if (job->request.IsTile() && !job->finished)
      return true;
  return false;
}

bool
SkySightRequest::TakeThrottleEnded()
{
  if (closed)
    return false;

  SafePumpQueue();
  if (Now() < throttled_until)
    return false;
  return std::exchange(throttle_ended_pending, false);
}

AllocatedPath
SkySightRequest::GetThrottlePath() const
{
  if (cache_directory.IsNull())
    return nullptr;
  return AllocatedPath::Build(cache_directory, "throttle-v1.cache");
}

void
SkySightRequest::SetThrottle(std::int64_t t) noexcept
{
  throttled_until = t;
  if (Now() >= t)
    ClearThrottle();
  else {
    throttle_ended_pending = true;
    SaveThrottle();
  }
}

void
SkySightRequest::ClearThrottle() noexcept
{
  throttled_until = 0;
  try {
    if (const auto path = GetThrottlePath())
      unlink(path.c_str());
  } catch (...) {
  }
}

void
SkySightRequest::SaveThrottle() noexcept
{
  if (Now() >= throttled_until) {
    ClearThrottle();
    return;
  }

  try {
    const auto path = GetThrottlePath();
    if (path.IsNull())
      return;
    Directory::CreateRecursive(cache_directory);
    FileOutputStream file{path};
    const std::string line = std::to_string(throttled_until) + "\n";
    file.Write(std::as_bytes(std::span{line}));
    file.Commit();
  } catch (...) {
    /* only the pause across a restart is lost */
  }
}

void
SkySightRequest::LoadThrottle() noexcept
{
  try {
    const auto path = GetThrottlePath();
    if (!path.IsNull()) {
      std::ifstream in{path.c_str()};
      std::string line;
      if (std::getline(in, line)) {
        std::int64_t t = 0;
        const auto r = std::from_chars(line.data(), line.data() + line.size(), t);
        if (r.ec == std::errc{} && r.ptr == line.data() + line.size() &&
            t > Now()) {
          throttled_until = t;
          return;
        }
      }
    }
  } catch (...) {
  }

  ClearThrottle();
}

void
SkySightRequest::LogThrottle(bool server_given) noexcept
{
  const auto now = Now();
  if (last_throttle_log != 0 && now - last_throttle_log < 30)
    return;

  last_throttle_log = now;
  const std::int64_t remaining = throttled_until > now ? throttled_until - now : 0;
  LogFormat("SkySight throttled by server (HTTP 429), pausing requests for {} seconds ({})",
            remaining, server_given ? "server Retry-After" : "client fallback");
}
