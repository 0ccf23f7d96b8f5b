#include "WaypointFilter.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Geodata/Waypoint/WaypointNameTree.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Shapes/FAITriangleRules.hpp"
#include "Foundation/Units/Units.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <strings.h>

WaypointFilter &
GetWaypointFilter() noexcept
{
  static WaypointFilter filter;
  return filter;
}

static constexpr unsigned distance_choices[] = {25, 50, 75, 100, 150, 250, 500, 1000};

std::span<const unsigned>
GetWaypointDistanceChoices() noexcept
{
  return distance_choices;
}

WaypointFilterSpec
MakeWaypointFilterSpec(const WaypointFilter &filter, Angle heading) noexcept
{
  WaypointFilterSpec spec;
  spec.name = NormaliseWaypointName(filter.name);
  spec.type = filter.type;
  spec.file = filter.file;
  if (filter.distance > 0 && filter.distance <= std::size(distance_choices))
    spec.distance = Units::ToSysUnit(distance_choices[filter.distance - 1],
                                     Units::GetUserDistanceUnit());
  if (filter.direction == 1)
    spec.direction = heading.AsBearing().Radians();
  else if (filter.direction >= 2 && filter.direction <= 13)
    spec.direction = Angle::Degrees(30. * (filter.direction - 2)).Radians();
  return spec;
}

WaypointFilterTask
WaypointFilterTask::From(const OrderedTask &task, unsigned target_index)
{
  WaypointFilterTask result;
  result.target_index = target_index;
  result.reduced_threshold =
    task.GetOrderedTaskSettings().fai_triangle_large_threshold;
  for (unsigned i = 0; i < task.TaskSize(); ++i) {
    const auto &w = task.GetPoint(i)->GetWaypoint();
    result.points.push_back({w.location, w.id});
  }
  return result;
}

bool
IsInFAISector(const GeoPoint &a, const GeoPoint &b, const GeoPoint &c,
         bool right) noexcept
{
  const double d = (a.Bearing(b) - c.Bearing(b)).AsDelta().Radians();
  static constexpr double low = 0.5498, high = 1.9897;
  return right ? d > low && d < high : d > -high && d < -low;
}

static bool
FAI(double a, double b, double c, bool reduced) noexcept
{
  return FAITriangleRules::IsFAITriangleWithMinLegs(a, b, c, reduced);
}

bool
MatchesFAITriangle(const Waypoint &w, const WaypointFilterTask &task,
                   bool right) noexcept
{
  const unsigned n = task.points.size();
  const unsigned k = task.target_index;
  if (n > 4 || k > 3)
    return false;
  if (n == 0)
    return true;

  const auto &p = task.points;
  const GeoPoint &W = w.location;
  const bool reduced = task.reduced_threshold;
  auto L = [&](unsigned i) { return p[i - 1].location.Distance(p[i].location); };
  static constexpr double min_leg = FAITriangleRules::kMinLegLength;

  switch (k) {
  case 0:
    if (n == 1)
      return true;
    if (n == 2)
      return W.Distance(p[1].location) > min_leg;
    if (!IsInFAISector(W, p[1].location, p[2].location, right))
      return false;
    if (n == 3)
      return FAI(W.Distance(p[1].location), L(2), p[2].location.Distance(W), reduced);
    return w.id == p[3].waypoint_id &&
      FAI(W.Distance(p[1].location), L(2), L(3), reduced);

  case 1:
    if (n <= 2)
      return W.Distance(p[0].location) > min_leg;
    if (!IsInFAISector(p[0].location, W, p[2].location, right))
      return false;
    if (n == 3)
      return FAI(W.Distance(p[0].location), W.Distance(p[2].location),
                 p[2].location.Distance(p[0].location), reduced);
    return FAI(W.Distance(p[0].location), W.Distance(p[2].location), L(3), reduced);

  case 2:
    if (n < 2 || !IsInFAISector(p[0].location, p[1].location, W, right))
      return false;
    if (n > 3 && p[3].waypoint_id != p[0].waypoint_id)
      return false;
    return FAI(L(1), W.Distance(p[1].location), W.Distance(p[0].location), reduced);

  default:
    if (n < 3 || w.id != p[0].waypoint_id)
      return false;
    return FAI(L(1), L(2), W.Distance(p[2].location), reduced);
  }
}

static bool
MatchesType(const Waypoint &w, const WaypointFilterSpec &spec,
            const WaypointFilterTask *task) noexcept
{
  switch (spec.type) {
  case WTF_ANY: return true;
  case WTF_AIRPORT: return w.IsAirport();
  case WTF_LANDABLE: return w.IsLandable();
  case WTF_TURNPOINT: return w.flags.turn_point;
  case WTF_START: return w.flags.start_point;
  case WTF_FINISH: return w.flags.finish_point;
  case WTF_FAI_LEFT:
  case WTF_FAI_RIGHT:
    return task != nullptr && MatchesFAITriangle(w, *task, spec.type == WTF_FAI_RIGHT);
  case WTF_USER: return w.origin == Waypoint::Origin::User;
  case WTF_FILE: return w.origin == Waypoint::Origin::Primary;
  case WTF_MAP: return w.origin == Waypoint::Origin::Map;
  case WTF_LAST_USED: return false;
  default:
    if (spec.type >= WTF_FIRST_KIND && spec.type <= WTF_LAST_KIND)
      return unsigned(w.type) == unsigned(spec.type) - WTF_FIRST_KIND + 3;
    return false;
  }
}

bool
MatchesWaypointFilter(const Waypoint &w, const WaypointFilterSpec &spec,
                      const GeoPoint &location,
                      const WaypointFilterTask *task) noexcept
{
  if (spec.type == WTF_FILE && spec.file >= 0 &&
      (w.origin != Waypoint::Origin::Primary || w.file_num != unsigned(spec.file)))
    return false;
  if (!MatchesType(w, spec, task))
    return false;

  if (!spec.name.empty() &&
      NormaliseWaypointName(w.name).find(spec.name) == std::string::npos &&
      NormaliseWaypointName(w.shortname).find(spec.name) == std::string::npos)
    return false;

  if (spec.direction >= 0) {
    if (!location.IsValid())
      return false;
    const Angle d = location.Bearing(w.location) - Angle::Radians(spec.direction);
    if (d.AsDelta().AbsoluteRadians() >= std::numbers::pi / 10)
      return false;
  }

  if (spec.distance > 0 &&
      (!location.IsValid() || location.Distance(w.location) > spec.distance))
    return false;

  return true;
}

void
WaypointListItem::Compute(const GeoPoint &location) const noexcept
{
  if (distance >= 0 || !location.IsValid())
    return;
  distance = location.Distance(waypoint->location);
  bearing = location.Bearing(waypoint->location);
}

std::vector<WaypointListItem>
BuildWaypointList(const Waypoints &waypoints, const WaypointFilter &filter,
                  const GeoPoint &location, Angle heading,
                  const WaypointFilterTask *task,
                  std::span<const WaypointPtr> task_points)
{
  std::vector<WaypointListItem> items;
  WaypointFilterSpec spec = MakeWaypointFilterSpec(filter, heading);

  if (filter.type == WTF_LAST_USED || filter.recently_used) {
    if (spec.type == WTF_LAST_USED)
      spec.type = WTF_ANY;
    const auto &ids = LastUsedWaypoints::Get();
    for (auto i = ids.rbegin(); i != ids.rend(); ++i)
      if (auto w = waypoints.LookupId(*i);
          w != nullptr && MatchesWaypointFilter(*w, spec, location, task))
        items.push_back({std::move(w)});
    return items;
  }

  if (!task_points.empty() && filter.IsEmpty()) {
    for (const auto &w : task_points)
      items.push_back({w});
    return items;
  }

  if (filter.IsEmpty() && waypoints.size() >= WAYPOINT_LIST_UNFILTERED_LIMIT)
    return items;

  auto visit = [&](const WaypointPtr &w) {
    if (MatchesWaypointFilter(*w, spec, location, task))
      items.push_back({w});
  };
  /* the index measures in its flat projection, which is a little off
     from the real distance far from its centre: ask for more, keep what
     the real distance admits */
  if (spec.distance > 0 && location.IsValid())
    waypoints.VisitWithinRange(location, spec.distance * 1.1 + 1000, visit);
  else
    waypoints.VisitNamePattern(spec.name, visit);

  if (spec.distance > 0 || spec.direction >= 0) {
    for (const auto &i : items)
      i.Compute(location);
    std::stable_sort(items.begin(), items.end(), [](const auto &a, const auto &b) {
      return a.distance < b.distance;
    });
  } else
    std::stable_sort(items.begin(), items.end(), [](const auto &a, const auto &b) {
      return strcasecmp(a.waypoint->name.c_str(), b.waypoint->name.c_str()) < 0;
    });

  items.erase(std::unique(items.begin(), items.end(), [](const auto &a, const auto &b) {
    return a.waypoint == b.waypoint;
  }), items.end());
  return items;
}

static constexpr const char *fixed_type_names[] = {
  "*", N_("Airport"), N_("Landable"), N_("Turnpoint"), N_("Start"),
  N_("Finish"), N_("Left FAI Triangle"), N_("Right FAI Triangle"),
  N_("Custom"), nullptr, N_("Map file"), N_("Recently Used"),
  N_("Mountain Top"), N_("Mountain Pass"), N_("Bridge"), N_("Tunnel"),
  N_("Tower"), N_("Power Plant"), N_("Transmitter Mast"),
  N_("Thermal hotspot"), N_("Marker"), N_("VOR"), N_("NDB"), N_("Dam"),
  N_("Castle"), N_("Intersection"), N_("Control Point"), N_("PG Take Off"),
  N_("PG Landing Zone"),
};

static std::string
BaseName(std::string_view path)
{
  const auto slash = path.find_last_of("/\\");
  return std::string(slash == path.npos ? path : path.substr(slash + 1));
}

std::vector<WaypointTypeChoice>
MakeWaypointTypeChoices(bool has_map_waypoints, std::string_view map_file,
                        std::span<const std::string> files)
{
  std::vector<WaypointTypeChoice> choices;
  for (unsigned id = 0; id < std::size(fixed_type_names); ++id) {
    if (id == WTF_FILE)
      continue;
    if (id == WTF_MAP) {
      if (has_map_waypoints)
        choices.push_back({id, map_file.empty() ? TranslateText("Map file")
                                               : BaseName(map_file)});
      continue;
    }
    choices.push_back({id, fixed_type_names[id]});
  }
  for (unsigned i = 0; i < files.size(); ++i)
    choices.push_back({WAYPOINT_FILE_CHOICE_BASE + i, BaseName(files[i])});
  return choices;
}

namespace LastUsedWaypoints {

static std::vector<unsigned> &
List() noexcept
{
  static std::vector<unsigned> list;
  return list;
}

void
Add(unsigned id) noexcept
{
  auto &list = List();
  std::erase(list, id);
  list.push_back(id);
}

const std::vector<unsigned> &
Get() noexcept
{
  return List();
}

void
Clear() noexcept
{
  List().clear();
}

} // namespace LastUsedWaypoints
