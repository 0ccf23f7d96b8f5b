#include "TaskFileTestUtil.hpp"

#include "Foundation/IO/FileReader.hpp"
#include "Foundation/IO/BufferedReader.hpp"
#include "Foundation/IO/MemoryReader.hpp"
#include "Task/Factory/AbstractTaskFactory.hpp"
#include "Task/File/SeeYouTask.hpp"
#include "Task/File/TaskFile.hpp"
#include "Task/ObservationZones/AnnularSectorZone.hpp"
#include "Task/ObservationZones/CylinderZone.hpp"
#include "Task/ObservationZones/KeyholeZone.hpp"
#include "Task/ObservationZones/LineSectorZone.hpp"
#include "Task/ObservationZones/SymmetricSectorZone.hpp"
#include "Task/Points/AATPoint.hpp"
#include "Task/Points/ASTPoint.hpp"

using namespace TaskFileTest;
using Shape = ObservationZone::Shape;

namespace {

/* Home, TP1 about 30 km north-east, TP2 about 40 km east, TP3 south */
constexpr std::string_view kWaypoints =
  "name,code,country,lat,lon,elev,style,rwdir,rwlen,freq,desc\n"
  "\"Home\",\"H\",DE,4800.000N,01000.000E,500m,2,,,,\n"
  "\"TP1\",\"T1\",DE,4812.000N,01015.000E,600m,1,,,,\n"
  "\"TP2\",\"T2\",DE,4800.000N,01030.000E,700m,1,,,,\n"
  "\"TP3\",\"T3\",DE,4740.000N,01015.000E,800m,1,,,,\n"
  "-----Related Tasks-----\n";

std::unique_ptr<OrderedTask>
Read(std::string_view tasks, unsigned index = 0, const Waypoints *db = nullptr)
{
  const std::string text = std::string{kWaypoints} + std::string{tasks};
  MemoryReader memory{text.data(), text.size()};
  BufferedReader reader{memory};
  return ReadSeeYouTask(reader, DefaultBehaviour(), db, index);
}

double
RadiusOf(const OrderedTask &task, unsigned i)
{
  return static_cast<const CylinderZone &>(task.GetPoint(i)->GetObservationZone()).GetRadius();
}

/** A task of the type from waypoints at the given places, with the zones made by @p zone. */
std::unique_ptr<OrderedTask>
MakeTask(TaskFactoryType type, const std::vector<WaypointPtr> &wps,
         const std::function<std::unique_ptr<ObservationZonePoint>(unsigned, const GeoPoint &)> &zone)
{
  auto task = std::make_unique<OrderedTask>(DefaultBehaviour());
  task->SetFactory(type);
  const auto &b = task->GetTaskBehaviour();
  const auto &s = task->GetOrderedTaskSettings();
  auto &f = task->GetFactory();
  for (unsigned i = 0; i < wps.size(); ++i) {
    auto oz = zone(i, wps[i]->location);
    std::unique_ptr<OrderedTaskPoint> p;
    if (i == 0)
      p = std::make_unique<StartPoint>(std::move(oz), wps[i], b, s);
    else if (i + 1 == wps.size())
      p = std::make_unique<FinishPoint>(std::move(oz), wps[i], b, s);
    else if (type == TaskFactoryType::Aat)
      p = std::make_unique<AATPoint>(std::move(oz), wps[i], b);
    else
      p = std::make_unique<ASTPoint>(std::move(oz), wps[i], b);
    EXPECT_TRUE(f.Append(*p, false));
  }
  return task;
}

WaypointPtr
NewWaypoint(const char *name, double lon, double lat, double elevation = -1)
{
  Waypoint wp(GeoPoint::FromDegrees(lon, lat));
  wp.name = name;
  if (elevation >= 0)
    wp.SetElevation(elevation);
  return std::make_shared<const Waypoint>(std::move(wp));
}

} // namespace

TEST(CupTask, TaskLineFields)
{
  /* name, take-off, start, finish, landing */
  const auto task = Read("\"Task A\",\"Home\",\"TP1\",\"TP2\",\"Home\"\n");
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->GetFactoryType(), TaskFactoryType::Racing);
  ASSERT_EQ(task->TaskSize(), 2u);
  EXPECT_EQ(task->GetPoint(0)->GetWaypoint().name, "TP1");
  EXPECT_EQ(task->GetPoint(1)->GetWaypoint().name, "TP2");
  EXPECT_EQ(task->GetPoint(0)->GetType(), TaskPointType::Start);
  EXPECT_EQ(task->GetPoint(1)->GetType(), TaskPointType::Finish);
  for (unsigned i = 0; i < 2; ++i) {
    EXPECT_EQ(ShapeOf(*task, i), Shape::FaiSector);
    EXPECT_DOUBLE_EQ(RadiusOf(*task, i), 1000);
  }

  struct Case {
    const char *tasks;
    unsigned index;
    const char *why;
  };
  const Case none[] = {
    {"\"Task A\",\"Home\",\"TP1\",\"Home\",,,\n", 0, "four fields and empty ones"},
    {"\"Task A\",\"Home\",\"TP1\",\"Nowhere\",\"Home\"\n", 0, "unknown point"},
    {"\"Task A\",\"Home\",\"TP1\",\"TP2\",\"Home\"\n", 1, "no second task"},
  };
  for (const auto &c : none)
    EXPECT_EQ(Read(c.tasks, c.index), nullptr) << c.why;

  /* without the marker there is no task section */
  const std::string no_marker = std::string{kWaypoints.substr(0, kWaypoints.find("-----"))} +
    "\"Task A\",\"Home\",\"TP1\",\"TP2\",\"Home\"\n";
  EXPECT_EQ(ReadSeeYouTask(no_marker, DefaultBehaviour(), 0), nullptr);

  /* the second task, numbered by task lines; a line starting with a comma is a task too */
  const auto second = Read("\"A\",\"Home\",\"TP1\",\"TP2\",\"Home\"\nObsZone=0,Style=0,R1=900m\n"
                           ",\"Home\",\"TP2\",\"TP3\",\"TP1\",\"Home\"\n", 1);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(second->TaskSize(), 3u);
  EXPECT_EQ(second->GetPoint(0)->GetWaypoint().name, "TP2");
  /* the first task's zone lines do not leak into the second */
  EXPECT_EQ(ShapeOf(*second, 0), Shape::FaiSector);
}

/* Real files write an unknown take-off or landing as an empty quoted
   field: it counts as a field, so the point before it is the finish. */
TEST(CupTask, QuotedEmptyLanding)
{
  const std::string waypoints =
    "name,code,country,lat,lon,elev,style,rwdir,rwlen,freq,desc\n"
    "\"Start\",\"S\",DE,4800.000N,01000.000E,500m,1,,,,\n"
    "\"TP1\",\"T1\",DE,4812.000N,01015.000E,600m,1,,,,\n"
    "\"TP2\",\"T2\",DE,4800.000N,01030.000E,700m,1,,,,\n"
    "\"TP3\",\"T3\",DE,4740.000N,01015.000E,800m,1,,,,\n"
    "\"Finish\",\"F\",DE,4801.000N,01001.000E,500m,1,,,,\n"
    "-----Related Tasks-----\n";

  struct Case {
    const char *line;
    std::vector<std::string> points;
  };
  const Case cases[] = {
    {"\"Task\",\"\",\"Start\",\"TP1\",\"TP2\",\"TP3\",\"Finish\",\"\"",
     {"Start", "TP1", "TP2", "TP3", "Finish"}},
    /* unquoted empty fields after it are padding */
    {"\"Task\",\"\",\"Start\",\"TP1\",\"Finish\",\"\",,,", {"Start", "TP1", "Finish"}},
    {"\"Task\",\"\",\"Start\",\"TP1\",\"Finish\", \"\" ", {"Start", "TP1", "Finish"}},
    /* unquoted, the empty landing is padding: the finish becomes the landing */
    {"\"Task\",\"\",\"Start\",\"TP1\",\"TP2\",\"Finish\",", {"Start", "TP1", "TP2"}},
    {"\"Task\",\"\",\"Start\",\"Finish\",\"\"", {"Start", "Finish"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    const auto task = ReadSeeYouTask(waypoints + c.line + "\n", DefaultBehaviour(), 0);
    ASSERT_NE(task, nullptr);
    ASSERT_EQ(task->TaskSize(), c.points.size());
    for (unsigned i = 0; i < c.points.size(); ++i)
      EXPECT_EQ(task->GetPoint(i)->GetWaypoint().name, c.points[i]);
    EXPECT_EQ(task->GetPoint(0)->GetType(), TaskPointType::Start);
    EXPECT_EQ(task->GetPoint(c.points.size() - 1)->GetType(), TaskPointType::Finish);
  }

  /* too few fields, quoted or not */
  EXPECT_EQ(ReadSeeYouTask(waypoints + "\"Task\",\"\",\"Start\",\"\"\n",
                           DefaultBehaviour(), 0), nullptr);
}

TEST(CupTask, Options)
{
  struct Case {
    const char *options;
    TaskFactoryType type;
    unsigned min_time;
  };
  const Case cases[] = {
    {"Options,WpDis=False,TaskTime=03:30", TaskFactoryType::Aat, 12600},
    {"Options,WpDis=False,TaskTime=3:30", TaskFactoryType::Aat, 0},
    {"Options,WpDis=False,TaskTime=02", TaskFactoryType::Aat, 7200},
    {"Options,TaskTime=01:02:03,WpDis=False", TaskFactoryType::Aat, 3723},
    {"Options,WpDis=False,TaskTime=01:00:00,TaskTime=00:30", TaskFactoryType::Aat, 1800},
    {"Options,WpDis=True,TaskTime=03:30", TaskFactoryType::Racing, 0},
    {"Options,WpDis=false", TaskFactoryType::Racing, 0},
    {"options,WpDis=False", TaskFactoryType::Racing, 0},
  };
  for (const auto &c : cases) {
    const auto task = Read(std::string{"\"T\",\"Home\",\"TP1\",\"TP2\",\"TP3\",\"Home\"\n"} +
                           c.options + "\n");
    ASSERT_NE(task, nullptr) << c.options;
    EXPECT_EQ(task->GetFactoryType(), c.type) << c.options;
    if (c.type == TaskFactoryType::Aat) {
      EXPECT_EQ(task->GetOrderedTaskSettings().aat_min_time, c.min_time) << c.options;
    }
    EXPECT_EQ(task->GetPoint(1)->GetType(),
              c.type == TaskFactoryType::Aat ? TaskPointType::Aat : TaskPointType::Ast);
  }
}

TEST(CupTask, ZoneRules)
{
  struct Case {
    const char *options; /* "" for racing */
    const char *zone;    /* the ObsZone line */
    unsigned point;
    Shape shape;
    double radius;
    double inner = -1;
    double angle = -1; /* degrees, symmetric sectors */
  };
  const char *aat = "Options,WpDis=False\n";
  const Case cases[] = {
    {"", "ObsZone=30,Style=0,R1=2000m", 1, Shape::FaiSector, 10000},
    {"", "ObsZone=1x,Style=0,R1=2000m", 1, Shape::FaiSector, 10000},
    {"", "ObsZone=-1,Style=0,R1=2000m", 1, Shape::FaiSector, 10000},
    {"", "ObsZone=1,Style=0,R1=2000m", 1, Shape::Cylinder, 2000},
    {"", "ObsZone=1,Style=0,R1=1.5nm", 1, Shape::Cylinder, 2778},
    {"", "ObsZone=1,Style=0,R1=10km", 1, Shape::Cylinder, 500},
    {"", "ObsZone=1,Style=1,R1=10000m,A1=45,R2=500m,A2=180", 1, Shape::CustomKeyhole, 10000, 500, 90},
    {"", "ObsZone=1,Style=1,R1=20000m,A1=45,R2=500m,A2=180", 1, Shape::BgaFixedCourse, 20000, 500, 90},
    {"", "ObsZone=1,Style=1,R1=10000m,A1=90,R2=500m,A2=180", 1, Shape::BgaEnhancedOption, 10000, 500, 180},
    {"", "ObsZone=1,Style=1,R1=2000m,A1=45", 1, Shape::SymmetricQuadrant, 2000, -1, 90},
    /* an FAI-style sector keeps a radius of its own */
    {"", "ObsZone=1,Style=1,R1=5000m,A1=45", 1, Shape::FaiSector, 5000, -1, 90},
    {"", "ObsZone=1,Style=1,R1=20000m,A1=45", 1, Shape::FaiSector, 20000, -1, 90},
    {"", "ObsZone=1,Style=1,R1=10000.3m,A1=45", 1, Shape::FaiSector, 10000, -1, 90},
    {"", "ObsZone=0,Style=1,R1=20000m,A1=45", 0, Shape::FaiSector, 20000, -1, 90},
    {"", "ObsZone=0,Style=1,A1=45", 0, Shape::FaiSector, 1000, -1, 90},
    {"", "ObsZone=1,Style=1", 1, Shape::FaiSector, 10000, -1, 90},
    {"", "ObsZone=1,Style=1,A1=30", 1, Shape::SymmetricQuadrant, 3000, -1, 60},
    {"", "ObsZone=1,Style=1,R1=800m,A1=180", 1, Shape::Cylinder, 800},
    {"", "ObsZone=1,Style=3,R1=800m", 1, Shape::FaiSector, 10000},
    {"", "ObsZone=1,Style=0,R1=800m,Line=1", 1, Shape::Cylinder, 800},
    {"", "ObsZone=0,Style=2,R1=2500m,Line=1", 0, Shape::Line, 2500},
    {"", "ObsZone=2,Style=3,R1=500m,Line=1", 2, Shape::Line, 500},
    {"", "ObsZone=0,Style=2,R1=5000m,A1=180,MaxAlt=1500m", 0, Shape::Cylinder, 5000},
    {aat, "ObsZone=0,Style=2,R1=3000m,A1=45", 0, Shape::Cylinder, 3000},
    {aat, "ObsZone=1,Style=1,R1=20000m,A1=45", 1, Shape::AnnularSector, 20000, 200},
    {aat, "ObsZone=1,Style=1,R1=20000m,A1=45,A2=90", 1, Shape::Sector, 20000},
    {aat, "ObsZone=1,Style=1,R1=20000m,A1=180", 1, Shape::Cylinder, 20000},
  };
  for (const auto &c : cases) {
    const auto task = Read(std::string{"\"T\",\"Home\",\"TP1\",\"TP2\",\"TP3\",\"Home\"\n"} +
                           c.options + c.zone + "\n");
    ASSERT_NE(task, nullptr) << c.zone;
    ASSERT_EQ(task->TaskSize(), 3u);
    const unsigned i = c.point > 2 ? 2 : c.point;
    const auto &oz = task->GetPoint(i)->GetObservationZone();
    ASSERT_EQ(oz.GetShape(), c.shape) << c.zone;
    EXPECT_NEAR(RadiusOf(*task, i), c.radius, 1e-6) << c.zone;
    if (c.inner >= 0) {
      const double inner = c.shape == Shape::AnnularSector
        ? static_cast<const AnnularSectorZone &>(oz).GetInnerRadius()
        : static_cast<const KeyholeZone &>(oz).GetInnerRadius();
      EXPECT_DOUBLE_EQ(inner, c.inner) << c.zone;
    }
    if (c.angle >= 0) {
      EXPECT_NEAR(static_cast<const SymmetricSectorZone &>(oz).GetSectorAngle().Degrees(),
                  c.angle, 1e-6) << c.zone;
    }
  }
}

TEST(CupTask, StartHeightAndAreaDirection)
{
  const auto task = Read("\"T\",\"Home\",\"TP1\",\"TP2\",\"TP3\",\"Home\"\n"
                         "ObsZone=0,Style=2,R1=5000m,A1=180,MaxAlt=1500m\n");
  ASSERT_NE(task, nullptr);
  const auto &start = task->GetOrderedTaskSettings().start_constraints;
  EXPECT_EQ(start.max_height, 1500u);
  EXPECT_EQ(start.max_height_ref, AltitudeReference::Msl);

  const auto feet = Read("\"T\",\"Home\",\"TP1\",\"TP2\",\"Home\"\nObsZone=0,MaxAlt=5000ft\n");
  ASSERT_NE(feet, nullptr);
  EXPECT_EQ(feet->GetOrderedTaskSettings().start_constraints.max_height, 1524u);

  /* the default style faces away from the bisector of next and start */
  const auto aat = Read("\"T\",\"Home\",\"TP1\",\"TP2\",\"TP3\",\"Home\"\n"
                        "Options,WpDis=False\nObsZone=1,Style=1,R1=20000m,A1=45\n");
  ASSERT_NE(aat, nullptr);
  const auto &zone = static_cast<const AnnularSectorZone &>(aat->GetPoint(1)->GetObservationZone());
  const GeoPoint l = aat->GetPoint(1)->GetWaypoint().location;
  const Angle from_next = aat->GetPoint(2)->GetWaypoint().location.EllipsoidBearing(l);
  const Angle from_start = aat->GetPoint(0)->GetWaypoint().location.EllipsoidBearing(l);
  const Angle mid = from_start.Fraction(from_next, 0.5).AsBearing();
  const Angle centre = (zone.GetStartRadial() + Angle::Degrees(45)).AsBearing();
  EXPECT_LT(std::fabs((centre - mid).AsDelta().Degrees()), 0.01);
  EXPECT_NEAR((zone.GetEndRadial() - zone.GetStartRadial()).AsBearing().Degrees(), 90, 1e-6);
}

TEST(CupTask, DatabaseWaypoints)
{
  Waypoints db;
  /* TP1 of the file, 5 m off, under another name; TP2 under its own name, 50 m off */
  const double m = 1 / 111195.;
  const auto near = AddWaypoint(db, "Other", GeoPoint::FromDegrees(10.25, 48.2 + 5 * m));
  const auto far = AddWaypoint(db, "TP2", GeoPoint::FromDegrees(10.5, 48 + 50 * m));
  db.Optimise();

  const auto task = Read("\"T\",\"Home\",\"TP1\",\"TP2\",\"Home\"\n", 0, &db);
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->GetPoint(0)->GetWaypointPtr(), near);
  EXPECT_NE(task->GetPoint(1)->GetWaypointPtr(), far);
  EXPECT_EQ(task->GetPoint(1)->GetWaypoint().name, "TP2");
  EXPECT_EQ(db.LookupName("TP1"), nullptr);
}

TEST(CupTask, WriterPreconditions)
{
  const auto tp1 = NewWaypoint("TP1", 10, 48, 500);
  const auto tp2 = NewWaypoint("TP2", 10.3, 48.2);
  const auto tp3 = NewWaypoint("TP3", 10.6, 48);

  const auto quadrant = [](double radius) {
    return [radius](unsigned i, const GeoPoint &l) -> std::unique_ptr<ObservationZonePoint> {
      if (i == 1)
        return std::make_unique<SymmetricSectorZone>(l, radius);
      return std::make_unique<CylinderZone>(l, 1000.);
    };
  };

  EXPECT_FALSE(WriteSeeYouTask(*MakeTask(TaskFactoryType::Racing, {tp1, tp2, tp3}, quadrant(5000))));
  const auto text = WriteSeeYouTask(*MakeTask(TaskFactoryType::Racing, {tp1, tp2, tp3}, quadrant(2000)));
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\nObsZone=1,Style=1,R1=2000m,A1=45\n"), std::string::npos) << *text;

  /* an FAI-style sector of its own radius is written as read */
  const auto big = Read("\"T\",\"Home\",\"TP1\",\"TP2\",\"TP3\",\"Home\"\n"
                        "ObsZone=1,Style=1,R1=20000m,A1=45\n");
  ASSERT_NE(big, nullptr);
  const auto big_text = WriteSeeYouTask(*big);
  ASSERT_TRUE(big_text);
  EXPECT_NE(big_text->find("\nObsZone=1,Style=1,R1=20000m,A1=45\n"), std::string::npos)
    << *big_text;
  const auto again = ReadSeeYouTask(*big_text, DefaultBehaviour(), 0);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(ShapeOf(*again, 1), Shape::FaiSector);
  EXPECT_DOUBLE_EQ(RadiusOf(*again, 1), 20000);

  /* the FAI default sizes: the style alone */
  const auto fai = WriteSeeYouTask(*MakeTask(TaskFactoryType::Racing, {tp1, tp2, tp3},
    [](unsigned i, const GeoPoint &l) -> std::unique_ptr<ObservationZonePoint> {
      return SymmetricSectorZone::CreateFaiSector(l, i == 1);
    }));
  ASSERT_TRUE(fai);
  EXPECT_NE(fai->find("ObsZone=0,Style=1\nObsZone=1,Style=1\nObsZone=2,Style=1\n"),
            std::string::npos) << *fai;

  const auto cylinders = [](unsigned, const GeoPoint &l) -> std::unique_ptr<ObservationZonePoint> {
    return std::make_unique<CylinderZone>(l, 1000.);
  };
  struct Case {
    std::function<void(OrderedTask &)> change;
    const char *why;
  };
  const Case refused[] = {
    {[](OrderedTask &t) { t.SetFactory(TaskFactoryType::FaiGeneral); }, "type"},
    {[](OrderedTask &t) {
       auto s = t.GetOrderedTaskSettings();
       s.finish_constraints.min_height = 100;
       t.SetOrderedTaskSettings(s);
     }, "finish height"},
    {[](OrderedTask &t) {
       auto s = t.GetOrderedTaskSettings();
       s.start_constraints.max_height = 1000;
       s.start_constraints.max_height_ref = AltitudeReference::Agl;
       t.SetOrderedTaskSettings(s);
     }, "start height above ground"},
    {[&](OrderedTask &t) { t.GetFactory().AppendOptionalStart(tp3); }, "optional start"},
    {[](OrderedTask &t) { while (t.TaskSize() > 1) t.Remove(t.TaskSize() - 1); }, "one point"},
  };
  for (const auto &c : refused) {
    auto task = MakeTask(TaskFactoryType::Racing, {tp1, tp2, tp3}, cylinders);
    ASSERT_TRUE(WriteSeeYouTask(*task));
    c.change(*task);
    EXPECT_FALSE(WriteSeeYouTask(*task)) << c.why;
  }

  /* keyholes of a German kind and a BGA start sector have no form */
  EXPECT_FALSE(WriteSeeYouTask(*MakeTask(TaskFactoryType::Racing, {tp1, tp2, tp3},
    [](unsigned i, const GeoPoint &l) -> std::unique_ptr<ObservationZonePoint> {
      if (i == 1)
        return KeyholeZone::CreateDaecKeyhole(l);
      return std::make_unique<CylinderZone>(l, 1000.);
    })));
}

TEST(CupTask, WrittenTextAndNames)
{
  const auto tp1 = NewWaypoint("TP1", 10.5, 48.25, 512.3);
  const auto tp2 = NewWaypoint("", 10.75, 48.5);
  const auto tp3 = NewWaypoint("Quote \"Q\"", -0.5, -33.75, 100);
  const auto same = NewWaypoint("TP1", 10.5, 48.25);
  const auto moved = NewWaypoint("TP1", 10.5, 48.25 + 50 / 111195.);
  const auto cylinders = [](unsigned, const GeoPoint &l) -> std::unique_ptr<ObservationZonePoint> {
    return std::make_unique<CylinderZone>(l, 1500.);
  };

  auto task = MakeTask(TaskFactoryType::Racing, {tp1, tp2, same, tp3}, cylinders);
  task->SetName("My task");
  const auto text = WriteSeeYouTask(*task);
  ASSERT_TRUE(text);
  const std::string expected =
    "CUP:name,code,country,lat,lon,elev,style,rwdir,rwlen,rwwidth,freq,desc\n"
    "\"TP1\",\"\",,4815.000N,01030.000E,512.3m,1\n"
    "\"TP\",\"\",,4830.000N,01045.000E,,1\n"
    "\"Quote \"\"Q\"\"\",\"\",,3345.000S,00030.000W,100m,1\n"
    "-----Related Tasks-----\n"
    "\"My task\",\"TP1\",\"TP1\",\"TP\",\"TP1\",\"Quote \"\"Q\"\"\",\"Quote \"\"Q\"\"\"\n"
    "Options,WpDis=True\n"
    "ObsZone=0,Style=0,R1=1500m,A1=180\n"
    "ObsZone=1,Style=0,R1=1500m,A1=180\n"
    "ObsZone=2,Style=0,R1=1500m,A1=180\n"
    "ObsZone=3,Style=0,R1=1500m,A1=180\n";
  EXPECT_EQ(*text, expected);

  /* read back: the same points and zones */
  const auto back = ReadSeeYouTask(std::string_view{*text}.substr(4), DefaultBehaviour(), 0);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->TaskSize(), 4u);
  EXPECT_EQ(back->GetPoint(3)->GetWaypoint().name, "Quote \"Q\"");
  for (unsigned i = 0; i < 4; ++i) {
    EXPECT_EQ(ShapeOf(*back, i), Shape::Cylinder);
    EXPECT_DOUBLE_EQ(RadiusOf(*back, i), 1500);
    EXPECT_LT(back->GetPoint(i)->GetWaypoint().location.Distance(
                task->GetPoint(i)->GetWaypoint().location), 2.);
  }

  /* 50 m apart: the second gets a suffix */
  const auto two = WriteSeeYouTask(*MakeTask(TaskFactoryType::Racing, {tp1, tp2, moved, tp3}, cylinders));
  ASSERT_TRUE(two);
  EXPECT_NE(two->find("\n\"TP1 2\",\"\",,"), std::string::npos) << *two;
  EXPECT_NE(two->find(",\"TP1\",\"TP\",\"TP1 2\","), std::string::npos) << *two;
}

TEST(CupTask, AreaTaskWrittenAndReadBack)
{
  const auto a = NewWaypoint("A", 10, 48);
  const auto b = NewWaypoint("B", 10.5, 48.3);
  const auto c = NewWaypoint("C", 11, 48);
  auto task = MakeTask(TaskFactoryType::Aat, {a, b, c},
    [](unsigned i, const GeoPoint &l) -> std::unique_ptr<ObservationZonePoint> {
      if (i == 1)
        return std::make_unique<AnnularSectorZone>(l, 20000., Angle::Degrees(300),
                                                   Angle::Degrees(60), 5000.);
      return std::make_unique<CylinderZone>(l, 3000.);
    });
  auto s = task->GetOrderedTaskSettings();
  s.aat_min_time = 3 * 3600 + 25 * 60 + 7;
  s.start_constraints.max_height = 1200;
  s.start_constraints.max_height_ref = AltitudeReference::Msl;
  task->SetOrderedTaskSettings(s);

  const auto text = WriteSeeYouTask(*task);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\nOptions,WpDis=False,TaskTime=03:25:07\n"), std::string::npos) << *text;
  EXPECT_NE(text->find("\nObsZone=0,Style=0,R1=3000m,A1=180,MaxAlt=1200m\n"), std::string::npos);
  EXPECT_NE(text->find("\nObsZone=1,Style=0,R1=20000m,A1=60,A12=180,R2=5000m,A2=0\n"),
            std::string::npos) << *text;

  const auto back = ReadSeeYouTask(std::string_view{*text}.substr(4), DefaultBehaviour(), 0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetFactoryType(), TaskFactoryType::Aat);
  EXPECT_EQ(back->GetOrderedTaskSettings().aat_min_time, s.aat_min_time);
  EXPECT_EQ(back->GetOrderedTaskSettings().start_constraints.max_height, 1200u);
  const auto &zone = static_cast<const AnnularSectorZone &>(back->GetPoint(1)->GetObservationZone());
  ASSERT_EQ(zone.GetShape(), Shape::AnnularSector);
  EXPECT_NEAR(zone.GetStartRadial().Degrees(), 300, 1e-6);
  EXPECT_NEAR(zone.GetEndRadial().Degrees(), 60, 1e-6);
  EXPECT_DOUBLE_EQ(zone.GetInnerRadius(), 5000);
  EXPECT_DOUBLE_EQ(zone.GetRadius(), 20000);
}

TEST(CupTask, PublicFiles)
{
  struct Case {
    const char *file;
    std::vector<std::string> names;
    std::vector<unsigned> sizes;
  };
  const Case cases[] = {
    {"SAlps21v5.cup",
     {"752.1 FAI triangle", "500 FAI ovest II", "TSK 564.6 Triangle", "TSK 502.9 FAI triangle",
      "TSK 614.6 Out and return", "TSK 601.3 FAI triangle", "500 FAI ovest", "750fai NE",
      "755.9 FAI NOvest", "TSK 501.8 Out and return", "TSK 750.8 FAI triangle", "500 FAI nord"},
     {4, 4, 4, 4, 3, 4, 4, 4, 4, 3, 4, 4}},
    {"aerofiles-simple.cup", {"3 turnpoints"}, {5}},
  };
  for (const auto &c : cases) {
    const std::string path = std::string{ZEPLOR_SHARED_DATA_DIR} + "/waypoints/" + c.file;
    const auto file = TaskFile::Create(path.c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetList(), c.names) << c.file;

    for (unsigned i = 0; i < c.sizes.size(); ++i) {
      const auto task = file->GetTask(DefaultBehaviour(), nullptr, i);
      ASSERT_NE(task, nullptr) << c.file << " " << i;
      EXPECT_EQ(task->TaskSize(), c.sizes[i]) << c.file << " " << i;
      EXPECT_EQ(task->GetFactoryType(), TaskFactoryType::Racing);
      task->UpdateGeometry();
      EXPECT_FALSE(IsError(task->CheckTask())) << c.file << " " << i;
    }
    EXPECT_EQ(file->GetTask(DefaultBehaviour(), nullptr, unsigned(c.sizes.size())), nullptr);
  }

  /* the triangle's turn zones: Style=1, R1=1000m, A1=45 is a 1 km quadrant */
  const std::string salps = std::string{ZEPLOR_SHARED_DATA_DIR} + "/waypoints/SAlps21v5.cup";
  const auto task = TaskFile::GetTaskByIndex(salps.c_str(), DefaultBehaviour(), nullptr, 2);
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->GetPoint(0)->GetWaypoint().name, "PASSUD");
  EXPECT_EQ(ShapeOf(*task, 1), Shape::SymmetricQuadrant);
  EXPECT_DOUBLE_EQ(RadiusOf(*task, 1), 1000);

  /* the waypoint file without tasks lists none */
  const std::string cu20 = std::string{ZEPLOR_SHARED_DATA_DIR} + "/waypoints/cu20.cup";
  EXPECT_TRUE(TaskFile::Create(cu20.c_str())->GetList().empty());
}
