#pragma once

#include "Foundation/Math/LowPassFilter.hpp"
#include "TaskGlide/TaskBehaviour.hpp"
#include "TaskGlide/TaskSpeedEstimator.hpp"
#include "TaskGlide/TaskStats.hpp"
#include "Task/TaskInterface.hpp"

#include <cstdint>

class TaskEvents;

/** The kinds of task the task manager holds; keep the values. */
enum class TaskType : uint8_t {
  None = 0,
  Ordered = 1,
  Abort = 2,
  Goto = 3,
};

/**
 * What the ordered, goto and abort tasks share: the active index, the
 * statistics, the per-fix update sequence, the idle-time solvers and the
 * automatic MacCready.
 */
class AbstractTask : public TaskInterface {
  const TaskType type;

protected:
  unsigned active_task_point = 0;
  TaskStats stats;
  TaskStatsComputer stats_computer;
  TaskEvents *task_events = nullptr;
  TaskBehaviour task_behaviour;

private:
  /** The next update is a full one (searches included). */
  bool force_full_update = true;

  LowPassFilter mc_lpf, ce_lpf, em_lpf;
  bool mc_lpf_valid = false;

public:
  /** Glide ratios are limited to ±this; a gradient of 0 gives it. */
  static constexpr double kMaxGlideRatio = 999;

  /** Final-glide hysteresis: altitude below the glide path that still counts, metres. */
  static constexpr double kFinalGlideHysteresis = 120;

  AbstractTask(TaskType type, const TaskBehaviour &behaviour) noexcept;

  TaskType GetType() const noexcept { return type; }

  const TaskStats &GetStats() const noexcept { return stats; }

  unsigned GetActiveTaskPointIndex() const noexcept { return active_task_point; }

  void SetTaskEvents(TaskEvents &events) noexcept { task_events = &events; }
  void ClearTaskEvents() noexcept { task_events = nullptr; }

  const TaskBehaviour &GetTaskBehaviour() const noexcept { return task_behaviour; }
  virtual void SetTaskBehaviour(const TaskBehaviour &behaviour) noexcept;

  /**
   * Sets the polar's MacCready value automatically; returns true when it did.
   * @param fallback_mc the climb average (modes climb average and both)
   */
  bool UpdateAutoMC(GlidePolar &glide_polar, const AircraftState &state, double fallback_mc);

  /** 1 / gradient limited to ±999; 999 for a gradient of 0. */
  [[gnu::const]] static double GradientToGlideRatio(double gradient) noexcept;

  /* TaskInterface */
  bool Update(const AircraftState &state, const AircraftState &state_last,
              const GlidePolar &glide_polar) override;
  bool UpdateIdle(const AircraftState &state, const GlidePolar &glide_polar) override;
  void Reset() override;

  /* defaults of the unordered tasks */
  bool TaskStarted(bool soft = false) const noexcept override;
  TaskValidationErrorSet CheckTask() const noexcept override;
  bool CheckTransitions(const AircraftState &state, const AircraftState &state_last) override;
  bool CalcBestMC(const AircraftState &state, const GlidePolar &glide_polar,
                  double &best) const override;
  double CalcRequiredGlide(const AircraftState &state,
                           const GlidePolar &glide_polar) const override;
  bool CalcCruiseEfficiency(const AircraftState &state, const GlidePolar &glide_polar,
                            double &value) const override;
  bool CalcEffectiveMC(const AircraftState &state, const GlidePolar &glide_polar,
                       double &value) const override;
  double CalcGradient(const AircraftState &state) const override;
  double ScanTotalStartTime() noexcept override { return -1; }
  double ScanLegStartTime() noexcept override { return -1; }
  double ScanDistanceNominal() noexcept override;
  double ScanDistancePlanned() noexcept override { return ScanDistanceNominal(); }
  double ScanDistanceRemaining(const GeoPoint &location) noexcept override;
  double ScanDistanceScored(const GeoPoint &) noexcept override { return 0; }
  double ScanDistanceTravelled(const GeoPoint &) noexcept override { return 0; }
  void ScanDistanceMaxMin(const GeoPoint &location, bool full, double &dmax,
                          double &dmin) override;
  double ScanDistanceMax() override { return ScanDistanceNominal(); }
  void GlideSolutionRemaining(const AircraftState &state, const GlidePolar &glide_polar,
                              GlideResult &total, GlideResult &leg) override;
  void GlideSolutionTravelled(const AircraftState &state, const GlidePolar &glide_polar,
                              GlideResult &total, GlideResult &leg) override;
  void GlideSolutionPlanned(const AircraftState &state, const GlidePolar &glide_polar,
                            GlideResult &total, GlideResult &leg,
                            double &total_remaining_effective,
                            double &leg_remaining_effective,
                            const GlideResult &solution_remaining_total,
                            const GlideResult &solution_remaining_leg) override;
  bool IsScored() const noexcept override { return false; }

protected:
  /** The next update will be a full one. */
  void SetForceFullUpdate() noexcept { force_full_update = true; }

  /**
   * The distance figures of the statistics for @p location; the nominal and
   * maximum searches only with @p full.  The scored distance stays as it is
   * with @p keep_scored (a task finished before).
   */
  void UpdateStatsDistances(const GeoPoint &location, bool full, bool keep_scored);

private:
  void UpdateGlideSolutions(const AircraftState &state, const GlidePolar &glide_polar);
  void UpdateStatsTimes(double time);
  void UpdateStatsSpeeds(double time);
  bool UpdateFlightMode() noexcept;
};
