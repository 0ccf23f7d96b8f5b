#include "DownloadGlue.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Storage/Download/BackgroundDownloadProgress.hpp"
#include "NetClient/Download.hpp"
#include "NetClient/Curl/Global.hpp"
#include "Foundation/OS/Event/CoInjectTask.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/StaticString.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace EDL {

/** What an MBTiles file (SQLite) begins with. */
static constexpr char SQLITE_MAGIC[16] = "SQLite format 3";

/**
 * Refuses a body that is no SQLite file (an error page sent with status
 * 200), so that it never lands in the cache.
 */
static void
CheckSQLiteHeader(Path path)
{
  char header[sizeof(SQLITE_MAGIC)];
  FILE *file = fopen(path.c_str(), "rb");
  if (file == nullptr)
    throw std::runtime_error(fmt::format("Failed to open {}", path.c_str()));
  const std::size_t n = fread(header, 1, sizeof(header), file);
  fclose(file);
  if (n != sizeof(header) ||
      std::memcmp(header, SQLITE_MAGIC, sizeof(header)) != 0)
    throw std::runtime_error("The EDL server sent no MBTiles file");
}

DownloadGlue::DownloadGlue(CurlGlobal &_curl, std::string _endpoint)
  :curl(_curl), endpoint(std::move(_endpoint)),
   task(std::make_unique<Co::InjectTask>(_curl.GetEventLoop())),
   complete_notify([this]{ OnComplete(); })
{
}

DownloadGlue::~DownloadGlue() noexcept
{
  Shutdown();
}

bool
DownloadGlue::IsBusy() const noexcept
{
  return task->IsPending();
}

void
DownloadGlue::ClearResults() noexcept
{
  const std::lock_guard lock{result_mutex};
  error = {};
  result_path.reset();
  result_count = 0;
}

void
DownloadGlue::ShowProgress(const char *text) noexcept
{
  if (progress_shown) {
    background_download_progress.SetText(text);
  } else {
    background_download_progress.Begin(text);
    progress_shown = true;
  }
}

void
DownloadGlue::HideProgress() noexcept
{
  if (progress_shown) {
    progress_shown = false;
    background_download_progress.End();
  }
}

void
DownloadGlue::ShowOverlayProgress(const BrokenDateTime &time,
                                  unsigned level) noexcept
{
  StaticString<128> text;
  text.Format(TranslateText("Loading EDL overlay %u hPa %s..."), level / 100,
              FormatHourText(time).c_str());
  ShowProgress(text.c_str());
}

void
DownloadGlue::OnTaskDone(std::exception_ptr e) noexcept
{
  if (e) {
    const std::lock_guard lock{result_mutex};
    error = std::move(e);
  }
  complete_notify.SendNotification();
}

Co::Task<AllocatedPath>
DownloadGlue::DownloadOne(Request request, ProgressListener &progress)
{
  auto path = MakeCachePath(request);
  if (File::Exists(path))
    co_return path;

  const auto url = MakeRequestUrl(request, endpoint);
  LogFormat("edl: downloading {} hPa {} from {}", MakeCacheFileName(request),
            request.level / 100, url);

  Net::DownloadChecks checks;
  checks.web_only = true;
  checks.before_commit = CheckSQLiteHeader;
  checks.kind = Curl::RequestKind::FORECAST;
  co_await Net::CoDownloadToFile(curl, url, AllocatedPath{Path{path}},
                                 std::move(checks), progress);
  co_return path;
}

Co::Task<void>
DownloadGlue::RunOverlay(Request request)
{
  auto path = co_await DownloadOne(request, background_download_progress);
  const std::lock_guard lock{result_mutex};
  result_path = std::move(path);
}

Co::Task<void>
DownloadGlue::RunPrecache(BrokenDate date)
{
  LogFormat("edl: precaching {} ({} tiles)", FormatDateText(date),
            FILES_PER_DAY);
  background_download_progress.SetProgressRange(FILES_PER_DAY);

  /* the bar counts files; the bytes of one file would make it jump */
  QuietProgress quiet;
  unsigned count = 0;
  for (unsigned hour = 0; hour < 24; ++hour) {
    for (unsigned level : LEVELS) {
      background_download_progress.SetProgressPosition(count);
      const Request request{BrokenDateTime{date.year, date.month, date.day,
                                           hour, 0, 0}, level};
      co_await DownloadOne(request, quiet);
      ++count;
      const std::lock_guard lock{result_mutex};
      result_count = count;
    }
  }

  background_download_progress.SetProgressPosition(count);
}

void
DownloadGlue::StartOverlay(const BrokenDateTime &time, unsigned level)
{
  const Request request{TruncateToHour(time), level};
  running_time = request.time;
  running_level = level;
  task->Start(RunOverlay(request), [this](std::exception_ptr e) {
    OnTaskDone(std::move(e));
  });
}

bool
DownloadGlue::RequestOverlay(BrokenDateTime time, unsigned level)
{
  if (shutting_down)
    return false;

  pending_time = time;
  pending_level = level;

  const auto hour_text = FormatHourText(time);
  if (IsBusy() || mode != IDLE) {
    if (mode == OVERLAY && TruncateToHour(time) == running_time &&
        level == running_level) {
      /* that file is on its way; an older wish is void */
      queued = false;
      return false;
    }

    /* the running download keeps its kind; this one starts when it has
       been reported */
    queued = true;
    LogFormat("edl: overlay download queued {} hPa {}", hour_text,
              level / 100);
    return false;
  }

  mode = OVERLAY;
  queued = false;
  ClearResults();
  LogFormat("edl: starting overlay download {} hPa {}", hour_text,
            level / 100);
  ShowOverlayProgress(time, level);
  StartOverlay(time, level);
  return true;
}

void
DownloadGlue::PrecacheDay(BrokenDateTime day)
{
  if (shutting_down || IsBusy() || mode != IDLE)
    return;

  mode = PRECACHE;
  ClearResults();

  const BrokenDate date{day.year, day.month, day.day};
  StaticString<128> text;
  text.Format(TranslateText("Caching EDL forecast %s..."),
              FormatDateText(date).c_str());
  ShowProgress(text.c_str());
  task->Start(RunPrecache(date), [this](std::exception_ptr e) {
    OnTaskDone(std::move(e));
  });
}

void
DownloadGlue::OnComplete()
{
  if (shutting_down)
    return;

  const int done = std::exchange(mode, IDLE);
  if (done != OVERLAY && done != PRECACHE)
    return;

  DownloadResult result;
  result.kind = done == OVERLAY ? 0 : 1;
  {
    const std::lock_guard lock{result_mutex};
    if (error) {
      result.failed = 1;
      result.error = error;
    } else if (done == PRECACHE) {
      result.count = result_count;
    } else {
      if (result_path)
        result.path = std::string{result_path->c_str()};
    }
  }

  ClearResults();
  NotifyListeners(result);

  if (queued && !shutting_down) {
    queued = false;
    mode = OVERLAY;
    LogFormat("edl: restarting queued overlay download {} hPa {}",
              FormatHourText(pending_time), pending_level / 100);
    ShowOverlayProgress(pending_time, pending_level);
    StartOverlay(pending_time, pending_level);
  } else if (!IsBusy() && mode == IDLE) {
    HideProgress();
  }
}

void
DownloadGlue::Shutdown() noexcept
{
  shutting_down = true;
  queued = false;
  task->Cancel();
  ClearResults();
  complete_notify.ClearNotification();
  HideProgress();
  mode = IDLE;
}

void
DownloadGlue::AddListener(DownloadListener &listener)
{
  const std::lock_guard lock{listener_mutex};
  listeners.push_back(&listener);
}

void
DownloadGlue::RemoveListener(DownloadListener &listener) noexcept
{
  const std::lock_guard lock{listener_mutex};
  std::erase(listeners, &listener);
  std::erase(notifying, &listener);
}

void
DownloadGlue::NotifyListeners(const DownloadResult &result)
{
  const std::lock_guard lock{listener_mutex};
  listeners.insert(listeners.begin(), notifying.begin(), notifying.end());
  notifying.clear();

  while (!listeners.empty()) {
    DownloadListener *listener = listeners.front();
    listeners.erase(listeners.begin());
    notifying.push_back(listener);
    listener->OnDownloadComplete(result);
  }
}

} // namespace EDL
