#pragma once

#include "BaseBlackboard.hpp"
#include "FlightData/ContinuousClock.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "FlightData/SimulatorMode.hpp"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

class WorkerThread;

/**
 * The meeting point of the devices and the glide computer: one sensor
 * record per device slot, the simulator's and the replay's, their merge
 * and the records the merge and calculation threads work on, all under
 * one lock.
 */
class DeviceBlackboard : public BaseBlackboard, public ComputerSettingsBlackboard {
public:
  static constexpr unsigned NUMDEV = 10;

private:
  std::array<NMEAInfo, NUMDEV> per_device_data;
  NMEAInfo real_data;
  NMEAInfo simulator_data;
  NMEAInfo replay_data;

  ContinuousClock real_clock, replay_clock;

  /** the merge thread that ScheduleMerge() wakes; null while none runs */
  std::atomic<WorkerThread *> merge_thread{nullptr};

public:
  /** guards everything above; nothing else is taken while it is held */
  mutable std::mutex mutex;

  /** A locked reference to one record; the lock goes with the guard. */
  template<typename T>
  class Locked {
    std::unique_lock<std::mutex> lock;
    T &record;

  public:
    Locked(std::mutex &m, T &_record) noexcept
      :lock(m), record(_record) {}

    T &operator*() const noexcept {
      return record;
    }

    T *operator->() const noexcept {
      return &record;
    }
  };

  DeviceBlackboard() noexcept;

  DeviceBlackboard(const DeviceBlackboard &) = delete;
  DeviceBlackboard &operator=(const DeviceBlackboard &) = delete;

  /**
   * The merge thread to wake; null detaches it.  The thread may be
   * destroyed only after it was detached and every thread that schedules
   * merges (the devices, the replay) has stopped.
   */
  void SetMergeThread(WorkerThread *thread) noexcept {
    merge_thread.store(thread);
  }

  /** Wakes the merge thread, if there is one.  Any thread, with or
      without the lock. */
  void ScheduleMerge() noexcept;

  /** Slot @p n (0..9) under the lock. */
  Locked<NMEAInfo> LockSlot(unsigned n);

  /** The replay's record under the lock (the replay writes it, then
      calls ScheduleMerge()). */
  Locked<NMEAInfo> LockReplayData() noexcept {
    return {mutex, replay_data};
  }

  /* the records themselves: the caller holds the lock */

  const NMEAInfo &RealState(unsigned n) const;
  NMEAInfo &SetRealState(unsigned n);

  const NMEAInfo &GetMergedData() const noexcept {
    return real_data;
  }

  const NMEAInfo &GetSimulatorData() const noexcept {
    return simulator_data;
  }

  NMEAInfo &SetReplayState() noexcept {
    return replay_data;
  }

  NMEAInfo &SetSimulatorState() noexcept {
    return simulator_data;
  }

  /** Does slot @p n have a FLARM?  The caller holds the lock. */
  [[gnu::pure]] bool IsFlarm(unsigned n) const;

  /**
   * Merges the slots, then the replay or the simulator, into the basic
   * record.  The caller (the merge thread) holds the lock.
   */
  void Merge() noexcept;
  void Merge(double now) noexcept;

  /** The periodic timer's expiry of silent slots; takes the lock. */
  void ExpireWallClock() noexcept;
  void ExpireWallClock(double now) noexcept;

  /** One simulated second, in simulator mode only; takes the lock. */
  void ProcessSimulation() noexcept;
  void ProcessSimulation(double now) noexcept;

  /** Forgets the replay's record; the devices are shown again. */
  void StopReplay() noexcept;

  /* the simulator's controls; each also advances the simulated time by
     one second */

  void SetSimulatorLocation(const GeoPoint &location) noexcept;
  void SetSimulatorSpeed(double speed) noexcept;
  void SetSimulatorTrack(Angle track) noexcept;
  void SetSimulatorAltitude(double altitude) noexcept;

private:
  /** The simulator's step on @p basic: a fix now, one second later. */
  static void SimulatorTouchFix(NMEAInfo &basic, double now) noexcept;
};

/**
 * The program's device blackboard: created at start-up before the devices
 * are opened and the merge and calculation threads start, destroyed after
 * them.
 */
extern std::unique_ptr<DeviceBlackboard> device_blackboard;
