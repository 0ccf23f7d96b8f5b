#include "XCThermDownload.hpp"
#include "Storage/Download/BackgroundDownloadProgress.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Foundation/OS/Event/FineTimer.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "NetClient/Curl/Global.hpp"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <coroutine>

unsigned
XCThermDownloadJob::GetSlotHour(unsigned i) const noexcept
{
  const int start = ((start_hour % 24) + 24) % 24;
  if (i == 0)
    return unsigned((start + 23) % 24);
  return unsigned((start + int(i) - 1) % 24);
}

bool
XCThermDownloadJob::OfferOverlayData(std::string_view text, unsigned hour)
{
  const unsigned start = unsigned(((start_hour % 24) + 24) % 24);
  {
    const std::lock_guard guard{lock};
    if (has_overlay && !(hour == start && overlay_hour != int(start)))
      return false;
  }

  /* parsed outside the lock: the UI thread only reads the job's data
     once the run is done */
  XCThermGeoJSON::Data data = XCThermGeoJSON::Parse(text, true);
  if (data.empty())
    return false;
  data.description = label;

  const std::lock_guard guard{lock};
  overlay_data = std::move(data);
  overlay_hour = int(hour);
  has_overlay = true;
  return true;
}

std::shared_ptr<XCThermDownloadJob>
XCTherm::MakeDownloadJob(const XCThermSettings &settings, int layer,
                         int start_hour)
{
  const Model &m = GetModel(settings.model);
  if (layer < 0 || std::size_t(layer) >= m.layers.size() ||
      settings.span == 0)
    return nullptr;

  auto job = std::make_shared<XCThermDownloadJob>();
  job->model = settings.model;
  job->layer = layer;
  job->label = m.layers[layer].label;
  job->parameter = m.layers[layer].parameter;
  job->span = settings.span;
  job->start_hour = start_hour;
  job->started = std::chrono::steady_clock::now();
  return job;
}

namespace {

/** Resumes the awaiting coroutine after a delay on the loop; destroying
    the suspended frame cancels the timer. */
class Sleep {
  FineTimer timer;
  std::chrono::steady_clock::duration delay;
  std::coroutine_handle<> waiter;

public:
  Sleep(EventLoop &loop, std::chrono::steady_clock::duration _delay) noexcept
    :timer(loop, [this]{ waiter.resume(); }), delay(_delay) {}

  bool await_ready() const noexcept {
    return delay <= delay.zero();
  }

  void await_suspend(std::coroutine_handle<> h) noexcept {
    waiter = h;
    timer.Schedule(std::chrono::duration_cast<Event::Duration>(delay));
  }

  void await_resume() const noexcept {}
};

ProgressListener &
Sink(const XCTherm::RunOptions &options) noexcept
{
  return options.progress != nullptr
    ? *options.progress
    : background_download_progress;
}

void
UpdateProgress(const XCThermDownloadJob &job, ProgressListener &sink) noexcept
{
  const unsigned slot = job.slot.load();
  if (slot == 0)
    return;

  const std::uint64_t n = job.GetSlotCount();
  std::uint64_t p = (slot - 1) * 100 / n;
  const std::uint64_t total = job.total.load();
  if (total != 0)
    p += job.position.load() * 100 / total / n;
  sink.SetProgressRange(100);
  sink.SetProgressPosition(unsigned(std::min<std::uint64_t>(p, 100)));
}

class JobProgressListener final : public ProgressListener {
  XCThermDownloadJob &job;
  ProgressListener &sink;

public:
  JobProgressListener(XCThermDownloadJob &_job,
                      ProgressListener &_sink) noexcept
    :job(_job), sink(_sink) {}

  void SetProgressRange(unsigned range) noexcept override {
    job.total = range;
    UpdateProgress(job, sink);
  }

  void SetProgressPosition(unsigned position) noexcept override {
    job.position = position;
    UpdateProgress(job, sink);
  }

  void SetProgressExtra(unsigned) noexcept override {}
};

std::string
Label(const XCThermDownloadJob &job)
{
  return TranslateText(job.label.c_str());
}

bool
IsLater(std::string_view date, std::string_view hour,
        std::string_view than_date, std::string_view than_hour) noexcept
{
  if (date != than_date)
    return date > than_date;
  return hour > than_hour;
}

} // namespace

Co::Task<void>
RunXCThermDownload(CurlGlobal &curl, XCThermAPI &api,
                   std::shared_ptr<XCThermDownloadJob> job,
                   XCTherm::RunOptions options)
{
  ProgressListener &sink = Sink(options);
  JobProgressListener listener{*job, sink};
  const auto go = [j = job.get()]{ return !j->cancelled.load(); };

  const auto finish = [&job](std::exception_ptr error) {
    if (error)
      job->error = std::move(error);
    job->finished = std::chrono::steady_clock::now();
    job->done = true;
  };

  if (!api.IsIndexReady()) {
    bool ok = false;
    try {
      ok = co_await api.EnsureIndex(curl);
    } catch (...) {
      finish(std::current_exception());
      co_return;
    }
    if (!ok) {
      job->no_parameters = true;
      finish({});
      co_return;
    }
  }

  const unsigned n = job->GetSlotCount();
  const std::string label = Label(*job);
  bool reauthenticated = false;

  for (unsigned i = 0; i < n && !job->cancelled; ++i) {
    job->slot = i + 1;
    job->position = 0;
    job->total = 0;
    if (options.update_text) {
      const std::string text = fmt::sprintf(
        TranslateText("Downloading XC Therm %s (%u/%u)..."),
        label.c_str(), i + 1, n);
      background_download_progress.SetText(text.c_str());
    }
    UpdateProgress(*job, sink);

    const int start = ((job->start_hour % 24) + 24) % 24;
    const unsigned base = i == 0 ? unsigned((start + 23) % 24) : unsigned(start);
    const unsigned offset = i == 0 ? 0 : i - 1;

    std::string run_date, run_hour;
    int step = 0;
    if (!api.FindSlotForOffset(job->parameter, base, offset,
                               run_date, run_hour, step)) {
      job->some_unavailable = true;
      continue;
    }

    int r = 0;
    for (char c : run_hour)
      if (c >= '0' && c <= '9')
        r = r * 10 + (c - '0');
    const unsigned hour = unsigned((((r + step) % 24) + 24) % 24);

    {
      const std::lock_guard lock{job->lock};
      if (IsLater(run_date, run_hour,
                  job->newest_run_date, job->newest_run_hour)) {
        job->newest_run_date = run_date;
        job->newest_run_hour = run_hour;
      }
    }

    if (api.IsSliceFromRun(job->parameter, hour, run_date, run_hour)) {
      ++job->present;
      if (const std::string text = api.GetSliceData(job->parameter, hour);
          !text.empty())
        job->OfferOverlayData(text, hour);
      continue;
    }

    bool got = false;
    for (unsigned a = 0; a < XCTherm::MAX_ATTEMPTS && !job->cancelled;) {
      job->attempt = a;
      job->countdown = 0;
      job->position = 0;
      job->total = 0;

      bool transient = false;
      try {
        std::string data;
        std::size_t bytes = 0;
        const bool ok = co_await api.DownloadSlice(curl, job->parameter,
                                                   run_date, run_hour, step,
                                                   data, &bytes, &listener,
                                                   go);
        if (ok) {
          job->wire_bytes += data.size();
          ++job->present;
          ++job->downloaded;
          job->OfferOverlayData(data, hour);
          got = true;
          break;
        }
        if (job->cancelled)
          break;
        transient = true;
      } catch (const XCThermAPIError &e) {
        using Kind = XCThermAPIError::Kind;
        if (e.kind == Kind::NETWORK || e.kind == Kind::SERVER) {
          transient = true;
        } else if (e.kind == Kind::NOT_FOUND) {
          LogFormat("xctherm: slot#{}: {}", i, e.what());
          break;
        } else if (e.kind == Kind::AUTHENTICATION && !reauthenticated) {
          /* a long run can outlast the token: log in again once and
             retry this slot */
          reauthenticated = true;
          LogFormat("xctherm: slot#{}: token refused, logging in again", i);
          if (api.GetSession().ForceReauthenticate())
            continue;
          LogFormat("xctherm: aborting job — {}", e.what());
          finish(std::current_exception());
          co_return;
        } else {
          LogFormat("xctherm: aborting job — {}", e.what());
          finish(std::current_exception());
          co_return;
        }
      } catch (...) {
        finish(std::current_exception());
        co_return;
      }

      if (!transient)
        break;

      if (a + 1 >= XCTherm::MAX_ATTEMPTS) {
        LogFormat("xctherm: slot#{} giving up after {} attempts", i, a + 1);
        break;
      }

      LogFormat("xctherm: slot#{} attempt {} transient failure — retry in {}s",
                i, a + 1, XCTherm::RETRY_SECONDS);
      /* a cancel ends the wait within a tenth of a second */
      for (unsigned s = XCTherm::RETRY_SECONDS; s > 0 && !job->cancelled; --s) {
        job->countdown = s;
        for (unsigned t = 0; t < 10 && !job->cancelled; ++t)
          co_await Sleep(curl.GetEventLoop(), options.second / 10);
      }
      job->countdown = 0;
      ++a;
    }

    if (!got && !job->cancelled)
      job->some_unavailable = true;
  }

  finish({});
}

Co::Task<void>
RunXCThermDownload(CurlGlobal &curl, std::shared_ptr<XCThermDownloadJob> job)
{
  return RunXCThermDownload(curl, XCThermAPI::Instance(), std::move(job));
}
