#pragma once

#include "XCThermAPI.hpp"
#include "XCThermGeoJSON.hpp"
#include "Foundation/OS/Event/CoTask.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

class CurlGlobal;

/**
 * One layer download for a span of forecast hours.  Shared between the
 * UI thread (creation, display), the glue and the run on the I/O thread:
 * counters and flags are atomics, the newest run is guarded by the lock.
 */
struct XCThermDownloadJob {
  unsigned model = 0;
  int layer = -1;
  std::string label, parameter;
  unsigned span = 0;
  int start_hour = 12;

  std::atomic_bool cancelled{false}, done{false};
  std::atomic<unsigned> slot{0};
  std::atomic<std::uint64_t> position{0}, total{0}, wire_bytes{0};
  std::atomic<unsigned> present{0}, downloaded{0};
  std::atomic<unsigned> attempt{0}, countdown{0};
  std::atomic_bool some_unavailable{false}, no_parameters{false};

  /** guards the overlay data and the newest run */
  mutable std::mutex lock;
  /** the slice to show when the run ends */
  XCThermGeoJSON::Data overlay_data;
  int overlay_hour = -1;
  bool has_overlay = false;
  std::string newest_run_date, newest_run_hour;

  std::chrono::steady_clock::time_point started, finished;
  std::exception_ptr error;

  /** The slot count: the hour before the start, the start hour and
      the span after it. */
  unsigned GetSlotCount() const noexcept {
    return span + 2;
  }

  /** The UTC hour of day slot @p i (0-based) asks for. */
  unsigned GetSlotHour(unsigned i) const noexcept;

  /**
   * Parses @p text (weak bands dropped) into the overlay data while it
   * is empty; the slice of the start hour replaces that of the hour
   * before it, so the page shows the present hour.  @return whether
   * the data was taken
   */
  bool OfferOverlayData(std::string_view text, unsigned hour);
};

namespace XCTherm {

/** A new job, or null when @p layer is outside the model's table or the
    span is 0. */
std::shared_ptr<XCThermDownloadJob>
MakeDownloadJob(const XCThermSettings &settings, int layer, int start_hour);

struct RunOptions {
  /** one second of the retry countdown (tests shorten it) */
  std::chrono::steady_clock::duration second = std::chrono::seconds{1};
  /** where the progress goes; null: the background download bar */
  ProgressListener *progress = nullptr;
  bool update_text = true;
};

static constexpr unsigned MAX_ATTEMPTS = 5;
static constexpr unsigned RETRY_SECONDS = 5;

} // namespace XCTherm

/** The run coroutine: fetches the job's slots into the caches of
    @p api.  Every exit sets done. */
Co::Task<void>
RunXCThermDownload(CurlGlobal &curl, XCThermAPI &api,
                   std::shared_ptr<XCThermDownloadJob> job,
                   XCTherm::RunOptions options = {});

Co::Task<void>
RunXCThermDownload(CurlGlobal &curl, std::shared_ptr<XCThermDownloadJob> job);
