#include "Task/ObservationZones/TaskPointKind.hpp"
#include "Task/ObservationZones/AnnularSectorZone.hpp"
#include "Task/ObservationZones/KeyholeZone.hpp"
#include "Task/ObservationZones/LineSectorZone.hpp"

std::unique_ptr<ObservationZonePoint>
CreateObservationZone(TaskPointFactoryType type, const GeoPoint &location, double size)
{
  using T = TaskPointFactoryType;
  switch (type) {
  case T::FaiStartQuadrant:
  case T::FaiFinishQuadrant:
    return SymmetricSectorZone::CreateFaiSector(location, false);
  case T::FaiQuadrant:
    return SymmetricSectorZone::CreateFaiSector(location, true);
  case T::StartLine:
  case T::FinishLine:
    return std::make_unique<LineSectorZone>(location, size);
  case T::StartCylinder:
  case T::TurnPointCylinder:
  case T::AreaCylinder:
  case T::FinishCylinder:
    return std::make_unique<CylinderZone>(location, size);
  case T::KeyholeSector:
  case T::AreaKeyhole:
    return std::make_unique<KeyholeZone>(location, size, Angle::QuarterCircle());
  case T::DaecKeyhole:
    return KeyholeZone::CreateDaecKeyhole(location);
  case T::BgaFixedCourse:
    return KeyholeZone::CreateBgaFixedCourse(location);
  case T::BgaEnhancedOption:
    return KeyholeZone::CreateBgaEnhancedOption(location);
  case T::MatCylinder:
    return CylinderZone::CreateMatCylinder(location);
  case T::AreaSector:
    return std::make_unique<SectorZone>(location, size, Angle::Zero(), Angle::FullCircle());
  case T::BgaStartSector:
    return SymmetricSectorZone::CreateBgaStartSector(location);
  case T::AreaAnnularSector:
    return std::make_unique<AnnularSectorZone>(location, size, Angle::Zero(),
                                               Angle::FullCircle(), 0.);
  case T::SymmetricSector:
    return std::make_unique<SymmetricSectorZone>(location, size, Angle::QuarterCircle());
  }

  return nullptr;
}
