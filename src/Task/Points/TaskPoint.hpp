#pragma once

#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/Geo/GeoVector.hpp"

#include <cstdint>

/** Kind of task point; stored and compared, keep the values. */
enum class TaskPointType : uint8_t {
  Unordered = 0,
  Start = 1,
  /** fixed turn point */
  Ast = 2,
  /** area turn point with a movable target */
  Aat = 3,
  Finish = 4,
};

/** A station of a task: where the pilot should fly and how high to arrive. */
class TaskPoint {
  TaskPointType type;
  GeoPoint location;

protected:
  TaskPoint(TaskPointType _type, const GeoPoint &_location) noexcept
    : type(_type), location(_location) {}

  TaskPoint(const TaskPoint &) = default;
  TaskPoint &operator=(const TaskPoint &) = default;

public:
  virtual ~TaskPoint() = default;

  TaskPointType GetType() const noexcept { return type; }

  /** A fixed turn point or an area point. */
  bool IsIntermediatePoint() const noexcept {
    return type == TaskPointType::Ast || type == TaskPointType::Aat;
  }

  bool HasTarget() const noexcept { return type == TaskPointType::Aat; }

  /** The waypoint's location. */
  const GeoPoint &GetLocation() const noexcept { return location; }

  /** The location the remaining distance is measured to. */
  [[gnu::pure]] virtual const GeoPoint &GetLocationRemaining() const noexcept = 0;

  /** Where to steer. */
  [[gnu::pure]] virtual const GeoPoint &GetNavigationLocation() const noexcept {
    return GetLocationRemaining();
  }

  /** From the location to the point; distance -1 when there is none. */
  [[gnu::pure]] virtual GeoVector GetVectorRemaining(const GeoPoint &reference) const noexcept = 0;

  /** The leg after this point; distance -1 when there is none. */
  [[gnu::pure]] virtual GeoVector GetNextLegVector() const noexcept = 0;

  /** Altitude the glider must arrive with, metres: waypoint elevation plus safety height. */
  [[gnu::pure]] virtual double GetElevation() const noexcept = 0;
};
