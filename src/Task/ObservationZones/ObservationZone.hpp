#pragma once

#include "Foundation/Geo/GeoPoint.hpp"

#include <cstdint>
#include <vector>

/** The points that outline a zone; users treat them as a set. */
using OZBoundary = std::vector<GeoPoint>;

/** What every observation zone is: a shape and whether a start may leave through its top. */
class ObservationZone {
public:
  /** Stored in task files and compared by the task rules: keep the values. */
  enum class Shape : uint8_t {
    Line = 0,
    Cylinder = 1,
    MatCylinder = 2,
    Sector = 3,
    FaiSector = 4,
    DaecKeyhole = 5,
    BgaFixedCourse = 6,
    BgaEnhancedOption = 7,
    BgaStart = 8,
    AnnularSector = 9,
    SymmetricQuadrant = 10,
    CustomKeyhole = 11,
  };

protected:
  Shape shape;
  bool can_start_through_top;

  constexpr ObservationZone(Shape _shape, bool _can_start_through_top) noexcept
    : shape(_shape), can_start_through_top(_can_start_through_top) {}

  ObservationZone(const ObservationZone &) = default;
  ObservationZone &operator=(const ObservationZone &) = default;
  ~ObservationZone() = default;

public:
  Shape GetShape() const noexcept { return shape; }

  /** A start may count when the aircraft climbs out through the top of the zone. */
  bool CanStartThroughTop() const noexcept { return can_start_through_top; }
};
