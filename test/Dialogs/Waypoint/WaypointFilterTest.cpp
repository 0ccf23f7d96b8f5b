#include "Dialogs/Waypoint/WaypointFilter.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Foundation/Geo/GeoVector.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const GeoPoint home = GeoPoint::FromDegrees(10, 50);

GeoPoint
Away(const GeoPoint &from, double degrees, double metres)
{
  return GeoVector(metres, Angle::Degrees(degrees)).EndPoint(from);
}

WaypointPtr
Add(Waypoints &db, const char *name, GeoPoint location,
    Waypoint::Type type = Waypoint::Type::Turnpoint,
    Waypoint::Origin origin = Waypoint::Origin::Primary)
{
  Waypoint w(location);
  w.name = name;
  w.type = type;
  w.origin = origin;
  w.flags.turn_point = true;
  return db.Append(std::move(w));
}

std::vector<std::string>
Names(const std::vector<WaypointListItem> &items)
{
  std::vector<std::string> names;
  for (const auto &i : items)
    names.push_back(i.waypoint->name);
  return names;
}

} // namespace

/* the typed text may sit anywhere in the normalised name */
TEST(WaypointFilter, NameMatchesAnywhereInTheNormalisedName)
{
  Waypoints db;
  for (const char *name : {"Lab", "Abbey", "A-B", "Xyz", "Bad"})
    Add(db, name, Away(home, 0, 1000));
  db.Optimise();

  WaypointFilter filter;
  filter.name = "ab";
  const auto items = BuildWaypointList(db, filter, home, Angle::Zero(), nullptr, {});
  EXPECT_EQ(Names(items), (std::vector<std::string>{"A-B", "Abbey", "Lab"}));
}

TEST(WaypointFilter, DistanceDirectionAndTypeSortByDistance)
{
  Waypoints db;
  Add(db, "North far", Away(home, 0, 60000));
  Add(db, "North near", Away(home, 5, 10000), Waypoint::Type::Airport);
  Add(db, "East", Away(home, 90, 20000), Waypoint::Type::Landable);
  Add(db, "South", Away(home, 180, 30000), Waypoint::Type::MountainTop);
  db.Optimise();

  struct Case {
    unsigned distance, direction;
    uint8_t type;
    std::vector<std::string> expected;
  } cases[] = {
    /* 25 km (the unit is km by default) */
    {1, 0, WTF_ANY, {"North near", "East"}},
    /* 0°: within 18° either side, sorted by distance */
    {0, 2, WTF_ANY, {"North near", "North far"}},
    {0, 0, WTF_LANDABLE, {"East", "North near"}},
    {0, 0, WTF_AIRPORT, {"North near"}},
    {0, 0, WTF_FIRST_KIND, {"South"}},
    /* 180° and 50 km */
    {2, 8, WTF_ANY, {"South"}},
  };
  for (const auto &c : cases) {
    WaypointFilter filter;
    filter.distance = c.distance;
    filter.direction = c.direction;
    filter.type = c.type;
    EXPECT_EQ(Names(BuildWaypointList(db, filter, home, Angle::Zero(), nullptr, {})),
              c.expected) << c.distance << " " << c.direction << " " << unsigned(c.type);
  }
}

/* a large database is listed only once the pilot chose a filter */
TEST(WaypointFilter, UnfilteredListOnlyBelowTheLimit)
{
  for (unsigned n : {WAYPOINT_LIST_UNFILTERED_LIMIT - 1, WAYPOINT_LIST_UNFILTERED_LIMIT}) {
    Waypoints db;
    for (unsigned i = 0; i < n; ++i)
      Add(db, ("P" + std::to_string(i)).c_str(), Away(home, i % 360, 1000 + i));
    db.Optimise();
    const auto items = BuildWaypointList(db, WaypointFilter{}, home, Angle::Zero(),
                                         nullptr, {});
    EXPECT_EQ(items.size(), n < WAYPOINT_LIST_UNFILTERED_LIMIT ? n : 0u) << n;

    WaypointFilter filter;
    filter.name = "P12";
    EXPECT_EQ(BuildWaypointList(db, filter, home, Angle::Zero(), nullptr, {}).size(),
              11u) << n;
  }
}

TEST(WaypointFilter, RecentlyUsedMostRecentFirstEachOnce)
{
  Waypoints db;
  const auto a = Add(db, "A", Away(home, 0, 1000));
  const auto b = Add(db, "B", Away(home, 0, 2000));
  Add(db, "C", Away(home, 0, 3000));
  db.Optimise();

  LastUsedWaypoints::Clear();
  LastUsedWaypoints::Add(a->id);
  LastUsedWaypoints::Add(b->id);
  LastUsedWaypoints::Add(a->id);
  EXPECT_EQ(LastUsedWaypoints::Get(), (std::vector<unsigned>{b->id, a->id}));

  WaypointFilter filter;
  filter.type = WTF_LAST_USED;
  EXPECT_EQ(Names(BuildWaypointList(db, filter, home, Angle::Zero(), nullptr, {})),
            (std::vector<std::string>{"A", "B"}));
  /* a forgotten id is skipped */
  LastUsedWaypoints::Add(999);
  filter.type = WTF_ANY;
  filter.recently_used = true;
  EXPECT_EQ(BuildWaypointList(db, filter, home, Angle::Zero(), nullptr, {}).size(), 2u);
  LastUsedWaypoints::Clear();
}

TEST(WaypointFilter, TaskPointsShownWhileNoFilterIsSet)
{
  Waypoints db;
  const auto a = Add(db, "A", Away(home, 0, 1000));
  const auto b = Add(db, "B", Away(home, 0, 2000));
  db.Optimise();
  const WaypointPtr task[] = {b, a};
  EXPECT_EQ(Names(BuildWaypointList(db, {}, home, Angle::Zero(), nullptr, task)),
            (std::vector<std::string>{"B", "A"}));
  WaypointFilter filter;
  filter.name = "A";
  EXPECT_EQ(Names(BuildWaypointList(db, filter, home, Angle::Zero(), nullptr, task)),
            (std::vector<std::string>{"A"}));
}

TEST(WaypointFilter, TypeChoicesShowTheMapFileOnlyWhenUsed)
{
  const std::string files[] = {"/data/alps.cup", "de.cup"};
  auto find = [](const std::vector<WaypointTypeChoice> &c, unsigned id) -> std::string {
    for (const auto &i : c)
      if (i.id == id)
        return i.name;
    return "(none)";
  };

  const auto without = MakeWaypointTypeChoices(false, "/maps/alps.zmap", files);
  EXPECT_EQ(find(without, WTF_MAP), "(none)");
  EXPECT_EQ(find(without, WTF_FILE), "(none)");
  EXPECT_EQ(find(without, 100), "alps.cup");
  EXPECT_EQ(find(without, 101), "de.cup");
  EXPECT_EQ(without.size(), 27u + 2u);

  EXPECT_EQ(find(MakeWaypointTypeChoices(true, "/maps/alps.zmap", {}), WTF_MAP), "alps.zmap");
  EXPECT_EQ(find(MakeWaypointTypeChoices(true, "", {}), WTF_MAP), "Map file");
}

TEST(WaypointFilter, FileAndOriginFilters)
{
  Waypoints db;
  Add(db, "User", Away(home, 0, 1000), Waypoint::Type::Turnpoint, Waypoint::Origin::User);
  Add(db, "Map", Away(home, 0, 1000), Waypoint::Type::Turnpoint, Waypoint::Origin::Map);
  Waypoint second(Away(home, 0, 1000));
  second.name = "Second";
  second.origin = Waypoint::Origin::Primary;
  second.file_num = 1;
  db.Append(std::move(second));
  Add(db, "First", Away(home, 0, 1000));
  db.Optimise();

  WaypointFilter filter;
  filter.type = WTF_USER;
  EXPECT_EQ(Names(BuildWaypointList(db, filter, home, Angle::Zero(), nullptr, {})),
            (std::vector<std::string>{"User"}));
  filter.type = WTF_MAP;
  EXPECT_EQ(Names(BuildWaypointList(db, filter, home, Angle::Zero(), nullptr, {})),
            (std::vector<std::string>{"Map"}));
  filter.type = WTF_FILE;
  filter.file = 1;
  EXPECT_EQ(Names(BuildWaypointList(db, filter, home, Angle::Zero(), nullptr, {})),
            (std::vector<std::string>{"Second"}));
}

/* the turn angle at the middle point decides the side */
TEST(WaypointFilter, FAISectorBounds)
{
  const GeoPoint b = home;
  const GeoPoint a = Away(b, 180, 5000); /* bearing a→b: 0 */
  struct Case {
    double turn; /* radians, bearing a→b minus c→b */
    bool right, left;
  } cases[] = {
    {0.54, false, false}, {0.56, true, false},
    {1.98, true, false}, {2.00, false, false},
    {-0.54, false, false}, {-0.56, false, true},
    {-1.98, false, true}, {-2.00, false, false},
  };
  for (const auto &c : cases) {
    /* c→b has bearing -turn, so c lies at -turn + 180° from b */
    const GeoPoint cp = Away(b, 180 - c.turn * 180 / 3.141592653589793, 5000);
    EXPECT_EQ(IsInFAISector(a, b, cp, true), c.right) << c.turn;
    EXPECT_EQ(IsInFAISector(a, b, cp, false), c.left) << c.turn;
  }
}

TEST(WaypointFilter, FAITriangleByTargetIndex)
{
  /* an equilateral triangle of 100 km legs flown clockwise: A, B north
     of A, C east of them */
  Waypoints db;
  const auto A = Add(db, "A", home);
  const auto B = Add(db, "B", Away(home, 0, 100000));
  const auto C = Add(db, "C", Away(home, 60, 100000));
  const auto W = Add(db, "West", Away(home, -60, 100000));
  const auto X = Add(db, "X", Away(home, 120, 40000));
  const auto nearB = Add(db, "Near B", Away(B->location, 90, 1000));
  const auto A2 = Add(db, "A twin", home);
  db.Optimise();

  struct Case {
    std::vector<WaypointPtr> task;
    unsigned k;
    WaypointPtr candidate;
    bool right, left;
  } cases[] = {
    {{}, 0, X, true, true},
    {{A, B, C}, 4, A, false, false},
    {{A, B, C, A, B}, 1, B, false, false},
    /* k = 0 */
    {{B}, 0, X, true, true},
    {{X, B}, 0, A, true, true},
    {{X, B}, 0, nearB, false, false},
    {{X, B, C}, 0, A, true, false},
    {{X, B, W}, 0, A, false, true},
    {{X, B, C, A}, 0, A, true, false},
    {{X, B, C, A}, 0, A2, false, false},
    /* k = 1 */
    {{A}, 1, B, true, true},
    {{A}, 1, A2, false, false},
    {{A, X, C}, 1, B, true, false},
    {{A, X, W}, 1, B, false, true},
    {{A, X, C, A}, 1, B, true, false},
    /* k = 2 */
    {{A, B}, 2, C, true, false},
    {{A, B}, 2, W, false, true},
    {{A, B, X, A}, 2, C, true, false},
    {{A, B, X, X}, 2, C, false, false},
    /* the third leg far too short for the others */
    {{A, B}, 2, X, false, false},
    /* k = 3 */
    {{A, B, C}, 3, A, true, true},
    {{A, B, C}, 3, A2, false, false},
    {{A, B, X}, 3, A, false, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto &c = cases[i];
    WaypointFilterTask task;
    task.target_index = c.k;
    for (const auto &p : c.task)
      task.points.push_back({p->location, p->id});
    EXPECT_EQ(MatchesFAITriangle(*c.candidate, task, true), c.right) << "case " << i;
    EXPECT_EQ(MatchesFAITriangle(*c.candidate, task, false), c.left) << "case " << i;
  }
}
