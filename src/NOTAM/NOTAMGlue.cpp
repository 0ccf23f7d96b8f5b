#include "NOTAMGlue.hpp"
#include "Delta.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/GeodataHooks.hpp"
#include "NetClient/Curl/Global.hpp"
#include "Foundation/OS/Event/CoInjectTask.hpp"
#include "Foundation/OS/Event/Loop.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "Foundation/Util/Exception.hpp"

#include <filesystem>
#include <stdexcept>

using Source = NOTAMSyncResult::Source;

bool
CanAttemptDelta(bool has_payload, GeoPoint snapshot_location,
                unsigned snapshot_radius_km, GeoPoint request,
                unsigned radius_km, const KnownNOTAMMap &known) noexcept
{
  return has_payload && request.IsValid() && !known.empty() &&
    snapshot_radius_km == radius_km && snapshot_location.IsValid() &&
    request.EllipsoidDistance(snapshot_location) <= double(radius_km) * 500;
}

void
NOTAMGlue::Impl::ResetData(bool with_metadata) noexcept
{
  known.clear();
  radius_km = 0;
  location = GeoPoint::Invalid();
  api_payload = nullptr;
  has_payload = false;
  if (with_metadata) {
    metadata = {};
    metadata_loaded = false;
  }
}

void
NOTAMGlue::Impl::SetData(std::vector<NOTAM> &&list, GeoPoint _location,
                         unsigned _radius_km, boost::json::value &&payload)
{
  notams = std::move(list);
  known = BuildKnownNotamIds(notams);
  location = _location;
  radius_km = _radius_km;
  has_payload = NOTAMDelta::IsApiResponseValid(payload);
  if (has_payload)
    api_payload = std::move(payload);
  else
    api_payload = nullptr;
  metadata = {};
  metadata_loaded = false;
}

NOTAMGlue::NOTAMGlue(const NOTAMSettings &_settings, CurlGlobal &_curl)
  :settings(_settings), curl(_curl), impl(std::make_unique<Impl>()),
   load_runner(std::make_unique<Co::InjectTask>(_curl.GetEventLoop()))
{
}

NOTAMGlue::~NOTAMGlue() noexcept
{
  Shutdown();
  load_runner->Cancel();

  /* a load that ended just before the shutdown may still be inside its
     completion on the I/O thread: let that return first */
  try {
    curl.GetEventLoop().InjectCall([]{});
  } catch (...) {
  }

  load_runner.reset();
}

void
NOTAMGlue::SetClocks(SteadyClock steady, WallClock wall) noexcept
{
  const std::lock_guard lock{mutex};
  steady_clock = std::move(steady);
  wall_clock = std::move(wall);
}

void
NOTAMGlue::SetAirspaces(Airspaces *db, AirspacesUpdated updated) noexcept
{
  airspaces = db;
  airspaces_updated = std::move(updated);
}

std::chrono::steady_clock::time_point
NOTAMGlue::SteadyNow() const
{
  const std::lock_guard lock{mutex};
  return steady_clock ? steady_clock() : std::chrono::steady_clock::now();
}

std::int64_t
NOTAMGlue::WallSeconds() const
{
  const std::lock_guard lock{mutex};
  const TimePoint now = wall_clock ? wall_clock() : std::chrono::system_clock::now();
  return std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
}

void
NOTAMGlue::Shutdown() noexcept
{
  {
    const std::lock_guard lock{mutex};
    if (shutdown)
      return;

    shutdown = true;
    loading = false;
    retry_pending = false;
    report_success = false;
    refresh_queued = false;
    task_finished = false;
    notams_changed = false;
    pending_notification.reset();
    task_error = nullptr;
    retry_deadline.reset();
  }

  CancelRetry();

  bool cancel;
  {
    const std::lock_guard lock{mutex};
    cancel = !std::exchange(cancel_scheduled, true);
  }
  if (cancel)
    load_runner->Cancel();

  listener_notify.ClearNotification();
  load_complete_notify.ClearNotification();
}

bool
NOTAMGlue::IsShutdown() const noexcept
{
  const std::lock_guard lock{mutex};
  return shutdown;
}

void
NOTAMGlue::SetSettings(const NOTAMSettings &s) noexcept
{
  const std::lock_guard lock{mutex};
  const bool url_changed = s.api_base_url != settings.api_base_url;
  const bool changed = s.enabled != settings.enabled ||
    s.radius_km != settings.radius_km || url_changed;
  settings = s;
  if (url_changed)
    impl->ResetData(false);
  if (changed)
    ++generation;
}

NOTAMSettings
NOTAMGlue::GetSettings() const noexcept
{
  const std::lock_guard lock{mutex};
  return settings;
}

void
NOTAMGlue::AddListener(NOTAMListener &listener) noexcept
{
  const std::lock_guard lock{listener_mutex};
  waiting_listeners.push_front(&listener);
}

void
NOTAMGlue::RemoveListener(NOTAMListener &listener) noexcept
{
  const std::lock_guard lock{listener_mutex};
  if (std::erase(waiting_listeners, &listener) == 0)
    std::erase(done_listeners, &listener);
}

template<typename F>
void
NOTAMGlue::ListenerPass(F &&f)
{
  const std::lock_guard lock{listener_mutex};
  waiting_listeners.splice(waiting_listeners.begin(), done_listeners);
  while (!waiting_listeners.empty()) {
    NOTAMListener *listener = waiting_listeners.front();
    done_listeners.splice(done_listeners.end(), waiting_listeners,
                          waiting_listeners.begin());
    f(*listener);
  }
}

void
NOTAMGlue::OnListenerNotify() noexcept
{
  bool changed;
  std::optional<NOTAMLoadNotification> loaded;
  {
    const std::lock_guard lock{mutex};
    changed = std::exchange(notams_changed, false);
    loaded = std::exchange(pending_notification, std::nullopt);
  }

  try {
    if (changed)
      ListenerPass([](NOTAMListener &l) { l.OnNOTAMsChanged(); });
    if (loaded)
      ListenerPass([&loaded](NOTAMListener &l) { l.OnNOTAMsLoaded(*loaded); });
  } catch (...) {
    LogError(std::current_exception());
  }
}

void
NOTAMGlue::PostLoadNotification(const NOTAMLoadNotification &n) noexcept
{
  {
    const std::lock_guard lock{mutex};
    if (shutdown)
      return;
    pending_notification = n;
    if (!n.success)
      report_success = false;
  }
  listener_notify.SendNotification();
}

void
NOTAMGlue::NotifyNOTAMsChanged() noexcept
{
  {
    const std::lock_guard lock{mutex};
    if (shutdown)
      return;
    notams_changed = true;
  }
  listener_notify.SendNotification();
}

void
NOTAMGlue::RequestSuccessReport() noexcept
{
  const std::lock_guard lock{mutex};
  report_success = true;
}

void
NOTAMGlue::ResetFailureReport() noexcept
{
  const std::lock_guard lock{mutex};
  failure_reported = false;
}

void
NOTAMGlue::InvalidateCache() noexcept
{
  LogString("NOTAM: Invalidating NOTAM cache file");
  try {
    const auto path = NOTAMCache::GetReadPath();
    std::error_code ec;
    if (std::filesystem::is_regular_file(path.c_str(), ec))
      std::filesystem::remove(path.c_str(), ec);
  } catch (...) {
    LogError(std::current_exception());
  }

  const std::lock_guard lock{mutex};
  impl->ResetData(true);
  ++generation;
  report_success = false;
  refresh_queued = false;
}

void
NOTAMGlue::ClearNOTAMs() noexcept
{
  const std::lock_guard lock{mutex};
  impl->notams.clear();
  impl->ResetData(true);
  ++generation;
  report_success = false;
}

TimePoint
NOTAMGlue::GetCurrentTime() const noexcept
{
  const std::lock_guard lock{mutex};
  if (current_time != TimePoint{})
    return current_time;
  return wall_clock ? wall_clock() : std::chrono::system_clock::now();
}

std::vector<NOTAM>
NOTAMGlue::GetNOTAMs(std::size_t n) const
{
  const std::lock_guard lock{mutex};
  const auto &all = impl->notams;
  if (n == 0 || n >= all.size())
    return all;
  return {all.begin(), all.begin() + n};
}

NOTAMFilterStats
NOTAMGlue::GetFilterStats() const
{
  const TimePoint now = GetCurrentTime();
  const std::lock_guard lock{mutex};
  return CountNOTAMFilterStats(impl->notams, settings, now);
}

CacheMetadata
NOTAMGlue::GetMetadata()
{
  {
    const std::lock_guard lock{mutex};
    if (impl->metadata_loaded)
      return impl->metadata;
  }

  /* read outside the lock: the file may be large */
  CacheMetadata m = NOTAMCache::LoadMetadataFromFile(NOTAMCache::GetReadPath())
    .value_or(CacheMetadata{});

  const std::lock_guard lock{mutex};
  if (!impl->metadata_loaded) {
    impl->metadata = m;
    impl->metadata_loaded = true;
  }
  return impl->metadata;
}

NOTAMListSnapshot
NOTAMGlue::GetSnapshot()
{
  const CacheMetadata m = GetMetadata();
  NOTAMListSnapshot snapshot;
  snapshot.timestamp = m.timestamp;
  snapshot.location = m.location;
  const std::lock_guard lock{mutex};
  snapshot.notams = impl->notams;
  return snapshot;
}

std::optional<NOTAM>
NOTAMGlue::FindNOTAM(std::string_view key) const
{
  /* an empty key would match every NOTAM without a number */
  if (key.empty())
    return std::nullopt;

  const std::lock_guard lock{mutex};
  for (const NOTAM &n : impl->notams)
    if (n.number == key || n.id == key)
      return n;
  return std::nullopt;
}

std::int64_t
NOTAMGlue::GetCacheTimestamp()
{
  return GetMetadata().timestamp;
}

unsigned
NOTAMGlue::GetCacheRadius()
{
  return GetMetadata().radius_km;
}

GeoPoint
NOTAMGlue::GetCacheLocation()
{
  return GetMetadata().location;
}

bool
NOTAMGlue::IsCacheExpired()
{
  const CacheMetadata m = GetMetadata();
  NOTAMSettings s;
  GeoPoint location;
  {
    const std::lock_guard lock{mutex};
    s = settings;
    location = last_location;
  }
  return m.IsExpired(s, location, WallSeconds());
}

bool
NOTAMGlue::IsLoading() const noexcept
{
  const std::lock_guard lock{mutex};
  return loading;
}

bool
NOTAMGlue::IsRetryPending() const noexcept
{
  const std::lock_guard lock{mutex};
  return retry_pending;
}

bool
NOTAMGlue::IsRefreshQueued() const noexcept
{
  const std::lock_guard lock{mutex};
  return refresh_queued;
}

bool
NOTAMGlue::IsCurrent(std::uint64_t g) const noexcept
{
  const std::lock_guard lock{mutex};
  return settings.enabled && generation == g;
}

bool
NOTAMGlue::ReplayStartupCache(Airspaces &db, GeoPoint location)
{
  const NOTAMSettings s = GetSettings();
  if (!s.enabled)
    return false;

  std::vector<NOTAM> list;
  GeoPoint cached_location = GeoPoint::Invalid();
  std::uint32_t radius_km = 0;
  std::string url;
  boost::json::value payload;
  std::int64_t timestamp = 0;
  if (!NOTAMCache::LoadNOTAMsFromFile(list, &cached_location, &radius_km, &url,
                                      &payload, &timestamp)) {
    LogString("NOTAM: No cached NOTAMs to apply");
    return false;
  }

  if (timestamp <= 0) {
    LogString("NOTAM: Startup cache replay skipped - missing timestamp metadata");
    return false;
  }

  if (s.refresh_interval_min != 0 &&
      std::int64_t(s.refresh_interval_min) * 60 < WallSeconds() - timestamp) {
    LogString("NOTAM: Startup cache replay skipped - cached data is expired");
    return false;
  }

  if (url != s.api_base_url.c_str()) {
    LogString("NOTAM: Startup cache replay skipped - cached API endpoint differs");
    return false;
  }

  if (radius_km != s.radius_km) {
    LogFormat("NOTAM: Startup cache replay skipped - cached radius {} km does not match current radius {} km",
              radius_km, s.radius_km);
    return false;
  }

  if (!cached_location.IsValid()) {
    LogString("NOTAM: Startup cache replay skipped - missing location metadata");
    return false;
  }

  if (location.IsValid() &&
      location.EllipsoidDistance(cached_location) > double(s.radius_km) * 1000) {
    LogString("NOTAM: Startup cache replay skipped - current location outside cached coverage");
    return false;
  }

  const std::size_t count = list.size();
  {
    const std::lock_guard lock{mutex};
    impl->SetData(std::move(list), cached_location, radius_km,
                  std::move(payload));

    /* what the file just said: the first tick need not parse it again
       on the UI thread */
    impl->metadata.timestamp = timestamp;
    impl->metadata.location = cached_location;
    impl->metadata.radius_km = radius_km;
    impl->metadata.api_base_url = std::move(url);
    impl->metadata.valid = true;
    impl->metadata_loaded = true;
  }
  LogFormat("NOTAM: Loaded {} NOTAMs from cache for startup", count);

  try {
    UpdateAirspaces(db);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        "NOTAM: Error updating airspace database from startup cache");
    InvalidateCache();
    if (location.IsValid())
      StartAutoRefresh(location);
    return false;
  }

  NotifyNOTAMsChanged();
  return true;
}

unsigned
NOTAMGlue::LoadCachedNOTAMs()
{
  LogString("NOTAM: Attempting to load NOTAM cache");

  std::vector<NOTAM> list;
  GeoPoint location = GeoPoint::Invalid();
  std::uint32_t radius_km = 0;
  std::string url;
  boost::json::value payload;
  if (!NOTAMCache::LoadNOTAMsFromFile(list, &location, &radius_km, &url,
                                      &payload)) {
    LogString("NOTAM: No cached NOTAMs found");
    return 0;
  }

  if (url != GetSettings().api_base_url.c_str()) {
    LogString("NOTAM: Cache load skipped - cached API endpoint differs");
    return 0;
  }

  const unsigned count = list.size();
  {
    const std::lock_guard lock{mutex};
    impl->SetData(std::move(list), location, radius_km, std::move(payload));
  }
  LogFormat("NOTAM: Loaded {} NOTAMs from cache", count);
  return count;
}

void
NOTAMGlue::UpdateAirspaces(Airspaces &db)
{
  const TimePoint now = GetCurrentTime();
  std::vector<NOTAM> list;
  NOTAMAirspaceSet previous;
  NOTAMSettings s;
  {
    const std::lock_guard lock{mutex};
    list = impl->notams;
    previous = impl->airspace_ids;
    s = settings;
  }

  auto result = ::UpdateAirspaces(db, list, s, now, previous);

  const std::lock_guard lock{mutex};
  impl->airspace_ids = std::move(result.airspaces);
}

/* refresh scheduling */

bool
NOTAMGlue::BeginLoad(GeoPoint location, bool force, StartKind kind)
{
  if (!location.IsValid())
    return false;

  {
    const std::lock_guard lock{mutex};
    if (shutdown || !settings.enabled || loading)
      return false;
    loading = true;
    retry_pending = false;
    new_data = false;
    last_location = location;
  }
  const std::int64_t now = WallSeconds();
  {
    const std::lock_guard lock{mutex};
    last_fetch_start = now;
  }

  if (kind == StartKind::AUTO)
    LogString("NOTAM: Auto-refresh starting");
  else if (kind == StartKind::MANUAL)
    LogString("NOTAM: Manual refresh starting");

  CancelRetry();
  return LaunchTask(location, force, kind);
}

bool
NOTAMGlue::LaunchTask(GeoPoint location, bool force, StartKind kind) noexcept
{
  try {
    load_runner->Start(LoadNOTAMsInternal(location, force),
                       [this](std::exception_ptr error) {
                         OnTaskFinished(std::move(error));
                       });
    return true;
  } catch (...) {
    {
      const std::lock_guard lock{mutex};
      new_data = false;
      loading = false;
      retry_pending = false;
      report_success = false;
    }

    const char *what = kind == StartKind::AUTO ? "NOTAM: Failed to start auto-refresh"
      : kind == StartKind::LOAD ? "NOTAM: Failed to start load"
      : kind == StartKind::MANUAL ? "NOTAM: Failed to start manual refresh"
      : "NOTAM: Failed to start queued refresh";
    LogErrorWithMessage(std::current_exception(), what);
    return false;
  }
}

void
NOTAMGlue::StartAutoRefresh(GeoPoint location)
{
  BeginLoad(location, false, StartKind::AUTO);
}

void
NOTAMGlue::StartLoad(GeoPoint location)
{
  BeginLoad(location, false, StartKind::LOAD);
}

bool
NOTAMGlue::StartManualRefresh(GeoPoint location, bool clear)
{
  const std::int64_t now = WallSeconds();
  {
    const std::lock_guard lock{mutex};
    if (!location.IsValid() || shutdown || !settings.enabled) {
      report_success = false;
      return false;
    }

    last_location = location;
    last_fetch_start = now;
    if (clear) {
      impl->ResetData(true);
      ++generation;
    }

    if (loading) {
      refresh_queued = true;
      retry_pending = false;
      return true;
    }
  }

  return BeginLoad(location, true, StartKind::MANUAL);
}

void
NOTAMGlue::OnTimer(GeoPoint location, TimePoint time)
{
  NOTAMSettings s;
  {
    const std::lock_guard lock{mutex};
    if (shutdown)
      return;
    current_time = time;
    s = settings;
  }

  if (!s.enabled || !location.IsValid() || s.refresh_interval_min == 0)
    return;

  bool retry, retry_due = false;
  {
    const std::lock_guard lock{mutex};
    if (loading)
      return;
    retry = retry_pending;
    if (retry && retry_deadline)
      retry_due = (steady_clock ? steady_clock() : std::chrono::steady_clock::now())
        >= *retry_deadline;
  }

  if (retry) {
    /* the retry is due 30 s after the failure, whatever the spacing */
    if (retry_due)
      OnRetryTimer();
    return;
  }

  const CacheMetadata m = GetMetadata();
  const std::int64_t now = WallSeconds();

  const bool expired = m.timestamp == 0 ||
    now - m.timestamp >= std::int64_t(s.refresh_interval_min) * 60;
  const bool radius_changed = m.radius_km != 0 && m.radius_km != s.radius_km;
  const bool moved = m.location.IsValid() &&
    location.EllipsoidDistance(m.location) > double(s.radius_km) * 500;

  {
    const std::lock_guard lock{mutex};
    if (now - last_fetch_start < MIN_FETCH_SPACING_S)
      return;
  }

  if (expired || radius_changed || moved)
    StartAutoRefresh(location);
}

void
NOTAMGlue::CancelRetry() noexcept
{
  const std::lock_guard lock{mutex};
  retry_deadline.reset();
}

void
NOTAMGlue::ScheduleRetry() noexcept
{
  const auto now = SteadyNow();
  const std::lock_guard lock{mutex};
  if (!shutdown)
    retry_deadline = now + RETRY_DELAY;
}

void
NOTAMGlue::OnRetryTimer()
{
  GeoPoint location;
  bool busy;
  {
    const std::lock_guard lock{mutex};
    if (shutdown)
      return;
  }

  LogString("NOTAM: Retry timer fired, attempting fetch again");
  {
    const std::lock_guard lock{mutex};
    retry_pending = false;
    busy = loading;
    location = last_location;
  }

  if (!busy && location.IsValid())
    StartAutoRefresh(location);
}

void
NOTAMGlue::OnTaskFinished(std::exception_ptr error) noexcept
{
  {
    const std::lock_guard lock{mutex};
    if (shutdown)
      return;
    task_error = std::move(error);
    task_finished = true;

    /* under the lock: a shutdown that follows cannot withdraw the
       notification while it is being raised */
    load_complete_notify.SendNotification();
  }
}

void
NOTAMGlue::OnLoadCompleteNotify() noexcept
{
  std::exception_ptr error;
  {
    const std::lock_guard lock{mutex};
    if (shutdown || !task_finished)
      return;
    error = std::exchange(task_error, nullptr);
    task_finished = false;
  }
  OnLoadComplete(std::move(error));
}

void
NOTAMGlue::OnLoadComplete(std::exception_ptr error) noexcept
{
  bool had_new_data, restart = false, failed = false, retry = false;
  GeoPoint restart_location = GeoPoint::Invalid();
  std::int64_t now = 0;
  try {
    now = WallSeconds();
  } catch (...) {
  }

  {
    const std::lock_guard lock{mutex};
    const bool queued = refresh_queued;
    had_new_data = new_data;
    loading = false;
    new_data = false;

    if (queued) {
      refresh_queued = false;
      if (settings.enabled && last_location.IsValid()) {
        restart = true;
        loading = true;
        retry_pending = false;
        last_fetch_start = now;
        restart_location = last_location;
      }
    } else if (error) {
      failed = true;
      retry_pending = retry = settings.refresh_interval_min != 0;
    } else {
      retry_pending = false;
      if (had_new_data)
        failure_reported = false;
    }
  }

  if (restart) {
    if (had_new_data)
      ApplyLoadedNOTAMs(true);
    else
      CancelRetry();
    LogString("NOTAM: Starting queued forced refresh");
    LaunchTask(restart_location, true, StartKind::QUEUED);
  } else if (failed) {
    bool report;
    {
      const std::lock_guard lock{mutex};
      report = !failure_reported;
      failure_reported = true;
    }
    PostLoadNotification({.success = false, .report_success = false,
                          .count = 0, .report_failure = report});
    if (retry) {
      LogString("NOTAM: Fetch failed, scheduling retry in 30 seconds");
      ScheduleRetry();
    } else
      CancelRetry();
  } else {
    if (had_new_data)
      ApplyLoadedNOTAMs(false);
    else
      CancelRetry();
  }
}

void
NOTAMGlue::ApplyLoadedNOTAMs(bool silent) noexcept
{
  CancelRetry();

  if (airspaces != nullptr) {
    LogString("NOTAM: Updating airspace database with loaded NOTAMs");
    try {
      const ScopeSuspendAllThreads suspend;
      UpdateAirspaces(*airspaces);
      if (airspaces_updated)
        airspaces_updated(*airspaces);
      LogString("NOTAM: Airspace database updated successfully");
    } catch (...) {
      LogErrorWithMessage(std::current_exception(),
                          "NOTAM: Error updating airspace database");
      PostLoadNotification({});
      return;
    }
  }

  NotifyNOTAMsChanged();

  NOTAMLoadNotification n;
  {
    const std::lock_guard lock{mutex};
    n.success = true;
    n.count = impl->notams.size();
    n.report_failure = false;
    if (!silent)
      n.report_success = std::exchange(report_success, false);
  }

  if (!silent)
    PostLoadNotification(n);
}

/* the load task */

Co::Task<void>
NOTAMGlue::LoadNOTAMsInternal(GeoPoint location, bool force)
{
  std::uint64_t g;
  NOTAMSettings s;
  {
    const std::lock_guard lock{mutex};
    g = generation;
    s = settings;
  }
  LogString("NOTAM: Starting LoadNOTAMsInternal");

  GeoPoint request;
  NOTAMSyncSnapshot snapshot;
  {
    const std::lock_guard lock{mutex};
    request = last_location;
    snapshot.notams = impl->notams;
    snapshot.known = impl->known;
    snapshot.api_payload = impl->api_payload;
    snapshot.has_payload = impl->has_payload;
    snapshot.location = impl->location;
    snapshot.radius_km = impl->radius_km;
  }

  const CacheMetadata metadata = GetMetadata();
  /* beyond half the radius the held data no longer covers the circle
     that the timer moved on for: reading the same file again would
     give the old place back and start over 120 s later */
  const bool expired = metadata.IsExpired(s, request, WallSeconds()) ||
    (request.IsValid() && metadata.location.IsValid() &&
     request.EllipsoidDistance(metadata.location) > double(s.radius_km) * 500);
  LogString("NOTAM: Checking cache expiration status");

  QuietProgress progress;
  std::exception_ptr error;
  try {
    NOTAMSyncResult r = co_await CoSync(curl, s, request, force, expired,
                                        NOTAMCache::GetReadPath(), progress,
                                        std::move(snapshot));

    const bool save = r.source != Source::CACHE;
    const std::size_t count = r.notams.size();
    boost::json::value payload;
    {
      const std::lock_guard lock{mutex};
      if (!settings.enabled || generation != g)
        co_return;

      const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(
          (wall_clock ? wall_clock() : std::chrono::system_clock::now())
          .time_since_epoch()).count();

      auto &d = *impl;
      d.notams = std::move(r.notams);
      d.known = BuildKnownNotamIds(d.notams);
      d.location = r.location;
      d.radius_km = r.radius_km;
      d.api_payload = std::move(r.api_payload);
      d.has_payload = NOTAMDelta::IsApiResponseValid(d.api_payload);
      /* data read from the file is as old as the file: a new time
         would keep it alive for another interval */
      d.metadata.timestamp = r.source == Source::CACHE && r.cache_timestamp > 0
        ? r.cache_timestamp
        : now;
      d.metadata.location = r.location;
      d.metadata.radius_km = r.radius_km;
      /* as the saved file holds it, so that the next load reads the
         file instead of fetching again */
      d.metadata.api_base_url = settings.api_base_url.c_str();
      d.metadata.valid = true;
      d.metadata_loaded = true;
      new_data = true;
      if (save)
        payload = d.api_payload;
    }

    if (save) {
      SaveNOTAMsToFile(payload, location, g);
      LogFormat("NOTAM: Successfully completed fetch with {} NOTAMs", count);
    } else
      LogString("NOTAM: Using cached data, fetch complete");
  } catch (...) {
    error = std::current_exception();
  }

  if (error) {
    LogFormat("NOTAM: Error during fetch: {}", GetFullMessage(error));
    if (IsCurrent(g)) {
      LogString("NOTAM: Keeping existing NOTAMs after fetch error");
      std::rethrow_exception(error);
    }
    LogString("NOTAM: Ignoring stale fetch error");
  }
}

Co::Task<NOTAMSyncResult>
NOTAMGlue::CoSync(CurlGlobal &curl, NOTAMSettings s, GeoPoint location,
                  bool force, bool expired, AllocatedPath cache_path,
                  ProgressListener &progress, NOTAMSyncSnapshot snapshot)
{
  NOTAMSyncResult result;
  result.source = Source::FULL;
  result.api_payload = nullptr;
  result.location = location;
  result.radius_km = s.radius_km;
  LogString("NOTAM: Starting sync");

  if (force || expired) {
    LogString("NOTAM: Cache is expired or doesn't exist, fetching fresh data");
  } else {
    LogString("NOTAM: Cache is still valid, attempting to load from cache");
    NOTAMCacheBundle bundle;
    if (NOTAMCache::LoadBundle(cache_path, bundle)) {
      LogFormat("NOTAM: Successfully loaded {} NOTAMs from cache",
                bundle.notams.size());
      result.source = Source::CACHE;
      result.notams = std::move(bundle.notams);
      result.api_payload = std::move(bundle.api);
      if (bundle.metadata.location.IsValid())
        result.location = bundle.metadata.location;
      if (bundle.metadata.radius_km != 0)
        result.radius_km = bundle.metadata.radius_km;
      result.cache_timestamp = bundle.metadata.timestamp;
      co_return result;
    }
    LogString("NOTAM: Failed to load from cache file, will fetch fresh data");
  }

  LogFormat("NOTAM: Starting API fetch for radius {} km", s.radius_km);

  KnownNOTAMMap known;
  if (CanAttemptDelta(snapshot.has_payload, snapshot.location,
                      snapshot.radius_km, location, s.radius_km,
                      snapshot.known))
    known = std::move(snapshot.known);

  if (!known.empty()) {
    LogFormat("NOTAM: Attempting delta fetch with {} known IDs", known.size());

    bool done = false, fall_back = false;
    try {
      auto d = co_await NOTAMClient::CoFetch(curl, s, location, progress, &known);
      if (!d.delta) {
        /* the server ignored the known ids */
        if (NOTAMDelta::IsApiResponseValid(d.api_payload)) {
          LogFormat("NOTAM: Full response accepted (total={})", d.notams.size());
          result.notams = std::move(d.notams);
          result.api_payload = std::move(d.api_payload);
          done = true;
        } else {
          LogString("NOTAM: Delta response missing full API payload");
          fall_back = true;
        }
      } else if (!d.api_payload.is_object()) {
        LogString("NOTAM: Delta response missing JSON object, falling back");
        fall_back = true;
      } else if (!snapshot.has_payload) {
        fall_back = true;
      } else {
        boost::json::value payload = snapshot.api_payload;
        if (NOTAMDelta::ApplyDeltaToApi(payload, d.api_payload, d.removed_ids)) {
          std::vector<NOTAM> list = snapshot.notams;
          NOTAMDelta::ApplyDeltaToNOTAMs(list, d, d.removed_ids);
          LogFormat("NOTAM: Delta applied (updates={}, removed={}, total={})",
                    d.notams.size(), d.removed_ids.size(), list.size());
          result.source = Source::DELTA;
          result.update_count = d.notams.size();
          result.removed_count = d.removed_ids.size();
          result.notams = std::move(list);
          result.api_payload = std::move(payload);
          done = true;
        } else {
          LogString("NOTAM: Delta merge failed, falling back to full fetch");
          fall_back = true;
        }
      }
    } catch (...) {
      LogFormat("NOTAM: Delta fetch failed: {}",
                GetFullMessage(std::current_exception()));
    }

    if (done)
      co_return result;
    if (fall_back)
      LogString("NOTAM: Delta not applied, falling back to full fetch");
  }

  LogString("NOTAM: Performing full fetch");
  auto full = co_await NOTAMClient::CoFetch(curl, s, location, progress);
  if (!NOTAMDelta::IsApiResponseValid(full.api_payload)) {
    LogString("NOTAM: Rejecting invalid API payload");
    throw std::runtime_error("Invalid NOTAM API payload");
  }

  LogFormat("NOTAM: Parsed {} NOTAMs from response", full.notams.size());
  result.notams = std::move(full.notams);
  result.api_payload = std::move(full.api_payload);
  co_return result;
}

void
NOTAMGlue::SaveNOTAMsToFile(const boost::json::value &payload,
                            GeoPoint location, std::uint64_t g) noexcept
{
  if (!NOTAMDelta::IsApiResponseValid(payload)) {
    LogString("NOTAM: Skipping cache save (invalid API response)");
    return;
  }

  NOTAMSettings s;
  {
    const std::lock_guard lock{mutex};
    if (!settings.enabled || generation != g) {
      LogString("NOTAM: Skipping cache save (stale generation)");
      return;
    }
    s = settings;
  }

  LogString("NOTAM: Saving NOTAM cache");
  try {
    NOTAMCache::SaveToFile(NOTAMCache::GetWritePath(), payload, location,
                           s.radius_km, s.refresh_interval_min,
                           s.api_base_url.c_str(), [this, g]{
                             const std::lock_guard lock{mutex};
                             return settings.enabled && generation == g;
                           });
  } catch (...) {
    LogFormat("NOTAM: Error saving NOTAM cache to file: {}",
              GetFullMessage(std::current_exception()));
  }
}
