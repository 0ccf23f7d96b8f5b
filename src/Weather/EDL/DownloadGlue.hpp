#pragma once

#include "Cache.hpp"
#include "Toolkit/Window/Notify.hpp"
#include "Foundation/OS/Event/CoTask.hpp"

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class CurlGlobal;
class ProgressListener;
namespace Co { class InjectTask; }

namespace EDL {

struct DownloadResult {
  /** 0 overlay file, 1 day precache */
  std::uint8_t kind = 0;
  std::uint8_t failed = 0;
  std::exception_ptr error;
  std::optional<std::string> path;
  unsigned count = 0;
  /** only tells the listeners to refresh */
  bool ignore = false;
};

class DownloadListener {
public:
  virtual ~DownloadListener() noexcept = default;
  virtual void OnDownloadComplete(const DownloadResult &result) = 0;
};

/**
 * Downloads one EDL file or a whole UTC day on the I/O loop, one run at
 * a time, and reports each run to its listeners on the UI thread.  An
 * overlay request while a run is busy is remembered (the last one wins)
 * and started when the run has been reported.
 */
class DownloadGlue {
public:
  enum Mode : int { IDLE = 0, OVERLAY = 1, PRECACHE = 2 };

private:
  CurlGlobal &curl;
  const std::string endpoint;
  std::unique_ptr<Co::InjectTask> task;
  UI::Notify complete_notify;

  /* UI thread */
  int mode = IDLE;
  BrokenDateTime pending_time = BrokenDateTime::Invalid();
  unsigned pending_level = 0;
  bool queued = false;
  bool shutting_down = false;
  bool progress_shown = false;
  /* the overlay file being downloaded */
  BrokenDateTime running_time = BrokenDateTime::Invalid();
  unsigned running_level = 0;

  /* written by the I/O thread's completion, read after complete_notify */
  std::mutex result_mutex;
  std::exception_ptr error;
  std::optional<AllocatedPath> result_path;
  unsigned result_count = 0;

  /* re-entered by listeners that add or remove listeners */
  std::recursive_mutex listener_mutex;
  std::vector<DownloadListener *> listeners, notifying;

public:
  /** @param endpoint the service address; empty: GetEndpoint() */
  explicit DownloadGlue(CurlGlobal &curl, std::string endpoint = {});
  ~DownloadGlue() noexcept;

  DownloadGlue(const DownloadGlue &) = delete;
  DownloadGlue &operator=(const DownloadGlue &) = delete;

  /** UI thread: starts or queues the download of one file; true when
      it started a run. */
  bool RequestOverlay(BrokenDateTime time, unsigned level);

  /** UI thread: downloads the 120 files of the day's UTC date, unless
      shutting down or busy. */
  void PrecacheDay(BrokenDateTime day);

  void AddListener(DownloadListener &listener);
  void RemoveListener(DownloadListener &listener) noexcept;

  /** Calls every listener with @p result (UI thread). */
  void NotifyListeners(const DownloadResult &result);

  /** Cancels the run and forgets everything; nothing is reported any
      more. */
  void Shutdown() noexcept;

  bool IsBusy() const noexcept;

  bool IsQueued() const noexcept {
    return queued;
  }

  int GetMode() const noexcept {
    return mode;
  }

  /** The completion pass (public for the tests, which may run it
      without an event queue). */
  void OnComplete();

private:
  void ClearResults() noexcept;
  void StartOverlay(const BrokenDateTime &time, unsigned level);
  void ShowProgress(const char *text) noexcept;
  void HideProgress() noexcept;
  void ShowOverlayProgress(const BrokenDateTime &time,
                           unsigned level) noexcept;
  void OnTaskDone(std::exception_ptr error) noexcept;

  Co::Task<AllocatedPath> DownloadOne(Request request,
                                      ProgressListener &progress);
  Co::Task<void> RunOverlay(Request request);
  Co::Task<void> RunPrecache(BrokenDate date);
};

} // namespace EDL
