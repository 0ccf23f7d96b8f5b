#pragma once

#include "AirData.hpp"
#include "TaskGlue.hpp"
#include "TimeStepTracker.hpp"
#include "Convection/CuSonde.hpp"
#include "Airspace/AirspaceWarningStep.hpp"
#include "FLARM/FlarmRangeComputer.hpp"
#include "Monitors/ConditionMonitors.hpp"
#include "Team/TeamCode.hpp"
#include "Statistics/FlightStatisticsFeeder.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

class Airspaces;
class AirspaceWarningManager;
class ProtectedAirspaceWarningManager;
class Waypoints;
class RasterTerrain;
class ProtectedTaskManager;
class ProtectedRoutePlanner;

/**
 * Turns the basic record and the settings into the calculated record:
 * ProcessGPS() once per new fix, ProcessIdle() for the slower work.  Runs
 * on the calculation thread (or the replay's forced run) on its private
 * copies.
 */
class GlideComputer {
public:
  using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

  /* the first three are copied whole by the calculation thread */
  MoreData basic;
  DerivedInfo calculated;
  ComputerSettings settings;

private:
  DerivedInfo saved_calculated;

  GlideComputerAirData air_data;
  TaskGlue task_glue;

  TaskInfo saved_task;

  Waypoints *waypoints;
  NearestTrail nearest_trail;

  TimeStepTracker vario_history_tracker;

  FlightStatisticsFeeder flight_statistics;

  mutable std::mutex cu_sonde_mutex;
  CuSonde cu_sonde;

  SteadyClock steady_clock;
  std::chrono::steady_clock::time_point last_idle;

  std::unique_ptr<AirspaceWarningManager> airspace_warning_manager;
  std::unique_ptr<ProtectedAirspaceWarningManager> airspace_warnings;

  AirspaceWarningStep airspace_step;
  AirspaceEventTracker airspace_events;
  ConditionMonitorSet condition_monitors;
  TeamCodeComputer team_code;
  FlarmRangeComputer flarm_range;

  /** its announcements reach the running program */
  bool pilot_facing = true;

public:
  /**
   * @param waypoints may be null
   * @param task_manager may be null (no task step)
   * @param route_planner may be null (no route and reach)
   */
  GlideComputer(const ComputerSettings &settings, Waypoints *waypoints,
                const RasterTerrain *terrain,
                ProtectedTaskManager *task_manager,
                ProtectedRoutePlanner *route_planner,
                SteadyClock clock = {}) noexcept;

  /** Unregisters its airspace warning manager. */
  ~GlideComputer() noexcept;

  GlideComputer(const GlideComputer &) = delete;
  GlideComputer &operator=(const GlideComputer &) = delete;

  /**
   * Creates the airspace warning manager over @p airspaces with the
   * warning settings and registers it (GetAirspaceWarnings()).  The
   * airspaces must outlive this object; the idle step applies the QNH
   * and the weekday to them.
   */
  void CreateAirspaceWarnings(Airspaces &airspaces);

  /** The airspace warning manager; null before CreateAirspaceWarnings(). */
  ProtectedAirspaceWarningManager *GetAirspaceWarnings() noexcept {
    return airspace_warnings.get();
  }

  /** The FLARM range estimate and its file. */
  FlarmRangeStore &GetFlarmRangeStore() noexcept {
    return flarm_range.GetStore();
  }

  FlarmRangeComputer &GetFlarmRange() noexcept {
    return flarm_range;
  }

  void SetTerrain(const RasterTerrain *terrain) noexcept;

  /**
   * On (the default), the computer of the running program: its status
   * messages, glide-computer events and IGC logger steps go through the
   * program's hooks.  Off for a computer over a recorded flight, which
   * computes the same but tells the pilot and the recording nothing.
   */
  void SetPilotFacing(bool on) noexcept {
    pilot_facing = on;
    condition_monitors.SetAnnounce(on);
  }

  /** The steady clock of the idle rule (tests run on their own). */
  void SetSteadyClock(SteadyClock clock) noexcept;

  const DerivedInfo &Calculated() const noexcept {
    return calculated;
  }

  /** The visited waypoints: other threads read them under its Lock(). */
  const NearestTrail &GetNearestTrail() const noexcept {
    return nearest_trail;
  }

  /** The flight traces: the full trace is read under its Lock(). */
  TraceRecorder &GetTraceRecorder() noexcept {
    return task_glue.GetTraceRecorder();
  }

  const TraceRecorder &GetTraceRecorder() const noexcept {
    return task_glue.GetTraceRecorder();
  }

  TaskGlue &GetTaskGlue() noexcept {
    return task_glue;
  }

  /** The flight statistics; they keep their own lock. */
  const FlightStatistics &GetFlightStatistics() const noexcept {
    return flight_statistics.GetStatistics();
  }

  /** The wind history under its lock. */
  LockedReference<const WindHistory> GetWindHistory() const noexcept {
    return air_data.GetWindHistory();
  }

  /** The temperature sounding under its lock. */
  LockedReference<const CuSonde> GetCuSonde() const noexcept {
    return {cu_sonde_mutex, cu_sonde};
  }

  void ResetFlight(bool full = true) noexcept;

  /** From the task events when a task starts. */
  void OnStartTask() noexcept;

  /** Expires the calculated values against the basic record's clock. */
  void Expire() noexcept;

  /** @return whether the idle work is due */
  bool ProcessGPS(bool force = false) noexcept;

  void ProcessIdle(bool exhaustive = false);

  /** The end of a recorded file: a flight standing still for 5 s has
      landed there. */
  void FinishRecording() noexcept {
    air_data.GetFlightPhaseDetector().Finish(calculated.flight, basic.time);
  }

private:
  void UpdateLocalTime() noexcept;
  void UpdateWorkingBand() noexcept;
  void UpdateVarioHistory() noexcept;
  void UpdateVarioScale() noexcept;
  void OnTakeoff() noexcept;
  void OnLanding() noexcept;

  std::chrono::steady_clock::time_point Now() const noexcept {
    return steady_clock ? steady_clock() : std::chrono::steady_clock::now();
  }

  /* steps that other computers fill */
  void FlarmRange(bool flying) noexcept;
  void ThermalRecords() noexcept;
  void ConvectionForecast() noexcept;
  void TeamCode() noexcept;
  void ConditionMonitors() noexcept;
  void FlightStatisticsSample() noexcept;
  void FlightStatisticsReset(bool full) noexcept;
  void TraceAndContestReset() noexcept {
    task_glue.ResetTraceAndContest();
  }
  void AirspaceWarnings();
  void AirspaceEvents();
};
