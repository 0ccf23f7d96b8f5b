#include "MovingMap/MapItemList.hpp"

#include <algorithm>
#include <cstring>

namespace {

/* airfields, then outlanding fields, then the others */
unsigned
WaypointGroup(const Waypoint &w) noexcept
{
  switch (w.type) {
  case Waypoint::Type::Airport:
    return 0;
  case Waypoint::Type::Landable:
    return 1;
  default:
    return 2;
  }
}

} // namespace

bool
CompareMapItems(const MapItem &a, const MapItem &b) noexcept
{
  if (a.type != b.type)
    return a.type < b.type;

  switch (a.type) {
  case MapItem::TASK_OZ:
    return static_cast<const TaskOZMapItem &>(a).index <
      static_cast<const TaskOZMapItem &>(b).index;

  case MapItem::AIRSPACE:
    return static_cast<const AirspaceMapItem &>(a).airspace->GetBase().altitude >
      static_cast<const AirspaceMapItem &>(b).airspace->GetBase().altitude;

  case MapItem::THERMAL:
    return static_cast<const ThermalMapItem &>(a).thermal.time >
      static_cast<const ThermalMapItem &>(b).thermal.time;

  case MapItem::WAYPOINT: {
    const Waypoint &wa = *static_cast<const WaypointMapItem &>(a).waypoint;
    const Waypoint &wb = *static_cast<const WaypointMapItem &>(b).waypoint;
    const unsigned ga = WaypointGroup(wa), gb = WaypointGroup(wb);
    if (ga != gb)
      return ga < gb;
    return wa.id < wb.id;
  }

  case MapItem::TRAFFIC:
    return static_cast<const TrafficMapItem &>(a).id <
      static_cast<const TrafficMapItem &>(b).id;

  default:
    return false;
  }
}

void
MapItemList::Sort() noexcept
{
  /* stable: equal items (overlays) keep the order they were added in */
  std::stable_sort(items.begin(), items.begin() + count,
                   [](const MapItem *a, const MapItem *b) {
                     return CompareMapItems(*a, *b);
                   });
}
