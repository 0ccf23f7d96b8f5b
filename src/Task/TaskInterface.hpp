#pragma once

#include "Task/Factory/TaskValidationErrors.hpp"

class GeoPoint;
class GlidePolar;
class TaskWaypoint;
struct AircraftState;
struct GlideResult;

/** Called once for every point of a task, in order. */
class TaskPointConstVisitor {
public:
  virtual void Visit(const TaskWaypoint &point) = 0;

protected:
  ~TaskPointConstVisitor() = default;
};

/**
 * What every task (ordered, goto, abort) offers the task manager.  Distances in
 * metres, times in seconds of the day (-1 when the event has not happened).
 */
class TaskInterface {
public:
  virtual ~TaskInterface() = default;

  [[gnu::pure]] virtual unsigned TaskSize() const noexcept = 0;

  virtual void SetActiveTaskPoint(unsigned index) noexcept = 0;

  /** The active point; null when there is none. */
  [[gnu::pure]] virtual TaskWaypoint *GetActiveTaskPoint() const noexcept = 0;

  /** Does the active index plus @p offset name an existing point? */
  [[gnu::pure]] virtual bool IsValidTaskPoint(int offset = 0) const noexcept = 0;

  /** Per fix; returns whether anything changed. */
  virtual bool Update(const AircraftState &state, const AircraftState &state_last,
                      const GlidePolar &glide_polar) = 0;

  /** Idle-time work; returns whether anything changed. */
  virtual bool UpdateIdle(const AircraftState &state, const GlidePolar &glide_polar) = 0;

  /** Progress, statistics and filters back to the beginning; points stay. */
  virtual void Reset() = 0;

  /** With @p soft any progress counts as started. */
  [[gnu::pure]] virtual bool TaskStarted(bool soft = false) const noexcept = 0;

  [[gnu::pure]] virtual TaskValidationErrorSet CheckTask() const noexcept = 0;

  virtual bool UpdateSample(const AircraftState &state, const GlidePolar &glide_polar,
                            bool full_update) = 0;

  /** Detects zone entries and exits; true when a full update is needed. */
  virtual bool CheckTransitions(const AircraftState &state,
                                const AircraftState &state_last) = 0;

  /** Best MacCready for final glide into @p best; false when there is none. */
  virtual bool CalcBestMC(const AircraftState &state, const GlidePolar &glide_polar,
                          double &best) const = 0;

  /** Required glide gradient; 0 when impossible. */
  virtual double CalcRequiredGlide(const AircraftState &state,
                                   const GlidePolar &glide_polar) const = 0;

  virtual bool CalcCruiseEfficiency(const AircraftState &state, const GlidePolar &glide_polar,
                                    double &value) const = 0;

  virtual bool CalcEffectiveMC(const AircraftState &state, const GlidePolar &glide_polar,
                               double &value) const = 0;

  /** Gradient from the aircraft to the end of the task. */
  virtual double CalcGradient(const AircraftState &state) const = 0;

  virtual double ScanTotalStartTime() noexcept = 0;
  virtual double ScanLegStartTime() noexcept = 0;

  virtual double ScanDistanceNominal() noexcept = 0;
  virtual double ScanDistancePlanned() noexcept = 0;
  virtual double ScanDistanceRemaining(const GeoPoint &location) noexcept = 0;
  virtual double ScanDistanceScored(const GeoPoint &location) noexcept = 0;
  virtual double ScanDistanceTravelled(const GeoPoint &location) noexcept = 0;
  virtual void ScanDistanceMaxMin(const GeoPoint &location, bool full, double &dmax,
                                  double &dmin) = 0;
  virtual double ScanDistanceMax() = 0;

  virtual void GlideSolutionRemaining(const AircraftState &state,
                                      const GlidePolar &glide_polar, GlideResult &total,
                                      GlideResult &leg) = 0;
  virtual void GlideSolutionTravelled(const AircraftState &state,
                                      const GlidePolar &glide_polar, GlideResult &total,
                                      GlideResult &leg) = 0;

  /**
   * Also gives the remaining distances that the remaining solutions' times cover
   * along the planned legs (-1 when a solution is not valid).
   */
  virtual void GlideSolutionPlanned(const AircraftState &state, const GlidePolar &glide_polar,
                                    GlideResult &total, GlideResult &leg,
                                    double &total_remaining_effective,
                                    double &leg_remaining_effective,
                                    const GlideResult &solution_remaining_total,
                                    const GlideResult &solution_remaining_leg) = 0;

  [[gnu::pure]] virtual bool IsScored() const noexcept = 0;

  virtual void AcceptTaskPointVisitor(TaskPointConstVisitor &visitor) const = 0;
};
