#pragma once

#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/OS/Thread/WorkerThread.hpp"

#include <atomic>
#include <mutex>

class DeviceBlackboard;
class GlideComputer;

/**
 * Runs the glide computer once per new fix (at most about twice a
 * second), copies its results into the device blackboard and runs the
 * idle work about every 500 ms.
 */
class CalculationThread final : public WorkerThread {
  DeviceBlackboard &device_blackboard;
  GlideComputer &glide_computer;

  /** guards #settings and #force */
  std::mutex settings_mutex;
  ComputerSettings settings;
  bool force = false;
  /** the glide computer starts a new flight at the next tick */
  bool reset_flight = false;

  /** the last basic record copied came from a replay */
  std::atomic<bool> replay{false};

public:
  CalculationThread(DeviceBlackboard &blackboard,
                    GlideComputer &glide_computer) noexcept;

  void SetComputerSettings(const ComputerSettings &new_settings) noexcept;

  /** A new polar, MacCready, bugs or ballast: the next tick recomputes
      even without a new fix. */
  void SetPolarSettings(const PolarSettings &polar) noexcept;

  /** One run at the next tick even without a new fix, woken now. */
  void ForceCalculation() noexcept;

  /**
   * The glide computer forgets the flight (flying state, take-off, task
   * progress, statistics) before it takes the next fix, as at start-up:
   * for a new replay, whose data must not continue the last one.
   */
  void ResetFlight() noexcept;

  /**
   * The replay's fast-forward after each replayed record (right after the
   * merge thread's replay merge), on the calling thread; no notification.
   */
  void ForceRun() noexcept;

  /** The period before the next tick (0 = none). */
  [[gnu::const]] static Duration GetPeriod(bool replay, bool epaper,
                                           bool slow_cpu) noexcept;

protected:
  Duration GetPeriodMin() const noexcept override;
  void Tick() noexcept override;

private:
  /** Copies the basic record into the glide computer; returns whether a
      new fix arrived, and @p forced whether a polar change asked for a run. */
  bool CopyIn(bool &forced) noexcept;
  /** Runs a requested ResetFlight(); before CopyIn(). */
  void MaybeResetFlight() noexcept;
  void CopyBack() noexcept;
};
