#pragma once

#include "Task/ObservationZones/ObservationZonePoint.hpp"

#include <memory>

/** The owner of one observation zone. */
class ObservationZoneClient {
  std::unique_ptr<ObservationZonePoint> oz_point;

public:
  explicit ObservationZoneClient(std::unique_ptr<ObservationZonePoint> &&_oz_point) noexcept
    : oz_point(std::move(_oz_point)) {}

  ObservationZoneClient(const ObservationZoneClient &) = delete;
  ObservationZoneClient &operator=(const ObservationZoneClient &) = delete;

  ObservationZonePoint &GetObservationZone() noexcept { return *oz_point; }
  const ObservationZonePoint &GetObservationZone() const noexcept { return *oz_point; }

  /** Distance deducted when scoring at this point. */
  [[gnu::pure]] virtual double ScoreAdjustment() const noexcept {
    return oz_point->ScoreAdjustment();
  }

  /** A cylinder's radius, -1 for every other shape. */
  double GetCylinderRadiusOrMinusOne() const noexcept {
    return oz_point->GetCylinderRadiusOrMinusOne();
  }

protected:
  ~ObservationZoneClient() = default;
};
