#pragma once

#include "BasicComputer.hpp"
#include "FLARM/FlarmTrafficEstimator.hpp"
#include "Hooks.hpp"
#include "FlightData/MoreData.hpp"
#include "Foundation/OS/Thread/WorkerThread.hpp"

#include <optional>

class DeviceBlackboard;
class MultipleDevices;

/**
 * Merges the device records into the basic record at up to 20 Hz and
 * completes it with the air data of one sample.
 */
class MergeThread final : public WorkerThread {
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
  void Tick() noexcept override;

private:
  struct Outcome {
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
};
