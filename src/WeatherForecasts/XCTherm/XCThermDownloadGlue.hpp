#pragma once

#include "XCThermDownload.hpp"
#include "Toolkit/Window/CoInjectRun.hpp"

#include <functional>
#include <memory>

class CurlGlobal;

/**
 * Owns the one XC Therm download run (or background index fetch) at a
 * time.  The run goes on the I/O loop; its end comes back through a UI
 * notification, and OnComplete() hands the job to its caller on the UI
 * thread.
 */
class XCThermDownloadGlue {
public:
  using JobCallback = std::function<void(std::shared_ptr<XCThermDownloadJob>)>;
  using IndexCallback = std::function<void()>;

private:
  CurlGlobal &curl;
  XCThermAPI &api;
  XCTherm::RunOptions options;

  UI::CoInjectRun run;
  bool closed = false;

  std::shared_ptr<XCThermDownloadJob> job;
  JobCallback on_complete;
  IndexCallback index_callback;
  bool index_mode = false;

public:
  XCThermDownloadGlue(CurlGlobal &_curl, XCThermAPI &_api,
                      XCTherm::RunOptions _options = {});
  explicit XCThermDownloadGlue(CurlGlobal &_curl);
  ~XCThermDownloadGlue() noexcept;

  XCThermDownloadGlue(const XCThermDownloadGlue &) = delete;
  XCThermDownloadGlue &operator=(const XCThermDownloadGlue &) = delete;

  /** The instance of the running online services, or null. */
  static XCThermDownloadGlue *Get() noexcept;
  static void Set(XCThermDownloadGlue *glue) noexcept;

  CurlGlobal &GetCurl() noexcept {
    return curl;
  }

  XCThermAPI &GetAPI() noexcept {
    return api;
  }

  /** False (and nothing happens) when closed, busy or without a job. */
  bool Start(std::shared_ptr<XCThermDownloadJob> job, JobCallback callback);

  void FetchIndex(IndexCallback callback);

  void Cancel() noexcept;

  /** Cancels and drops both callbacks (the dialog closes). */
  void Stop() noexcept;

  /** The shutdown: nothing runs or completes after it. */
  void Close() noexcept;

  /** From Start() or FetchIndex() until the completion pass has handed
      the run on: a start in between would take over the job that pass
      is for. */
  bool IsBusy() const noexcept {
    return run.IsRunning();
  }

  /** Whether the run is still on the I/O loop. */
  bool IsPending() const noexcept {
    return run.IsPending();
  }

  const std::shared_ptr<XCThermDownloadJob> &GetJob() const noexcept {
    return job;
  }

  /** The completion pass on the UI thread (public for the tests, which
      run it without an event queue). */
  void OnComplete();
};

namespace XCTherm {

/** The current UTC hour of day; 12 when the clock is not set. */
int
CurrentUtcHour() noexcept;

/**
 * Logs in (on the calling thread) and starts a download of @p layer
 * for the settings' span from the current UTC hour; null when it cannot
 * start.
 */
std::shared_ptr<XCThermDownloadJob>
StartLayerDownload(const XCThermSettings &settings, int layer,
                   XCThermDownloadGlue::JobCallback callback,
                   int start_hour = CurrentUtcHour());

} // namespace XCTherm
