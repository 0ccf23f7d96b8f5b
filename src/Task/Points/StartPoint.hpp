#pragma once

#include "TaskGlide/TaskBehaviour.hpp"
#include "Task/Points/OrderedTaskPoint.hpp"

/** The first point of an ordered task: scored when the aircraft leaves its zone. */
class StartPoint final : public OrderedTaskPoint {
  /** m/s */
  double margin_start_speed;
  /** metres; copied but never applied to the height rule */
  unsigned margin_start_height;
  StartConstraints constraints;
  /** Invalid until the ordered task chooses one. */
  GeoPoint best_start = GeoPoint::Invalid();

public:
  StartPoint(std::unique_ptr<ObservationZonePoint> &&oz, WaypointPtr waypoint,
             const TaskBehaviour &behaviour, const OrderedTaskSettings &settings) noexcept;

  const StartConstraints &GetConstraints() const noexcept { return constraints; }
  double GetSpeedMargin() const noexcept { return margin_start_speed; }
  unsigned GetHeightMargin() const noexcept { return margin_start_height; }

  void SetTaskBehaviour(const TaskBehaviour &behaviour) noexcept override;
  void SetOrderedTaskSettings(const OrderedTaskSettings &settings) noexcept override;

  /** Zone and height rule (without margin). */
  bool IsInSector(const AircraftState &state) const noexcept override;

  /** The start window, the speed and height rules, then the plain exit test. */
  bool CheckExitTransition(const AircraftState &now,
                           const AircraftState &last) const noexcept override;

  bool IsScoredOnExit() const noexcept override { return true; }

  void Reset() noexcept override;

  /** No height limit, or the altitude within it plus @p margin. */
  [[gnu::pure]] bool CheckHeight(const AircraftState &state, double margin) const noexcept;

  /** No speed limit, or the ground speed within it plus @p margin. */
  [[gnu::pure]] bool CheckSpeed(const AircraftState &state, double margin) const noexcept;

  /**
   * Chooses the boundary point with the shortest path aircraft → point → @p next
   * (the first wins ties) as the best start location and as the minimum search
   * point.
   */
  void FindBestStart(const AircraftState &state, const GeoPoint &next) noexcept;

  const GeoPoint &GetBestStart() const noexcept { return best_start; }

  /** The best start location while active and known, else the minimum search point. */
  const GeoPoint &GetLocationRemaining() const noexcept override;
};

/** Seconds of the day (0..86399) of a fix time, whole seconds. */
[[gnu::const]] unsigned TimeOfDay(double time) noexcept;

/** On the 24 h circle: (b - a) modulo 86400 lies between 1 and 43200. */
[[gnu::const]] bool IsTimeOfDayBefore(unsigned a, unsigned b) noexcept;
