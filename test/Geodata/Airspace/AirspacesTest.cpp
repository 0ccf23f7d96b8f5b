#include "AirspaceTestUtil.hpp"
#include "Geodata/Airspace/AirspaceCircle.hpp"
#include "Geodata/Airspace/AirspaceClearance.hpp"
#include "Geodata/Airspace/AirspacePolygon.hpp"
#include "Geodata/Airspace/AirspaceVisibility.hpp"
#include "Geodata/Airspace/InterceptPerformance.hpp"
#include "support/ZipBuilder.hpp"
#include "support/TempDir.hpp"
#include "FlightData/Settings/AirspaceWarningConfig.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "TaskGlide/AircraftState.hpp"
#include "Terrain/JPEG2000/SampleMatrix.hpp"
#include "Terrain/RasterTerrain.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using namespace AirspaceTest;

namespace {

std::shared_ptr<AirspacePolygon>
Square(const char *name, double lat, double lon, double size,
       AirspaceAltitude base = AirspaceAltitude::MSL(0),
       AirspaceAltitude top = AirspaceAltitude::MSL(3000),
       AirspaceClass airspace_class = AirspaceClass::RESTRICTED)
{
  auto a = std::make_shared<AirspacePolygon>(std::vector<GeoPoint>{
    FromDegrees(lat, lon), FromDegrees(lat + size, lon),
    FromDegrees(lat + size, lon + size), FromDegrees(lat, lon + size),
  });
  a->SetProperties(name, "", airspace_class, AirspaceClass::OTHER, base, top);
  return a;
}

std::shared_ptr<AirspaceCircle>
Circle(const char *name, double lat, double lon, double radius,
       AirspaceAltitude base = AirspaceAltitude::MSL(0),
       AirspaceAltitude top = AirspaceAltitude::MSL(3000))
{
  auto a = std::make_shared<AirspaceCircle>(FromDegrees(lat, lon), radius);
  a->SetProperties(name, "", AirspaceClass::DANGER, AirspaceClass::OTHER, base, top);
  return a;
}

std::set<std::string>
Names(const std::vector<Airspace> &v)
{
  std::set<std::string> s;
  for (const auto &a : v)
    s.insert(a.GetAirspace().GetName());
  return s;
}

std::set<std::string>
AllNames(const Airspaces &airspaces)
{
  std::set<std::string> s;
  for (const Airspace &a : airspaces.QueryAll())
    s.insert(a.GetAirspace().GetName());
  return s;
}

AircraftState
At(const GeoPoint &location, double altitude, double agl = 300)
{
  AircraftState s;
  s.Reset();
  s.location = location;
  s.altitude = altitude;
  s.altitude_agl = agl;
  return s;
}

/** Records every visit with its crossings. */
class Recorder final : public AirspaceIntersectionVisitor {
public:
  std::vector<std::pair<std::string, AirspaceIntersectionVector>> visits;

  void Visit(ConstAirspacePtr airspace) override {
    visits.emplace_back(airspace->GetName(), intersections);
  }

  unsigned Count(std::string_view name) const {
    return unsigned(std::count_if(visits.begin(), visits.end(),
                                  [name](const auto &v) { return v.first == name; }));
  }
};

/** The database: three squares around Lake Constance and a circle. */
struct Database {
  Airspaces airspaces;

  Database() {
    airspaces.Add(Square("A", 47.5, 9.0, 0.1));
    airspaces.Add(Square("B", 47.7, 9.3, 0.1, AirspaceAltitude::MSL(1000),
                         AirspaceAltitude::MSL(2000)));
    airspaces.Add(Square("C", 48.5, 10.0, 0.2));
    airspaces.Add(Circle("D", 47.55, 9.05, 2000));
    airspaces.Optimise();
  }
};

} // namespace

/* Added airspaces wait for Optimise(); an empty Optimise() changes
   nothing. */
TEST(Airspaces, PendingUntilOptimise)
{
  Airspaces airspaces;
  EXPECT_TRUE(airspaces.IsEmpty());
  const unsigned serial = airspaces.GetSerial();
  airspaces.Optimise();
  EXPECT_EQ(airspaces.GetSerial(), serial);

  airspaces.Add(nullptr);
  EXPECT_TRUE(airspaces.IsEmpty());

  airspaces.Add(Square("A", 47.5, 9.0, 0.1));
  airspaces.Add(Square("B", 47.7, 9.3, 0.1));
  airspaces.Add(Circle("C", 47.55, 9.05, 2000));
  EXPECT_FALSE(airspaces.IsEmpty());
  EXPECT_TRUE(airspaces.QueryAll().empty());
  EXPECT_TRUE(airspaces.QueryInside(FromDegrees(47.55, 9.05)).empty());

  airspaces.Optimise();
  EXPECT_EQ(airspaces.GetSize(), 3u);
  EXPECT_EQ(airspaces.GetSerial(), serial + 1);
  EXPECT_EQ(Names(airspaces.QueryInside(FromDegrees(47.55, 9.05))),
            (std::set<std::string>{"A", "C"}));

  airspaces.Clear();
  EXPECT_TRUE(airspaces.IsEmpty());
  EXPECT_EQ(airspaces.GetSerial(), serial + 1);
}

/* An airspace far away moves the projection's centre: everything is
   indexed again in the new projection. */
TEST(Airspaces, Recentre)
{
  Airspaces airspaces;
  airspaces.Add(Square("A", 47.5, 9.0, 0.1));
  airspaces.Optimise();
  EXPECT_EQ(airspaces.GetProjection().GetCenter(), FromDegrees(47.5, 9.0));

  airspaces.Add(Square("Far", 52.5, 13.0, 0.1));
  airspaces.Optimise();
  const GeoPoint center = airspaces.GetProjection().GetCenter();
  EXPECT_NEAR(center.latitude.Degrees(), 50, 1e-9);
  EXPECT_NEAR(center.longitude.Degrees(), 11, 1e-9);
  EXPECT_EQ(airspaces.GetSize(), 2u);

  for (const Airspace &value : airspaces.QueryAll()) {
    SearchPointVector points = value.GetAirspace().GetPoints();
    points.Project(airspaces.GetProjection());
    EXPECT_EQ(value.GetBoundingBox(), points.CalculateFlatBounds())
      << value.GetAirspace().GetName();
  }

  EXPECT_EQ(Names(airspaces.QueryInside(FromDegrees(47.55, 9.05))),
            (std::set<std::string>{"A"}));
  EXPECT_EQ(Names(airspaces.QueryInside(FromDegrees(52.55, 13.05))),
            (std::set<std::string>{"Far"}));
}

/* a whole file's borders are projected on several threads: each box
   must be that of its own airspace, as one projection gives it */
TEST(Airspaces, ManyProjectedAsOne)
{
  Airspaces airspaces;
  std::vector<std::string> names;
  for (unsigned i = 0; i < 5000; ++i)
    names.push_back("A" + std::to_string(i));
  for (unsigned i = 0; i < names.size(); ++i) {
    const double lat = 45 + (i * 37 % 1000) * 0.01, lon = 5 + (i * 91 % 1000) * 0.01;
    if (i % 3 == 0)
      airspaces.Add(Circle(names[i].c_str(), lat, lon, 1000 + i));
    else
      airspaces.Add(Square(names[i].c_str(), lat, lon, 0.001 * (1 + i % 50)));
  }
  airspaces.Optimise();
  ASSERT_EQ(airspaces.GetSize(), names.size());

  for (const Airspace &a : airspaces.QueryAll()) {
    std::vector<FlatGeoPoint> flat;
    for (const auto &p : a.GetAirspace().GetPoints())
      flat.push_back(p.GetFlatLocation());

    const FlatBoundingBox box = a.GetMutableAirspace().Project(airspaces.GetProjection());
    EXPECT_EQ(box, a.GetBoundingBox()) << a.GetAirspace().GetName();
    std::size_t k = 0;
    for (const auto &p : a.GetAirspace().GetPoints())
      EXPECT_EQ(p.GetFlatLocation(), flat[k++]);
  }
}

TEST(Airspaces, Queries)
{
  Database db;
  const Airspaces &airspaces = db.airspaces;
  EXPECT_EQ(AllNames(airspaces), (std::set<std::string>{"A", "B", "C", "D"}));

  /* range: boxes only */
  EXPECT_EQ(Names(airspaces.QueryWithinRange(FromDegrees(47.55, 9.05), 1000)),
            (std::set<std::string>{"A", "D"}));
  EXPECT_EQ(Names(airspaces.QueryWithinRange(FromDegrees(47.55, 9.05), 40000)),
            (std::set<std::string>{"A", "B", "D"}));
  EXPECT_TRUE(airspaces.QueryWithinRange(FromDegrees(46, 7), 10000).empty());

  /* range 0 still finds a box that the point touches */
  const auto &projection = airspaces.GetProjection();
  const Airspace *a = nullptr;
  for (const Airspace &v : airspaces.QueryAll())
    if (v.GetAirspace().GetName() == "C")
      a = &v;
  ASSERT_NE(a, nullptr);
  const FlatGeoPoint corner = a->GetBoundingBox().upper_right;
  const GeoPoint on_corner = projection.Unproject(corner);
  ASSERT_EQ(projection.ProjectInteger(on_corner), corner);
  EXPECT_EQ(Names(airspaces.QueryWithinRange(on_corner, 0)), (std::set<std::string>{"C"}));
  const GeoPoint beyond = projection.Unproject(FlatGeoPoint(corner.x + 2, corner.y));
  EXPECT_TRUE(airspaces.QueryWithinRange(beyond, 0).empty());

  /* inside: the shape, then the band */
  EXPECT_EQ(Names(airspaces.QueryInside(FromDegrees(47.75, 9.35))),
            (std::set<std::string>{"B"}));
  EXPECT_TRUE(airspaces.QueryInside(At(FromDegrees(47.75, 9.35), 500)).empty());
  EXPECT_EQ(Names(airspaces.QueryInside(At(FromDegrees(47.75, 9.35), 1500))),
            (std::set<std::string>{"B"}));
  /* inside the circle's box but outside the circle */
  EXPECT_EQ(Names(airspaces.QueryInside(FindLatitudeLongitude(FromDegrees(47.55, 9.05),
                                                              Angle::Degrees(45), 2150))),
            (std::set<std::string>{"A"}));

  /* the callback form sees the same */
  std::set<std::string> seen;
  airspaces.QueryWithinRange(FromDegrees(47.55, 9.05), 40000, [&seen](const Airspace &v) {
    seen.insert(v.GetAirspace().GetName());
  });
  EXPECT_EQ(seen, (std::set<std::string>{"A", "B", "D"}));

  /* segments: boxes the segment meets, not just its bounding box */
  EXPECT_EQ(Names(airspaces.QueryIntersecting(FromDegrees(47.45, 8.9),
                                              FromDegrees(47.85, 9.5))),
            (std::set<std::string>{"A", "B", "D"}));
  /* this one's bounding box overlaps B's, the segment passes below it */
  EXPECT_TRUE(airspaces.QueryIntersecting(FromDegrees(47.85, 9.2),
                                          FromDegrees(47.65, 9.31)).empty());
}

TEST(Airspaces, VisitIntersecting)
{
  Database db;
  const GeoPoint start = FromDegrees(47.55, 9.04), end = FromDegrees(47.55, 9.06);

  /* within A and D: D's crossing runs beyond the end; A is crossed
     nowhere */
  Recorder crossed;
  db.airspaces.VisitIntersecting(start, end, false, crossed);
  EXPECT_EQ(crossed.Count("D"), 1u);
  EXPECT_EQ(crossed.Count("A"), 0u);

  /* with the inside ones: A once with (start, end), D a second time */
  Recorder all;
  db.airspaces.VisitIntersecting(start, end, true, all);
  EXPECT_EQ(all.Count("A"), 1u);
  EXPECT_EQ(all.Count("D"), 2u);
  for (const auto &[name, v] : all.visits) {
    if (name == "A") {
      ASSERT_EQ(v.size(), 1u);
      EXPECT_EQ(v[0].first, start);
      EXPECT_EQ(v[0].second, end);
    }
  }

  /* across B from outside */
  Recorder across;
  db.airspaces.VisitIntersecting(FromDegrees(47.75, 9.2), FromDegrees(47.75, 9.5),
                                 true, across);
  ASSERT_EQ(across.visits.size(), 1u);
  EXPECT_EQ(across.visits[0].first, "B");
  ASSERT_EQ(across.visits[0].second.size(), 1u);
  EXPECT_NEAR(across.visits[0].second[0].first.longitude.Degrees(), 9.3, 0.002);
  EXPECT_NEAR(across.visits[0].second[0].second.longitude.Degrees(), 9.4, 0.002);
}

/* The QNH is applied once per whole hectopascal; an Add() makes the next
   one apply in full. */
TEST(Airspaces, FlightLevelsAndActivity)
{
  Airspaces airspaces;
  auto fl = Square("FL", 47.5, 9.0, 0.1, AirspaceAltitude::MSL(0),
                   AirspaceAltitude::FlightLevel(100));
  airspaces.Add(fl);
  airspaces.Optimise();

  const auto qnh = [](double hpa) { return AtmosphericPressure::HectoPascal(hpa); };
  const double fl100 = 100 * 30.4799999536704;

  airspaces.SetFlightLevels(qnh(1030.2));
  EXPECT_DOUBLE_EQ(fl->GetTop().altitude, qnh(1030.2).PressureToQNHAltitude(fl100));
  /* the same hectopascal: no walk */
  airspaces.SetFlightLevels(qnh(1030.9));
  EXPECT_DOUBLE_EQ(fl->GetTop().altitude, qnh(1030.2).PressureToQNHAltitude(fl100));
  airspaces.SetFlightLevels(qnh(1003));
  EXPECT_DOUBLE_EQ(fl->GetTop().altitude, qnh(1003).PressureToQNHAltitude(fl100));
  EXPECT_LT(fl->GetTop().altitude, fl100);

  /* an Add() resets the stored QNH */
  airspaces.Add(Square("Other", 48, 9, 0.1));
  airspaces.Optimise();
  EXPECT_EQ(airspaces.GetQNH().GetHectoPascal(), 0);
  fl->SetFlightLevel(qnh(1013.25));
  airspaces.SetFlightLevels(qnh(1003));
  EXPECT_DOUBLE_EQ(fl->GetTop().altitude, qnh(1003).PressureToQNHAltitude(fl100));

  /* weekdays */
  fl->SetDays(0x41);
  airspaces.SetActivity(1 << 1);
  EXPECT_FALSE(fl->IsActive());
  EXPECT_EQ(airspaces.GetDayMask(), 1 << 1);
  fl->SetActivity(0xff);
  airspaces.SetActivity(1 << 1);
  /* unchanged mask: no walk */
  EXPECT_TRUE(fl->IsActive());
  airspaces.SetActivity(1 << 0);
  EXPECT_TRUE(fl->IsActive());
  airspaces.SetActivity(1 << 3);
  EXPECT_FALSE(fl->IsActive());
}

/* Swap() exchanges the contents, the index and the applied QNH and day
   mask; each database keeps its own serial and advances it, and the
   queries of both work in their new projections. */
TEST(Airspaces, Swap)
{
  Database live;
  live.airspaces.SetFlightLevels(AtmosphericPressure::HectoPascal(1020));
  live.airspaces.SetActivity(1 << 2);
  const unsigned live_serial = live.airspaces.GetSerial();

  Airspaces fresh;
  fresh.Add(Square("N", 50.0, 8.0, 0.1));
  fresh.Add(Square("M", 50.3, 8.3, 0.1));
  fresh.Optimise();
  const unsigned fresh_serial = fresh.GetSerial();

  live.airspaces.Swap(fresh);

  EXPECT_EQ(AllNames(live.airspaces), (std::set<std::string>{"N", "M"}));
  EXPECT_EQ(AllNames(fresh), (std::set<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(live.airspaces.GetSerial(), live_serial + 1);
  EXPECT_EQ(fresh.GetSerial(), fresh_serial + 1);

  /* the live one has no QNH and no weekday applied: the next ones
     apply in full; the old state went with the old contents */
  EXPECT_EQ(live.airspaces.GetQNH().GetHectoPascal(), 0);
  EXPECT_EQ(live.airspaces.GetDayMask(), 0xff);
  EXPECT_EQ(fresh.GetQNH().GetHectoPascal(), 1020);
  EXPECT_EQ(fresh.GetDayMask(), 1 << 2);

  EXPECT_EQ(Names(live.airspaces.QueryInside(FromDegrees(50.05, 8.05))),
            (std::set<std::string>{"N"}));
  EXPECT_EQ(Names(fresh.QueryInside(FromDegrees(47.55, 9.05))),
            (std::set<std::string>{"A", "D"}));

  /* pending airspaces move with the contents */
  Airspaces queued;
  queued.Add(Circle("P", 47.0, 7.0, 1000));
  live.airspaces.Swap(queued);
  EXPECT_EQ(live.airspaces.GetSize(), 0u);
  EXPECT_FALSE(live.airspaces.IsEmpty());
  live.airspaces.Optimise();
  EXPECT_EQ(AllNames(live.airspaces), (std::set<std::string>{"P"}));
  EXPECT_EQ(AllNames(queued), (std::set<std::string>{"N", "M"}));
}

/* Ground levels come from the terrain under each box's centre; no data
   counts as sea level. */
TEST(Airspaces, GroundLevels)
{
  namespace fs = std::filesystem;
  const TestUtil::TempDir dir{"airspace-ground"};
  const fs::path map = dir / "map.zpm";
  {
    const std::string zip = WaypointTest::ZipBuilder().Add("readme.txt", "x").Finish();
    std::ofstream(map, std::ios::binary) << zip;
  }

  RasterTerrain terrain{ZipArchive(map.c_str())};

  /* 64 × 64 pixels of 640 m over 9°..9.5° E, 47.5°..48° N */
  auto &cache = terrain.GetMap().GetTileCache();
  ASSERT_TRUE(cache.SetSize(64, 64, 64, 64, 1, 1));
  cache.SetBounds(9.0, 9.5, 47.5, 48.0);
  SampleMatrix samples;
  ASSERT_TRUE(samples.Create(64, 64));
  for (unsigned row = 0; row < 64; ++row)
    std::fill_n(samples.GetRow(row), 64, 640);
  cache.PutOverviewTile(0, 0, 0, 64, 64, samples);
  terrain.GetMap().UpdateProjection();
  ASSERT_EQ(terrain.GetTerrainHeight(FromDegrees(47.75, 9.25)).GetValue(), 640);

  Airspaces airspaces;
  auto over = Square("Over", 47.6, 9.1, 0.1, AirspaceAltitude::AGL(300),
                     AirspaceAltitude::MSL(3000));
  auto beside = Square("Beside", 46.6, 9.1, 0.1, AirspaceAltitude::AGL(300),
                       AirspaceAltitude::AGL(1000));
  auto sea = Square("Sea", 47.6, 9.3, 0.1, AirspaceAltitude::MSL(300),
                    AirspaceAltitude::FlightLevel(100));
  airspaces.Add(over);
  airspaces.Add(beside);
  airspaces.Add(sea);
  airspaces.Optimise();
  airspaces.SetGroundLevels(terrain);

  EXPECT_EQ(over->GetBase().altitude, 940);
  EXPECT_EQ(over->GetTop().altitude, 3000);
  EXPECT_EQ(beside->GetBase().altitude, 300);
  EXPECT_EQ(beside->GetTop().altitude, 1000);
  EXPECT_EQ(sea->GetBase().altitude, 300);
  EXPECT_DOUBLE_EQ(sea->GetTop().altitude, 100 * 30.4799999536704);
}

/* The route planner's copy: the master's airspaces near a point that
   pass a filter; unchanged selections change nothing. */
TEST(Airspaces, SynchroniseInRange)
{
  Database db;
  db.airspaces.SetFlightLevels(AtmosphericPressure::HectoPascal(1020));
  db.airspaces.SetActivity(1 << 2);

  Airspaces copy;
  const GeoPoint here = FromDegrees(47.55, 9.05);
  const AirspacePredicate all = [](const AbstractAirspace &) { return true; };
  const AirspacePredicate polygons = [](const AbstractAirspace &a) {
    return a.GetShape() == AirspaceShape::POLYGON;
  };

  EXPECT_TRUE(copy.SynchroniseInRange(db.airspaces, here, 40000, all));
  EXPECT_EQ(AllNames(copy), (std::set<std::string>{"A", "B", "D"}));
  EXPECT_EQ(copy.GetQNH().GetHectoPascal(), 1020);
  EXPECT_EQ(copy.GetDayMask(), 1 << 2);
  EXPECT_EQ(copy.GetProjection().GetCenter(), db.airspaces.GetProjection().GetCenter());
  const unsigned serial = copy.GetSerial();

  /* the same selection again */
  EXPECT_FALSE(copy.SynchroniseInRange(db.airspaces, here, 40000, all));
  EXPECT_EQ(copy.GetSerial(), serial);

  /* a change clears the route planner's clearances */
  for (const Airspace &v : copy.QueryAll())
    v.GetAirspace().GetClearance().emplace_back(here);
  EXPECT_TRUE(copy.SynchroniseInRange(db.airspaces, here, 40000, polygons));
  EXPECT_EQ(AllNames(copy), (std::set<std::string>{"A", "B"}));
  EXPECT_NE(copy.GetSerial(), serial);
  for (const Airspace &v : db.airspaces.QueryAll())
    EXPECT_TRUE(v.GetAirspace().GetClearance().empty()) << v.GetAirspace().GetName();

  /* the copy answers queries with the master's boxes */
  EXPECT_EQ(Names(copy.QueryInside(FromDegrees(47.75, 9.35))), (std::set<std::string>{"B"}));
}

/* The airspace reached first within the time limit. */
TEST(Airspaces, FindSoonest)
{
  Airspaces airspaces;
  /* 30 m/s: 6 km in 200 s, 12 km in 400 s */
  const GeoPoint here = FromDegrees(47, 8);
  airspaces.Add(Circle("Near", 47, 8 + 0.1, 1000));
  airspaces.Add(Circle("Far", 47, 8 - 0.2, 1000));
  airspaces.Optimise();

  const auto fallback = InterceptPerformance::Fallback();
  const AirspacePredicate all = [](const AbstractAirspace &) { return true; };
  const AircraftState state = At(here, 1000);

  auto found = airspaces.FindSoonest(state, fallback, all, 3600);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetName(), "Near");

  /* Near is 6.6 km away (220 s), Far 14.2 km (473 s) */
  EXPECT_EQ(airspaces.FindSoonest(state, fallback, all, 200), nullptr);
  EXPECT_NE(airspaces.FindSoonest(state, fallback, all, 230), nullptr);

  const AirspacePredicate not_near = [](const AbstractAirspace &a) {
    return a.GetName() != "Near";
  };
  found = airspaces.FindSoonest(state, fallback, not_near, 3600);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetName(), "Far");
  EXPECT_EQ(airspaces.FindSoonest(state, fallback, not_near, 400), nullptr);
}

TEST(AirspaceVisibility, ClassAndAltitude)
{
  AirspaceRendererSettings renderer;
  renderer.SetDefaults();
  for (auto &c : renderer.classes)
    c.display = false;
  renderer.classes[unsigned(AirspaceClass::CTR)].display = true;
  renderer.classes[unsigned(AirspaceClass::TMZ)].display = true;
  renderer.clip_altitude = 2000;

  AirspaceWarningConfig warning;
  warning.SetDefaults();
  warning.altitude_warning_margin = 100;

  const auto make = [](AirspaceClass c, AirspaceClass type, double base, double top) {
    auto a = Square("V", 47, 8, 0.1, AirspaceAltitude::MSL(base),
                    AirspaceAltitude::MSL(top), c);
    a->SetProperties("V", "", c, type, AirspaceAltitude::MSL(base),
                     AirspaceAltitude::MSL(top));
    return a;
  };

  const AircraftState state = At(FromDegrees(47.05, 8.05), 1500);

  /* class, type, and the type of an unclassified airspace */
  struct ClassCase {
    AirspaceClass airspace_class, type;
    bool visible;
  } class_cases[] = {
    {AirspaceClass::CTR, AirspaceClass::OTHER, true},
    {AirspaceClass::CLASSD, AirspaceClass::OTHER, false},
    {AirspaceClass::CLASSD, AirspaceClass::CTR, true},
    {AirspaceClass::UNCLASSIFIED, AirspaceClass::TMZ, true},
    {AirspaceClass::UNCLASSIFIED, AirspaceClass::OTHER, false},
    {AirspaceClass::CTR, AirspaceClass::CLASSD, true},
  };
  renderer.altitude_mode = 0;
  for (const auto &c : class_cases)
    EXPECT_EQ(AirspaceVisibility(renderer, warning, state)(*make(c.airspace_class, c.type, 0, 1000)),
              c.visible) << unsigned(c.airspace_class) << "/" << unsigned(c.type);

  /* the altitude modes for a CTR above, around and below the aircraft */
  struct AltitudeCase {
    unsigned mode;
    double base, top;
    bool visible;
  } altitude_cases[] = {
    {0, 5000, 6000, true},
    {7, 5000, 6000, true},
    {1, 2000, 3000, true},
    {1, 2001, 3000, false},
    {2, 1550, 3000, true},
    {2, 1650, 3000, false},
    {2, 0, 1450, true},
    {2, 0, 1350, false},
    {3, 1600, 3000, true},
    {3, 1601, 3000, false},
    {3, 0, 100, true},
    {4, 1000, 2000, true},
    {4, 1550, 3000, false},
    {4, 0, 1450, false},
    {5, 0, 50000, false},
  };
  for (const auto &c : altitude_cases) {
    renderer.altitude_mode = uint8_t(c.mode);
    EXPECT_EQ(AirspaceVisibility(renderer, warning, state)(*make(AirspaceClass::CTR, AirspaceClass::OTHER,
                                                                 c.base, c.top)),
              c.visible) << c.mode << " " << c.base << ".." << c.top;
  }
}

/* A clearance follows the type, or the class when there is no type. */
TEST(AirspaceVisibility, Clearance)
{
  AirspaceWarningConfig config;
  config.SetDefaults();
  config.class_clearances.fill(false);
  config.class_clearances[unsigned(AirspaceClass::CTR)] = true;

  const auto make = [](AirspaceClass c, AirspaceClass type) {
    auto a = Square("C", 47, 8, 0.1);
    a->SetProperties("C", "", c, type, AirspaceAltitude::MSL(0), AirspaceAltitude::MSL(1000));
    return a;
  };

  EXPECT_TRUE(IsClearanceAllowed(*make(AirspaceClass::CTR, AirspaceClass::OTHER), config));
  EXPECT_TRUE(IsClearanceAllowed(*make(AirspaceClass::CLASSD, AirspaceClass::CTR), config));
  EXPECT_FALSE(IsClearanceAllowed(*make(AirspaceClass::CTR, AirspaceClass::CLASSD), config));
  EXPECT_FALSE(IsClearanceAllowed(*make(AirspaceClass::CLASSD, AirspaceClass::OTHER), config));
}
