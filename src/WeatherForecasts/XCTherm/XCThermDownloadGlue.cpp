#include "XCThermDownloadGlue.hpp"
#include "Storage/Download/BackgroundDownloadProgress.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"

#include <fmt/printf.h>

#include <ctime>

namespace {

XCThermDownloadGlue *the_glue = nullptr;

void
LogRunError(const std::exception_ptr &e) noexcept
{
  LogErrorWithMessage(e, "XCTherm download coroutine failed");
}

} // namespace

XCThermDownloadGlue::XCThermDownloadGlue(CurlGlobal &_curl, XCThermAPI &_api,
                                         XCTherm::RunOptions _options)
  :curl(_curl), api(_api), options(std::move(_options)),
   run(_curl.GetEventLoop(), [this]{ OnComplete(); }, LogRunError)
{
}

XCThermDownloadGlue::XCThermDownloadGlue(CurlGlobal &_curl)
  :XCThermDownloadGlue(_curl, XCThermAPI::Instance())
{
}

XCThermDownloadGlue::~XCThermDownloadGlue() noexcept
{
  Close();
  if (the_glue == this)
    the_glue = nullptr;
}

XCThermDownloadGlue *
XCThermDownloadGlue::Get() noexcept
{
  return the_glue;
}

void
XCThermDownloadGlue::Set(XCThermDownloadGlue *glue) noexcept
{
  the_glue = glue;
}

bool
XCThermDownloadGlue::Start(std::shared_ptr<XCThermDownloadJob> _job,
                           JobCallback callback)
{
  if (closed || IsBusy())
    return false;
  if (!_job) {
    LogString("xctherm: Start() called with null job");
    return false;
  }

  index_mode = false;
  index_callback = nullptr;
  job = std::move(_job);
  on_complete = std::move(callback);

  if (options.update_text) {
    const std::string text =
      fmt::sprintf(TranslateText("Downloading XC Therm %s..."),
                   TranslateText(job->label.c_str()));
    background_download_progress.Begin(text.c_str());
    background_download_progress.SetProgressRange(100);
  }

  run.Start(RunXCThermDownload(curl, api, job, options));
  return true;
}

static Co::Task<void>
FetchIndexTask(CurlGlobal &curl, XCThermAPI &api)
{
  try {
    co_await api.EnsureIndex(curl);
  } catch (const std::exception &e) {
    LogFormat("xctherm: background index fetch failed: {}", e.what());
  } catch (...) {
    LogString("xctherm: background index fetch failed (unknown)");
  }
}

void
XCThermDownloadGlue::FetchIndex(IndexCallback callback)
{
  if (closed || IsBusy())
    return;

  if (api.IsIndexReady()) {
    if (callback)
      callback();
    return;
  }

  index_mode = true;
  index_callback = std::move(callback);
  run.Start(FetchIndexTask(curl, api));
}

void
XCThermDownloadGlue::Cancel() noexcept
{
  if (job)
    job->cancelled = true;
}

void
XCThermDownloadGlue::Stop() noexcept
{
  Cancel();
  on_complete = nullptr;
  index_callback = nullptr;
}

void
XCThermDownloadGlue::Close() noexcept
{
  if (closed)
    return;
  closed = true;
  Stop();
  const bool was_running = IsBusy() && !index_mode;
  run.Cancel();
  if (was_running && options.update_text)
    background_download_progress.End();
}

void
XCThermDownloadGlue::OnComplete()
{
  if (closed)
    return;

  std::exception_ptr e;
  if (!run.End(e))
    return;
  if (e && job && !job->error)
    job->error = e;

  if (index_mode) {
    index_mode = false;
    if (auto callback = std::exchange(index_callback, nullptr))
      callback();
    return;
  }

  if (options.update_text)
    background_download_progress.End();

  auto finished = std::exchange(job, nullptr);
  auto callback = std::exchange(on_complete, nullptr);
  if (finished && callback)
    callback(std::move(finished));
}

int
XCTherm::CurrentUtcHour() noexcept
{
  const std::time_t now = std::time(nullptr);
  /* before 2000 the clock has not been set */
  if (now < 946684800)
    return 12;
  struct tm tm;
  if (gmtime_r(&now, &tm) == nullptr)
    return 12;
  return tm.tm_hour;
}

std::shared_ptr<XCThermDownloadJob>
XCTherm::StartLayerDownload(const XCThermSettings &settings, int layer,
                            XCThermDownloadGlue::JobCallback callback,
                            int start_hour)
{
  if (settings.span == 0 || settings.email.empty() ||
      settings.password.empty())
    return nullptr;

  /* checked before the login: a running job reads the session's token
     on the I/O thread */
  XCThermDownloadGlue *glue = XCThermDownloadGlue::Get();
  if (glue == nullptr || glue->IsBusy())
    return nullptr;

  if (!glue->GetAPI().EnsureAccessToken()) {
    LogString("xctherm: cannot start download — auth failed");
    return nullptr;
  }

  auto job = MakeDownloadJob(settings, layer, start_hour);
  if (!job || !glue->Start(job, std::move(callback)))
    return nullptr;
  return job;
}
