#pragma once

#include "Storage/Download/DownloadManager.hpp"
#include "Toolkit/Window/Notify.hpp"
#include "Toolkit/Window/Timer.hpp"

#include <atomic>
#include <cstdint>
#include <string>

/**
 * Keeps the RASP data file current from the file repository through the
 * download manager, and shows its progress.  The listener runs on the
 * download manager's thread and only sets the atomics and notifies; the
 * rest runs on the UI thread.
 */
class RaspDownloadGlue {
  class Listener final : public Net::DownloadListener {
    RaspDownloadGlue &glue;

  public:
    explicit Listener(RaspDownloadGlue &_glue) noexcept :glue(_glue) {}
    void OnDownloadAdded(const char *path, int64_t size,
                         int64_t position) noexcept override;
    void OnDownloadComplete(const char *path) noexcept override;
    void OnDownloadError(const char *path,
                         std::exception_ptr error) noexcept override;
  };

  UI::Notify download_notify;
  UI::PeriodicTimer progress_timer;
  Listener listener;
  bool listener_registered = false;
  bool progress_shown = false;

  std::atomic_bool download_seen{false};
  /** 0 none, 1 an index arrived, 2 the RASP file arrived, 3 it failed */
  std::atomic<std::uint8_t> result{0};

public:
  enum Result : std::uint8_t {
    NONE = 0, INDEX = 1, FILE_DONE = 2, FILE_FAILED = 3,
  };

  RaspDownloadGlue() noexcept;
  ~RaspDownloadGlue() noexcept;

  RaspDownloadGlue(const RaspDownloadGlue &) = delete;
  RaspDownloadGlue &operator=(const RaspDownloadGlue &) = delete;

  /** Registers with the download manager. */
  void Register() noexcept;

  /** The shutdown's stop: unregisters and hides the progress. */
  void Stop() noexcept;

  /** Queues the RASP file when it is missing or out of date. */
  void CheckRaspUpdate() noexcept;

  /** Fresh index, then the RASP file whatever its age. */
  void DownloadRaspNow() noexcept;

  /** The notification pass (public for tests without an event queue). */
  void OnNotify() noexcept;

  void PollDownloadProgress() noexcept;

  bool IsProgressShown() const noexcept {
    return progress_shown;
  }

  Listener &GetListener() noexcept {
    return listener;
  }

private:
  void StartProgress() noexcept;
  void StopProgress() noexcept;
};

/** The process's glue while the online services run; null otherwise. */
RaspDownloadGlue *
GetRaspDownloadGlue() noexcept;

void
SetRaspDownloadGlue(RaspDownloadGlue *glue) noexcept;

/** The configured RASP data file ("RaspFile", else the default file). */
std::string
GetRaspFileBaseName();

/** An index, or the configured RASP data file. */
[[gnu::pure]] bool
IsRaspRelatedDownload(const char *path) noexcept;
