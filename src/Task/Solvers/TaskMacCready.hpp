#pragma once

#include "TaskGlide/AircraftState.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "TaskGlide/GlideResult.hpp"
#include "TaskGlide/GlideSettings.hpp"

#include <array>
#include <iterator>
#include <memory>

class TaskPoint;
class OrderedTaskPoint;

/**
 * The glide solution over a sequence of task points, leg by leg.  Holds at most
 * 32 points; a longer sequence is not solved (validity 3).
 */
class TaskMacCready {
public:
  static constexpr unsigned kMaxPoints = 32;

protected:
  std::array<TaskPoint *, kMaxPoints> points{};
  unsigned count = 0;
  /** More points than the arrays hold were given: nothing is solved. */
  bool too_many = false;
  std::array<GlideResult, kMaxPoints> leg_solutions;
  unsigned active_index;
  const GlideSettings settings;
  GlidePolar polar;

  static TaskPoint *ToPointer(TaskPoint *p) noexcept { return p; }
  template<typename T>
  static TaskPoint *ToPointer(const std::unique_ptr<T> &p) noexcept { return p.get(); }

  template<typename It>
  TaskMacCready(It begin, It end, unsigned _active_index, const GlideSettings &_settings,
                const GlidePolar &_polar)
    : active_index(_active_index), settings(_settings), polar(_polar) {
    for (It i = begin; i != end; ++i) {
      if (count == kMaxPoints) {
        too_many = true;
        count = 0;
        break;
      }
      points[count++] = ToPointer(*i);
    }
  }

  TaskMacCready(TaskPoint *point, const GlideSettings &_settings,
                const GlidePolar &_polar) noexcept
    : count(1), active_index(0), settings(_settings), polar(_polar) {
    points[0] = point;
  }

public:
  TaskMacCready(const TaskMacCready &) = delete;
  TaskMacCready &operator=(const TaskMacCready &) = delete;
  virtual ~TaskMacCready() = default;

  /** Can anything be solved (at least one point, not too many)? */
  bool IsSolvable() const noexcept { return count > 0 && !too_many; }

  unsigned GetPointCount() const noexcept { return count; }

  /** The whole sequence; fills the leg solutions. */
  GlideResult GlideSolution(const AircraftState &aircraft);

  /**
   * Gliding every leg at v_opt with the sink rate: the first leg's result with the
   * least altitude difference over all legs.
   */
  GlideResult GlideSink(const AircraftState &aircraft, double sink_rate);

  const GlideResult &GetLegSolution(unsigned i) const noexcept { return leg_solutions[i]; }

  /** The active leg's solution of the last GlideSolution(). */
  const GlideResult &GetActiveSolution() const noexcept {
    return leg_solutions[count > 0 && active_index >= count ? count - 1 : active_index];
  }

  GlidePolar &GetPolar() noexcept { return polar; }
  void SetMacCready(double mc) noexcept { polar.SetMC(mc); }
  void SetCruiseEfficiency(double value) noexcept { polar.SetCruiseEfficiency(value); }

protected:
  /** The lowest arrival altitude allowed at any point. */
  virtual double GetMinHeight(const AircraftState &aircraft) const noexcept = 0;

  virtual GlideResult SolvePoint(const TaskPoint &point, unsigned index,
                                 const AircraftState &state, double min_height) const noexcept = 0;

  /** The state the solution starts from. */
  virtual AircraftState GetAircraftStart(const AircraftState &aircraft) const noexcept = 0;

  /** The first point as an ordered point when it is one of the given kind. */
  const OrderedTaskPoint *GetFirstOrdered(int type) const noexcept;
};

/** All points, each leg planned; from the start's scored state once started. */
class TaskMacCreadyTotal final : public TaskMacCready {
public:
  template<typename It>
  TaskMacCreadyTotal(It begin, It end, unsigned active_index, const GlideSettings &settings,
                     const GlidePolar &polar)
    : TaskMacCready(begin, end, active_index, settings, polar) {}

protected:
  double GetMinHeight(const AircraftState &) const noexcept override { return 0; }
  GlideResult SolvePoint(const TaskPoint &point, unsigned index, const AircraftState &state,
                         double min_height) const noexcept override;
  AircraftState GetAircraftStart(const AircraftState &aircraft) const noexcept override;
};

/** From the aircraft through the points still to fly. */
class TaskMacCreadyRemaining final : public TaskMacCready {
  /** When clear, a start not yet entered begins the solution at the start itself. */
  bool from_aircraft;

public:
  template<typename It>
  TaskMacCreadyRemaining(It begin, It end, const GlideSettings &settings,
                         const GlidePolar &polar, bool _from_aircraft = true)
    : TaskMacCready(begin, end, 0, settings, polar), from_aircraft(_from_aircraft) {}

  TaskMacCreadyRemaining(TaskPoint *point, const GlideSettings &settings,
                         const GlidePolar &polar) noexcept
    : TaskMacCready(point, settings, polar), from_aircraft(true) {}

  TaskPoint *GetPoint(unsigned i) const noexcept { return points[i]; }

  /**
   * Asks every area point to put its target at @p range; when none accepts and
   * @p force is clear, asks again with force up to the first that accepts.  Then
   * recomputes every point's remaining leg from @p location.  Returns whether a
   * target moved.
   */
  bool SetRange(double range, bool force, const GeoPoint &location) noexcept;

  /** Recomputes every point's remaining leg from @p location. */
  void ScanRemaining(const GeoPoint &location) noexcept;

  /** Does some point have a target that may move? */
  bool HasMovableTargets() const noexcept;

protected:
  double GetMinHeight(const AircraftState &) const noexcept override { return 0; }
  GlideResult SolvePoint(const TaskPoint &point, unsigned index, const AircraftState &state,
                         double min_height) const noexcept override;
  AircraftState GetAircraftStart(const AircraftState &aircraft) const noexcept override;

private:
  bool StartsAtStart() const noexcept;
};

/** From the start to the aircraft along the legs flown, never below the present altitude. */
class TaskMacCreadyTravelled final : public TaskMacCready {
public:
  template<typename It>
  TaskMacCreadyTravelled(It begin, It end, unsigned active_index,
                         const GlideSettings &settings, const GlidePolar &polar)
    : TaskMacCready(begin, end, active_index, settings, polar) {}

  /** The time the first point (the start) was entered; -1 when it was not. */
  double GetStartTime() const noexcept;

protected:
  double GetMinHeight(const AircraftState &aircraft) const noexcept override {
    return aircraft.altitude;
  }
  GlideResult SolvePoint(const TaskPoint &point, unsigned index, const AircraftState &state,
                         double min_height) const noexcept override;
  AircraftState GetAircraftStart(const AircraftState &aircraft) const noexcept override;
};
