#pragma once

#include "Foundation/Geo/FlatPoint.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "TaskGlide/SpeedVector.hpp"

#include <array>

struct ThermalLocatorInfo;

/**
 * The centre of the thermal while circling: the lift of the last minute,
 * drifted with the wind and weighted by an age decay.
 */
class ThermalLocator {
public:
  static constexpr unsigned MAX_POINTS = 60;

  struct Point {
    GeoPoint location;
    double time;
    /** lift, m/s */
    double w;
    FlatPoint position;
    double weight_lift, weight_decay;
  };

private:
  std::array<Point, MAX_POINTS> points;
  unsigned head = 0, count = 0;

public:
  void Reset() noexcept {
    head = count = 0;
  }

  unsigned GetCount() const noexcept {
    return count;
  }

  void Process(bool circling, double time, const GeoPoint &location,
               double netto, SpeedVector wind,
               ThermalLocatorInfo &output) noexcept;
};
