#include "Task/ObservationZones/TaskPointKind.hpp"
#include "Task/ObservationZones/AnnularSectorZone.hpp"
#include "Task/ObservationZones/KeyholeZone.hpp"
#include "Task/ObservationZones/LineSectorZone.hpp"

#include <array>

namespace {

struct KindText {
  const char *name;
  const char *description;
};

constexpr std::array<KindText, TASK_POINT_FACTORY_TYPE_COUNT> kKindTexts{{
  {"FAI start quadrant",
   "A 90-degree sector with 1 km radius. Cross corner edge from inside area to start."},
  {"Start line", "A straight line start gate. Cross start gate from inside area to start."},
  {"Start cylinder", "A cylinder. Exit area to start."},
  {"FAI quadrant",
   "A 90-degree sector with 'infinite' length sides. Cross any edge, scored from corner point."},
  {"Keyhole sector", "A keyhole. Scored from center."},
  {"Keyhole sector (DAeC)",
   "(German rules) Any point within 1/2 km of center or 10 km of a 90-degree sector. Scored from center."},
  {"BGA Fixed Course sector",
   "(British rules) Any point within 1/2 km of center or 20 km of a 90-degree sector. Scored from center."},
  {"BGA Enhanced Option Fixed Course sector",
   "(British rules) Any point within 1/2 km of center or 10 km of a 180-degree sector. Scored from center."},
  {"Turn point cylinder", "A cylinder. Any point within area scored from center."},
  {"Cylinder with 1 mile radius.",
   "A 1 mile cylinder. Scored by farthest point reached in area."},
  {"Area cylinder", "A cylinder. Scored by farthest point reached in area."},
  {"Area sector",
   "A sector that can vary in angle and radius. Scored by farthest point reached inside area."},
  {"FAI finish quadrant", "A 90-degree sector with 1 km radius. Cross edge to finish."},
  {"Finish line", "Cross finish gate line into area to finish."},
  {"Finish cylinder", "Enter cylinder to finish."},
  {"BGA start sector",
   "A 180-degree sector with 5 km radius. Exit area in any direction to start."},
  {"Area sector with inner radius",
   "A sector that can vary in angle, inner and outer radius. Scored by farthest point reached inside area."},
  {"Symmetric Sector", "A Symmetric Sector with a custom radius."},
  {"Area keyhole", "A keyhole. Scored by farthest point reached in area."},
}};

const KindText *
Lookup(TaskPointFactoryType type) noexcept
{
  const unsigned i = static_cast<unsigned>(type);
  return i < kKindTexts.size() ? &kKindTexts[i] : nullptr;
}

} // namespace

const char *
GetTaskPointFactoryTypeName(TaskPointFactoryType type) noexcept
{
  const KindText *t = Lookup(type);
  return t != nullptr ? t->name : "";
}

const char *
GetTaskPointFactoryTypeDescription(TaskPointFactoryType type) noexcept
{
  const KindText *t = Lookup(type);
  return t != nullptr ? t->description : "";
}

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
