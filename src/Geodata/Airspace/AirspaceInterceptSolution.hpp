#pragma once

#include "Foundation/Geo/GeoPoint.hpp"

/** Where and when the aircraft can first be inside an airspace. */
struct AirspaceInterceptSolution {
  GeoPoint location;
  /** metres from the aircraft to the location; -1 when none */
  double distance;
  /** metres, the altitude at which the airspace is reached */
  double altitude;
  /** seconds; -1 when none */
  double elapsed_time;

  static constexpr AirspaceInterceptSolution Invalid() noexcept {
    return {GeoPoint::Invalid(), -1, -1, -1};
  }

  constexpr bool IsValid() const noexcept {
    return elapsed_time >= 0;
  }

  /** Is this one a solution, and one that is reached before @p other? */
  constexpr bool IsEarlierThan(const AirspaceInterceptSolution &other) const noexcept {
    return IsValid() && (!other.IsValid() || elapsed_time < other.elapsed_time);
  }
};
