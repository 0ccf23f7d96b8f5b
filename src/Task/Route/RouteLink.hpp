#pragma once

#include "Task/Route/RoutePoint.hpp"

#include <cstddef>
#include <cstdint>

class FlatProjection;

/**
 * The two ends of a link.  Links run from the lower @a first point to
 * the higher @a second point; their identity is the pair of places.
 */
struct RouteLinkBase {
  AFlatGeoPoint first, second;

  RouteLinkBase() noexcept = default;
  constexpr RouteLinkBase(const AFlatGeoPoint &_first,
                          const AFlatGeoPoint &_second) noexcept
    :first(_first), second(_second) {}

  /** Both ends within 2 units on each axis. */
  constexpr bool IsShort() const noexcept {
    const int64_t dx = int64_t(second.x) - first.x;
    const int64_t dy = int64_t(second.y) - first.y;
    return dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2;
  }

  constexpr bool operator==(const RouteLinkBase &o) const noexcept {
    return first.SamePlace(o.first) && second.SamePlace(o.second);
  }

  /**
   * (first.x × 104729 + first.y) × 27644437 + second.x × 104729 +
   * second.y, computed in wrapping unsigned arithmetic: the value only
   * spreads links over buckets, and signed arithmetic would overflow.
   */
  static constexpr uint32_t Hash(const RouteLinkBase &l) noexcept {
    const uint32_t a = uint32_t(l.first.x) * 104729u + uint32_t(l.first.y);
    const uint32_t b = uint32_t(l.second.x) * 104729u + uint32_t(l.second.y);
    return a * 27644437u + b;
  }

  struct Hasher {
    std::size_t operator()(const RouteLinkBase &l) const noexcept {
      return Hash(l);
    }
  };
};

/** A link with its length and its route-polar direction. */
struct RouteLink : RouteLinkBase {
  /** metres */
  double d;
  /** 1/d, 0 for a zero-length link */
  double inv_d;
  /** direction of travel from second to first, 0 … 48 anticlockwise from east */
  unsigned polar_index;

  RouteLink() noexcept = default;

  RouteLink(const AFlatGeoPoint &_first, const AFlatGeoPoint &_second,
            const FlatProjection &projection) noexcept
    :RouteLinkBase(_first, _second) {
    CalcSpeedups(projection);
  }

  /** Recomputes d, inv_d and polar_index after an end changed. */
  void CalcSpeedups(const FlatProjection &projection) noexcept;

  /** The polar index of the flat vector (dx, dy) (east, north). */
  static unsigned PolarIndex(double dx, double dy) noexcept;
};
