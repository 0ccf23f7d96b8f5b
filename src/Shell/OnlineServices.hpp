#pragma once

#include <atomic>
#include <memory>

/**
 * An online service that the shutdown stops: its task on the I/O
 * thread is cancelled, its notifications cleared, its progress
 * operations ended.  The stop runs once; later calls do nothing, so the
 * owner's destructor may stop it again.
 */
class OnlineService {
  std::atomic_bool stopped{false};

public:
  virtual ~OnlineService() noexcept = default;

  /** UI thread. */
  void Stop() noexcept {
    if (!stopped.exchange(true))
      OnStop();
  }

  bool IsStopped() const noexcept {
    return stopped;
  }

protected:
  virtual void OnStop() noexcept = 0;
};

/**
 * The online services of one pass of the restart loop, each optional,
 * in the order in which they stop.
 */
struct OnlineServiceGlue {
  std::unique_ptr<OnlineService> tracking;
  /** the thermal information map */
  std::unique_ptr<OnlineService> tim;
  std::unique_ptr<OnlineService> notam;
  std::unique_ptr<OnlineService> edl;
  std::unique_ptr<OnlineService> xctherm;
  std::unique_ptr<OnlineService> radar;
  std::unique_ptr<OnlineService> satellite;
  std::unique_ptr<OnlineService> rasp;
};

/**
 * Stops the online services before anything else is taken down: the
 * download manager's transfers first, then the glue's members (the
 * NOTAM glue after the downloaders), the SkySight client last.  Every
 * argument may be null; absent members are skipped.
 *
 * @param download_manager its stop cancels the running download and
 * empties the queue
 */
void
StopOnlineServices(OnlineService *download_manager, OnlineServiceGlue *glue,
                   OnlineService *skysight_client) noexcept;

/**
 * The text of the EDL overlay's state: 0 "Disabled", 1 "Idle",
 * 2 "Loading", 3 "Ready", 4 "Error"; the three working states are
 * translated in the context "Status".  Other values give "Error".
 */
const char *
GetEdlStatusText(unsigned state) noexcept;
