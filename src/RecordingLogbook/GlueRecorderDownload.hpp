#pragma once

#include "FlightDataBlackboard/BlackboardListener.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/Util/Hook.hpp"
#include "Toolkit/Window/Timer.hpp"

#include <string_view>

class UIBlackboard;
class MultipleDevices;
class DeviceDescriptor;

/**
 * Downloads the newest flight of a recorder slot that the caller
 * borrowed into "igc" under its IGC name, unless that file exists, and
 * updates the log book.  Errors are only logged.  UI thread; the jobs
 * run under their progress dialog.
 *
 * @param recorder_id the logger setting "Recorder1" or "Recorder2":
 * manufacturer code and serial
 * @return whether a flight was stored
 */
bool
AutoDownloadFlight(DeviceDescriptor &device, std::string_view recorder_id);

/** Offers the upload of an automatically downloaded flight.  The upload
    service installs it.  Default: no question. */
inline Hook<void(Path path)> prompt_weglide_upload_after_auto_download{[](Path) {}};

/**
 * Two minutes after each landing, the newest flight of each configured
 * recorder is downloaded.  Replayed and simulated fixes are ignored.
 */
class GlueRecorderDownload final : public NullBlackboardListener {
  UIBlackboard &blackboard;
  MultipleDevices *devices;

  bool last_flying = false;
  UI::Timer timer{[this] { OnTimer(); }};

public:
  static constexpr auto DELAY = std::chrono::seconds(120);

  /** @param devices may be null (nothing is downloaded) */
  GlueRecorderDownload(UIBlackboard &blackboard, MultipleDevices *devices);
  ~GlueRecorderDownload() noexcept;

  GlueRecorderDownload(const GlueRecorderDownload &) = delete;
  GlueRecorderDownload &operator=(const GlueRecorderDownload &) = delete;

  bool IsWaiting() const noexcept {
    return timer.IsPending();
  }

  void OnCalculatedUpdate(const MoreData &basic,
                          const DerivedInfo &calculated) override;

  /** The timer's callback: the download after a landing. */
  void OnTimer();
};
