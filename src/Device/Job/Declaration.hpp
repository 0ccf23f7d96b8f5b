#pragma once

#include "GeodataTypes/Waypoint.hpp"
#include "Foundation/Geo/Angle.hpp"
#include "Foundation/Util/StaticString.hpp"
#include "TaskGlide/TaskFactoryType.hpp"

#include <cstdint>
#include <vector>

struct LoggerSettings;
struct Plane;

/**
 * An observation zone as a declaration reads it; the task engine fills
 * one per task point.  The shape numbers are the task engine's.
 */
struct DeclarationZone {
  enum class Shape : std::uint8_t {
    Line = 0,
    Cylinder = 1,
    MatCylinder = 2,
    Sector = 3,
    FaiSector = 4,
    Keyhole = 5,
    BgaFixedCourse = 6,
    BgaEnhancedOption = 7,
    BgaStartSector = 8,
    AnnularSector = 9,
    SymmetricQuadrant = 10,
    CustomKeyhole = 11,
  };

  Shape shape = Shape::Cylinder;

  /** metres */
  double radius = 0;

  /** of Sector and AnnularSector */
  Angle start_radial = Angle::Zero(), end_radial = Angle::Zero();

  /** the zone's own sector angle (FaiSector, the keyholes, the BGA
      shapes, SymmetricQuadrant) */
  Angle sector_angle = Angle::Zero();

  /** metres, of the keyhole shapes */
  double inner_radius = 0;
};

/** What a logger is told of the flight: crew, glider and task. */
struct Declaration {
  struct TurnPoint {
    enum class Shape : std::uint8_t {
      Cylinder = 0,
      Sector = 1,
      Line = 2,
      Keyhole = 3,
    };

    Waypoint waypoint;
    Shape shape;

    /** metres */
    unsigned radius;

    Angle sector_angle;

    /** metres; 0 except for keyholes */
    unsigned inner_radius;

    /** an area (AAT) point */
    bool is_area;

    TurnPoint(const Waypoint &waypoint, const DeclarationZone &zone,
              bool is_area) noexcept;
  };

  StaticString<64> pilot_name;
  StaticString<64> copilot_name;
  StaticString<32> aircraft_type;
  StaticString<32> aircraft_registration;
  StaticString<8> competition_id;

  /** in task order, start and finish included */
  std::vector<TurnPoint> turnpoints;

  /** an AAT or MAT task */
  bool timed_task = false;

  /** the task's minimum time as its settings hold it; 0 unless timed */
  std::uint32_t min_time = 0;

  /** Crew and glider; no task. */
  Declaration(const LoggerSettings &logger, const Plane &plane) noexcept;

  /** The task's kind and minimum time. */
  void SetTaskType(TaskFactoryType type, std::uint32_t task_min_time) noexcept;

  unsigned Size() const noexcept {
    return turnpoints.size();
  }

  const Waypoint &GetWaypoint(unsigned i) const noexcept {
    return turnpoints[i].waypoint;
  }

  const GeoPoint &GetLocation(unsigned i) const noexcept {
    return turnpoints[i].waypoint.location;
  }
};
