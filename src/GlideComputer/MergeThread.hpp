#pragma once

#include "BasicComputer.hpp"
#include "FLARM/FlarmTrafficEstimator.hpp"
#include "GlideComputerHooks.hpp"
#include "Device/Descriptor/FixListener.hpp"
#include "FlightData/MoreData.hpp"
#include "Foundation/OS/Thread/WorkerThread.hpp"

#include <mutex>
#include <optional>
#include <vector>

class DeviceBlackboard;
class MultipleDevices;

/**
 * Merges the device records into the basic record at up to 20 Hz and
 * completes it with the air data of one sample.  While it runs, it takes
 * the fixes the device slots complete, so that every fix reaches the
 * logger, also when they come faster than it merges.
 */
class MergeThread final : public WorkerThread, CompletedFixListener {
  DeviceBlackboard &device_blackboard;
  MultipleDevices *devices;
  TrailVarioSink *trail;

  WorkerThread *calculation_thread = nullptr;

  /** the last record that carried a new fix */
  MoreData last_fix;
  /** the record of the previous tick */
  MoreData last_any;

  BasicComputer computer;

  /** the merge thread's own climb histories of the traffic */
  FlarmTrafficEstimator flarm_traffic;

public:
  /**
   * @param devices may be null
   * @param trail takes the trail vario samples; may be null
   */
  MergeThread(DeviceBlackboard &blackboard, MultipleDevices *devices,
              TrailVarioSink *trail,
              BasicComputer::SteadyClock clock = {}) noexcept;

  /** The thread that each new fix wakes; null for none. */
  void SetCalculationThread(WorkerThread *thread) noexcept {
    calculation_thread = thread;
  }

  /** The steady clock of the vario filter. */
  void SetSteadyClock(BasicComputer::SteadyClock clock) noexcept {
    computer.SetClock(std::move(clock));
  }

  /** Start-up only: one merge without the lock, snapshots or notifications. */
  void MergeWithoutLock() noexcept;

  /** The merge of a replay that feeds records faster than real time. */
  void ReplayMerge() noexcept;

protected:
  /** Takes the devices' completed fixes while it runs. */
  void Run() noexcept override;

  void Tick() noexcept override;

private:
  /**
   * Keeps a fix that slot @p slot completed for the logger, until the
   * next merge; beyond #MAX_COMPLETED_FIXES the oldest goes.  A receive
   * thread, under the device blackboard's lock.
   */
  void OnFixCompleted(unsigned slot, const NMEAInfo &fix) noexcept override;

private:
  /** the fix time the logger was given last (replay and simulator) */
  double last_logged_time = -1;

public:
  /** A fix a device slot completed. */
  struct CompletedFix {
    unsigned slot;
    NMEAInfo fix;
  };

  /** completed fixes kept until the next merge at most */
  static constexpr std::size_t MAX_COMPLETED_FIXES = 256;

private:
  /** the fixes completed since the last merge: a fast feed completes
      several between two merges */
  std::mutex completed_mutex;
  std::vector<CompletedFix> completed_fixes;

  struct Outcome {
    /** for the IGC logger, in their order */
    std::vector<MoreData> logger_fixes;
    std::optional<std::pair<unsigned, double>> trail_sample;
    AudioVarioInput audio;
    bool data_notify = false;
    bool trigger_calculation = false;
    bool vario_bar = false;
  };

  /** Merge, fill and traffic; the caller holds the lock (or needs none). */
  void Process() noexcept;

  void ComputeSpeedToFly(double &stf_difference, bool &stf_available) noexcept;

  std::optional<std::pair<unsigned, double>> TrailSample() const noexcept;

  void Decide(Outcome &outcome) const noexcept;

  void UpdateSnapshots() noexcept;

  void FeedTrail(const Outcome &outcome) noexcept;

  /** Collects what the logger gets of this merge (the caller holds the
      lock). */
  void CollectLoggerFixes(Outcome &outcome) noexcept;

  /** Hands the collected fixes to the logger (without the lock). */
  void FeedLogger(const Outcome &outcome) noexcept;
};
