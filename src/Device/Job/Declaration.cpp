#include "Declaration.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/Plane.hpp"

namespace {

using Zone = DeclarationZone::Shape;
using TPShape = Declaration::TurnPoint::Shape;

constexpr TPShape
ConvertShape(Zone shape) noexcept
{
  switch (shape) {
  case Zone::Line:
    return TPShape::Line;

  case Zone::Cylinder:
  case Zone::MatCylinder:
    return TPShape::Cylinder;

  case Zone::Sector:
  case Zone::FaiSector:
  case Zone::BgaStartSector:
  case Zone::AnnularSector:
  case Zone::SymmetricQuadrant:
    return TPShape::Sector;

  case Zone::Keyhole:
  case Zone::BgaFixedCourse:
  case Zone::BgaEnhancedOption:
  case Zone::CustomKeyhole:
    return TPShape::Keyhole;
  }

  return TPShape::Cylinder;
}

constexpr bool
IsKeyhole(Zone shape) noexcept
{
  return ConvertShape(shape) == TPShape::Keyhole;
}

/** Whole metres, the fraction dropped; nothing below 0. */
constexpr unsigned
WholeMetres(double m) noexcept
{
  return m > 0 ? unsigned(m) : 0;
}

Angle
SectorAngle(const DeclarationZone &zone) noexcept
{
  switch (zone.shape) {
  case Zone::Line:
    return Angle::QuarterCircle();

  case Zone::Cylinder:
  case Zone::MatCylinder:
    return Angle::HalfCircle();

  case Zone::Sector:
  case Zone::AnnularSector:
    return (zone.end_radial - zone.start_radial).AsBearing().Half();

  default:
    return zone.sector_angle;
  }
}

} // namespace

Declaration::TurnPoint::TurnPoint(const Waypoint &_waypoint,
                                  const DeclarationZone &zone,
                                  bool _is_area) noexcept
  :waypoint(_waypoint), shape(ConvertShape(zone.shape)),
   radius(WholeMetres(zone.radius)),
   sector_angle(SectorAngle(zone)),
   inner_radius(IsKeyhole(zone.shape) ? WholeMetres(zone.inner_radius) : 0),
   is_area(_is_area)
{
}

Declaration::Declaration(const LoggerSettings &logger, const Plane &plane) noexcept
  :pilot_name(logger.pilot_name), copilot_name(logger.copilot_name),
   aircraft_type(plane.type), aircraft_registration(plane.registration),
   competition_id(plane.competition_id)
{
}

void
Declaration::SetTaskType(TaskFactoryType type, std::uint32_t task_min_time) noexcept
{
  timed_task = type == TaskFactoryType::Aat || type == TaskFactoryType::Mat;
  min_time = timed_task ? task_min_time : 0;
}
