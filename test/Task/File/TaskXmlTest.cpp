#include "TaskFileTestUtil.hpp"

#include "Task/Factory/AbstractTaskFactory.hpp"
#include "Task/ObservationZones/AnnularSectorZone.hpp"
#include "Task/ObservationZones/CylinderZone.hpp"
#include "Task/ObservationZones/KeyholeZone.hpp"
#include "Task/ObservationZones/LineSectorZone.hpp"
#include "Task/ObservationZones/SectorZone.hpp"
#include "Task/ObservationZones/SymmetricSectorZone.hpp"
#include "Task/Points/AATPoint.hpp"
#include "Task/Points/ASTPoint.hpp"

using namespace TaskFileTest;
using Shape = ObservationZone::Shape;

namespace {

std::string
Doc(std::string_view attributes, std::string_view points)
{
  return "<Task " + std::string{attributes} + ">" + std::string{points} + "</Task>";
}

} // namespace

TEST(TaskXml, TaskTypeKeywords)
{
  struct Case {
    const char *xml;
    TaskFactoryType type;
  };
  const Case cases[] = {
    {"<Task/>", TaskFactoryType::FaiGeneral},
    {"<Task type=\"Racing\"/>", TaskFactoryType::FaiGeneral},
    {"<Task type=\"rt\"/>", TaskFactoryType::FaiGeneral},
    {"<Task type=\"RT\"/>", TaskFactoryType::Racing},
    {"<Task type=\"AAT\"/>", TaskFactoryType::Aat},
    {"<Task type=\"FAIOR\"/>", TaskFactoryType::FaiOutAndReturn},
    {"<Task type=\"Touring\"/>", TaskFactoryType::Touring},
  };
  for (const auto &c : cases) {
    const auto task = ReadXml(c.xml);
    EXPECT_EQ(task->GetFactoryType(), c.type) << c.xml;
    EXPECT_EQ(task->TaskSize(), 0u);
    EXPECT_TRUE(task->GetName().empty());
  }

  /* no attributes: the FAI general type's own rules */
  OrderedTask reference{DefaultBehaviour()};
  reference.SetFactory(TaskFactoryType::FaiGeneral);
  const auto empty = ReadXml("<Task/>");
  const auto &a = empty->GetOrderedTaskSettings();
  const auto &b = reference.GetOrderedTaskSettings();
  EXPECT_EQ(a.aat_min_time, b.aat_min_time);
  EXPECT_EQ(a.start_constraints.max_height, b.start_constraints.max_height);
  EXPECT_EQ(a.finish_constraints.fai_finish, b.finish_constraints.fai_finish);
  /* one setting: the start follows the finish */
  EXPECT_EQ(a.start_constraints.fai_start, a.finish_constraints.fai_finish);
  EXPECT_EQ(a.start_constraints.open_time, -1);
}

TEST(TaskXml, SettingAttributes)
{
  struct Case {
    const char *attributes;
    std::function<bool(const OrderedTaskSettings &)> check;
  };
  const Case cases[] = {
    {"start_open_time=\"09:05\"", [](auto &s) { return s.start_constraints.open_time == 32700; }},
    {"start_open_time=\"9:5\"", [](auto &s) { return s.start_constraints.open_time == 32700; }},
    {"start_open_time=\"24:00\"", [](auto &s) { return s.start_constraints.open_time == -1; }},
    {"start_open_time=\"9:5x\"", [](auto &s) { return s.start_constraints.open_time == -1; }},
    {"start_open_time=\"12:60\"", [](auto &s) { return s.start_constraints.open_time == -1; }},
    {"start_close_time=\"23:59\"",
     [](auto &s) { return s.start_constraints.close_time == 86340 && s.start_constraints.open_time == -1; }},
    {"start_max_height_ref=\"msl\"",
     [](auto &s) { return s.start_constraints.max_height_ref == AltitudeReference::Agl; }},
    {"start_max_height_ref=\"MSL\"",
     [](auto &s) { return s.start_constraints.max_height_ref == AltitudeReference::Msl; }},
    {"finish_min_height=\"300m\" finish_min_height_ref=\"MSL\"",
     [](auto &s) { return s.finish_constraints.min_height == 300 &&
         s.finish_constraints.min_height_ref == AltitudeReference::Msl; }},
    {"start_max_height=\" +1500.9\"", [](auto &s) { return s.start_constraints.max_height == 1500; }},
    {"start_max_speed=\"41.5kmh\"", [](auto &s) { return s.start_constraints.max_speed == 41.5; }},
    {"start_max_speed=\"fast\"", [](auto &s) { return s.start_constraints.max_speed == 0; }},
    {"aat_min_time=\"5400\" navigate_nearest=\"2\"",
     [](auto &s) { return s.aat_min_time == 5400 && s.navigate_nearest; }},
    {"navigate_nearest=\"-1\"", [](auto &s) { return !s.navigate_nearest; }},
    {"fai_finish=\"1\"",
     [](auto &s) { return s.finish_constraints.fai_finish && s.start_constraints.fai_start; }},
    {"fai_finish=\"0\"",
     [](auto &s) { return !s.finish_constraints.fai_finish && !s.start_constraints.fai_start; }},
    {"start_requires_arm=\"1\" start_score_exit=\"1\"",
     [](auto &s) { return s.start_constraints.require_arm && s.start_constraints.score_exit; }},
    {"pev_start_wait_time=\"600\" pev_start_window=\"1200\"",
     [](auto &s) { return s.start_constraints.pev_start_wait_time == 600 &&
         s.start_constraints.pev_start_window == 1200; }},
  };
  for (const auto &c : cases) {
    const auto task = ReadXml(Doc(std::string{"type=\"RT\" "} + c.attributes, ""));
    EXPECT_TRUE(c.check(task->GetOrderedTaskSettings())) << c.attributes;
  }
}

TEST(TaskXml, PointElementsAndKinds)
{
  const std::string points =
    "<POINT type=\"Start\"><Waypoint name=\"A\"><Location longitude=\"7\" latitude=\"46\"/>"
    "</Waypoint><ObservationZone type=\"Cylinder\" radius=\"1000\"/></POINT>" +
    PointXml("turn", "Skipped", 7.5, 46.5) +
    "<point type=\"Turn\"><Waypoint name=\"B\"><Location longitude=\"7.2\" latitude=\"46.2\"/>"
    "</Waypoint><ObservationZone type=\"Cylinder\" radius=\"500\"/></point>" +
    PointXml("Turn", "NoLongitude", 7.3, 46.3).replace(
      PointXml("Turn", "NoLongitude", 7.3, 46.3).find("longitude="), 14, "x=") +
    "<Point><Waypoint name=\"NoType\"><Location longitude=\"7\" latitude=\"46\"/></Waypoint></Point>"
    "<Point type=\"Turn\"><Location longitude=\"7\" latitude=\"46\"/></Point>" +
    PointXml("Turn", "OffEarth", 7.4, 95) +
    PointXml("Finish", "C", 7.1, 46.1);

  const auto task = ReadXml(Doc("type=\"RT\"", points));
  ASSERT_EQ(task->TaskSize(), 3u);
  EXPECT_EQ(task->GetPoint(0)->GetWaypoint().name, "A");
  EXPECT_EQ(task->GetPoint(1)->GetWaypoint().name, "B");
  EXPECT_EQ(task->GetPoint(2)->GetWaypoint().name, "C");
  EXPECT_EQ(task->GetPoint(0)->GetType(), TaskPointType::Start);
  EXPECT_EQ(task->GetPoint(1)->GetType(), TaskPointType::Ast);
  EXPECT_EQ(task->GetPoint(2)->GetType(), TaskPointType::Finish);
}

/* The read stays lenient (a tree downloaded or from a "ZPL:" text reads
   as it always did) and also reports each loss: a dropped point with its
   number, a number with trailing text or without digits, a time that is
   none.  Blanks around a number are no loss. */
TEST(TaskXml, LossesAreReported)
{
  const auto b = [](std::string_view lon, std::string_view lat,
                    std::string_view kind = "Turn") {
    return "<Point type=\"" + std::string{kind} + "\"><Waypoint name=\"B\" id=\"0\">"
      "<Location longitude=\"" + std::string{lon} + "\" latitude=\"" +
      std::string{lat} + "\"/></Waypoint></Point>";
  };
  const auto doc = [](std::string_view attributes, const std::string &turn) {
    return Doc("type=\"RT\" " + std::string{attributes},
               PointXml("Start", "A", 7, 46) + turn +
               PointXml("Finish", "C", 7.1, 46.1));
  };

  const struct {
    const char *name;
    std::string xml;
    std::vector<std::string> losses;
    unsigned size;
    /* the second point's coordinates as read */
    double lon, lat;
  } cases[] = {
    {"whole", doc("aat_min_time=\"3600\"", b("7.2", "46.2")), {}, 3, 7.2, 46.2},
    {"blanks", doc("aat_min_time=\" 3600 \"", b(" 7.2", "46.2\t ")), {}, 3, 7.2, 46.2},
    {"exponent", doc("", b("7.2e0", "+46.2")), {}, 3, 7.2, 46.2},
    {"unknown type", doc("", b("7.2", "46.2", "Tum")),
     {"Point 2 dropped: its type \"Tum\" is unknown"}, 2, 7.1, 46.1},
    {"decimal comma", doc("", b("7.2", "47,86833333")),
     {"Point 2: latitude=\"47,86833333\" is not a number"}, 3, 7.2, 47},
    {"hemisphere letter", doc("", b("W121.455", "46.2")),
     {"Point 2: longitude=\"W121.455\" is not a number"}, 3, 0, 46.2},
    {"empty", doc("", b("", "46.2")),
     {"Point 2: longitude=\"\" is not a number"}, 3, 0, 46.2},
    {"off the earth", doc("", b("7.2", "95")),
     {"Point 2 dropped: its coordinates are out of range"}, 2, 7.1, 46.1},
    {"settings", doc("aat_min_time=\"3600s\" start_open_time=\"12:3x\"", b("7.2", "46.2")),
     {"aat_min_time=\"3600s\" is not a number",
      "start_open_time=\"12:3x\" is not a time of day"}, 3, 7.2, 46.2},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const XMLNode root = ParseXMLString(c.xml);
    auto task = std::make_unique<OrderedTask>(DefaultBehaviour());
    TaskFileLosses losses;
    DeserialiseTask(*task, ConstDataNodeXML{root}, nullptr, &losses);
    EXPECT_EQ(losses.lines, c.losses);
    EXPECT_EQ(losses.empty(), c.losses.empty());
    ASSERT_EQ(task->TaskSize(), c.size);
    const GeoPoint second = task->GetPoint(1)->GetWaypoint().location;
    EXPECT_NEAR(second.longitude.Degrees(), c.lon, 1e-9);
    EXPECT_NEAR(second.latitude.Degrees(), c.lat, 1e-9);

    /* without a report the same task, as before */
    const auto plain = ReadXml(c.xml);
    ASSERT_EQ(plain->TaskSize(), task->TaskSize());
    for (unsigned i = 0; i < plain->TaskSize(); ++i)
      EXPECT_EQ(plain->GetPoint(i)->GetWaypoint().location,
                task->GetPoint(i)->GetWaypoint().location) << i;

    /* what the program writes reads back whole */
    const XMLNode again = ParseXMLString(SerialiseTaskCompact(*task));
    auto copy = std::make_unique<OrderedTask>(DefaultBehaviour());
    TaskFileLosses none;
    DeserialiseTask(*copy, ConstDataNodeXML{again}, nullptr, &none);
    EXPECT_TRUE(none.empty()) << none.lines.front();
  }
}

TEST(TaskXml, SecondStartAndPointsAfterFinishAreDropped)
{
  const std::string points = PointXml("Start", "A", 7, 46) + PointXml("Turn", "B", 7.2, 46.2) +
    PointXml("Start", "C", 7.3, 46.3) + PointXml("Turn", "D", 7.4, 46.1) +
    PointXml("Finish", "E", 7.1, 46.0) + PointXml("Turn", "F", 7.5, 46.5) +
    PointXml("OptionalStart", "G", 7.05, 46.05);
  const auto task = ReadXml(Doc("type=\"RT\"", points));
  ASSERT_EQ(task->TaskSize(), 4u);
  const char *names[] = {"A", "B", "D", "E"};
  for (unsigned i = 0; i < 4; ++i)
    EXPECT_EQ(task->GetPoint(i)->GetWaypoint().name, names[i]);
  ASSERT_EQ(task->GetOptionalStartPointCount(), 1u);
  EXPECT_EQ(task->GetOptionalStartPoint(0)->GetWaypoint().name, "G");
}

TEST(TaskXml, WaypointsResolveWithinTenMetres)
{
  Waypoints db;
  const GeoPoint alpha = GeoPoint::FromDegrees(7, 46);
  const auto alpha_wp = AddWaypoint(db, "Alpha", alpha);
  const GeoPoint bravo = GeoPoint::FromDegrees(7.2, 46.2);
  const auto bravo_wp = AddWaypoint(db, "Bravo", bravo);
  db.Optimise();

  /* metres to degrees of latitude */
  const double m = 1 / 111195.;

  const auto near = ReadXml(Doc("type=\"RT\"", PointXml("Start", "Alpha", 7, 46 + 8 * m) +
                                                 PointXml("Finish", "Other", 7.2, 46.2 + 5 * m)),
                            &db);
  ASSERT_EQ(near->TaskSize(), 2u);
  EXPECT_EQ(near->GetPoint(0)->GetWaypointPtr(), alpha_wp);
  /* another name, but the nearest database waypoint within 10 m */
  EXPECT_EQ(near->GetPoint(1)->GetWaypointPtr(), bravo_wp);

  const auto far = ReadXml(Doc("type=\"RT\"",
                               PointXml("Start", "Alpha", 7, 46 + 15 * m) +
                               "<Point type=\"Finish\"><Waypoint name=\"New\" id=\"77\" "
                               "comment=\"c &amp; d\" altitude=\"512.5\"><Location longitude=\"8\" "
                               "latitude=\"47\"/></Waypoint></Point>"),
                           &db);
  ASSERT_EQ(far->TaskSize(), 2u);
  const Waypoint &a = far->GetPoint(0)->GetWaypoint();
  EXPECT_NE(far->GetPoint(0)->GetWaypointPtr(), alpha_wp);
  EXPECT_EQ(a.name, "Alpha");
  EXPECT_NEAR(a.location.Distance(alpha), 15, 0.1);
  EXPECT_EQ(db.LookupName("Alpha"), alpha_wp);

  const Waypoint &n = far->GetPoint(1)->GetWaypoint();
  EXPECT_EQ(n.id, 77u);
  EXPECT_EQ(n.comment, "c & d");
  EXPECT_TRUE(n.HasElevation());
  EXPECT_DOUBLE_EQ(n.elevation, 512.5);
  EXPECT_EQ(db.LookupName("New"), nullptr);
}

TEST(TaskXml, ZoneAttributes)
{
  struct Case {
    const char *kind;
    const char *zone;
    Shape shape;
    double radius;
    double inner;     /* -1: no inner radius */
    double angle_deg; /* -1: not a symmetric sector */
  };
  const Case cases[] = {
    {"Turn", "<ObservationZone type=\"Cylinder\" radius=\"0\"/>", Shape::Cylinder, 10000, -1, -1},
    {"Turn", "<ObservationZone type=\"Cylinder\" radius=\"-500\"/>", Shape::Cylinder, 10000, -1, -1},
    {"Turn", "<ObservationZone type=\"Cylinder\" radius=\"2500.5\"/>", Shape::Cylinder, 2500.5, -1, -1},
    {"Turn", "<ObservationZone type=\"MatCylinder\" radius=\"99\"/>", Shape::MatCylinder, 1609.344, -1, -1},
    {"Turn", "<ObservationZone type=\"SymmetricQuadrant\" radius=\"0\"/>", Shape::SymmetricQuadrant, 0, -1, 90},
    {"Turn", "<ObservationZone type=\"SymmetricQuadrant\" angle=\"60\"/>", Shape::SymmetricQuadrant, 10000, -1, 60},
    {"Turn", "<ObservationZone type=\"FAISector\" radius=\"5\"/>", Shape::FaiSector, 10000, -1, 90},
    {"Start", "<ObservationZone type=\"FAISector\"/>", Shape::FaiSector, 1000, -1, 90},
    {"Turn", "<ObservationZone type=\"Keyhole\"/>", Shape::DaecKeyhole, 10000, 500, 90},
    {"Turn", "<ObservationZone type=\"BGAFixedCourse\"/>", Shape::BgaFixedCourse, 20000, 500, 90},
    {"Turn", "<ObservationZone type=\"BGAEnhancedOption\"/>", Shape::BgaEnhancedOption, 10000, 500, 180},
    {"Start", "<ObservationZone type=\"BGAStartSector\"/>", Shape::BgaStart, 5000, -1, 180},
    {"Turn", "<ObservationZone type=\"CustomKeyhole\" radius=\"8000\" inner_radius=\"700\" angle=\"60\"/>",
     Shape::CustomKeyhole, 8000, 700, 60},
    {"Start", "<ObservationZone type=\"Line\" length=\"0\"/>", Shape::Line, 500, -1, 180},
    {"Start", "<ObservationZone type=\"Line\" length=\"3000\"/>", Shape::Line, 1500, -1, 180},
    {"Area", "<ObservationZone type=\"Sector\" inner_radius=\"12000\"/>", Shape::AnnularSector, 12000, 12000, -1},
    {"Area", "<ObservationZone type=\"Sector\" radius=\"30000\" inner_radius=\"12000\"/>",
     Shape::AnnularSector, 30000, 12000, -1},
    {"Area", "<ObservationZone type=\"Sector\" radius=\"0\"/>", Shape::Sector, 10000, -1, -1},
  };

  for (const auto &c : cases) {
    std::string points;
    const bool start = std::string_view{c.kind} == "Start";
    if (start)
      points = PointXml("Start", "S", 7, 46, c.zone) + PointXml("Finish", "F", 7.3, 46.3);
    else
      points = PointXml("Start", "S", 7, 46) + PointXml(c.kind, "T", 7.2, 46.2, c.zone) +
        PointXml("Finish", "F", 7.3, 46.3);

    /* a task type that allows the zone, so that it is not converted afterwards */
    const char *type = c.shape == Shape::SymmetricQuadrant ? "type=\"RT\""
      : c.shape == Shape::MatCylinder ? "type=\"MAT\"" : "type=\"Mixed\"";
    const auto task = ReadXml(Doc(type, points));
    ASSERT_GE(task->TaskSize(), 2u) << c.zone;
    const unsigned i = start ? 0 : 1;
    const auto &oz = task->GetPoint(i)->GetObservationZone();
    ASSERT_EQ(oz.GetShape(), c.shape) << c.zone;
    EXPECT_DOUBLE_EQ(static_cast<const CylinderZone &>(oz).GetRadius(), c.radius) << c.zone;
    if (c.inner >= 0) {
      const double inner = c.shape == Shape::AnnularSector
        ? static_cast<const AnnularSectorZone &>(oz).GetInnerRadius()
        : static_cast<const KeyholeZone &>(oz).GetInnerRadius();
      EXPECT_DOUBLE_EQ(inner, c.inner) << c.zone;
    }
    if (c.angle_deg >= 0) {
      EXPECT_NEAR(static_cast<const SymmetricSectorZone &>(oz).GetSectorAngle().Degrees(),
                  c.angle_deg, 1e-6) << c.zone;
    }
    /* the zone is always at the waypoint */
    EXPECT_EQ(oz.GetReference(), task->GetPoint(i)->GetWaypoint().location);
  }
}

TEST(TaskXml, FileErrors)
{
  TempDir dir;

  const std::string big = dir / "big.tsk";
  WriteText(big, "<Task>" + std::string(70000, ' ') + "</Task>");
  const std::string wrong_root = dir / "root.tsk";
  WriteText(wrong_root, "<Tasks type=\"RT\"/>");
  const std::string broken = dir / "broken.tsk";
  WriteText(broken, "no elements at all");

  const std::string too_large = big + " is too large (70013 bytes; the limit is 64 KiB)";
  struct Case {
    std::string path;
    const char *message;
  };
  const Case cases[] = {
    {big, too_large.c_str()},
    {wrong_root, "Invalid task file"},
    {broken, "No elements found"},
    {dir / "missing.tsk", nullptr},
  };
  for (const auto &c : cases) {
    try {
      (void)LoadTaskFile(c.path.c_str(), DefaultBehaviour(), nullptr);
      ADD_FAILURE() << c.path << " loaded";
    } catch (const std::exception &e) {
      if (c.message != nullptr) {
        EXPECT_STREQ(e.what(), c.message);
      }
    }
  }

  /* a declaration before the root is fine */
  const std::string declared = dir / "declared.tsk";
  WriteText(declared, "<?xml version=\"1.0\"?>\n<Task type=\"AAT\"/>\n");
  EXPECT_EQ(LoadTaskFile(declared.c_str(), DefaultBehaviour(), nullptr)->GetFactoryType(),
            TaskFactoryType::Aat);
}

namespace {

/** A mixed task with one zone of each adjustable kind, an optional start and set rules. */
struct SampleTask {
  Waypoints db;
  std::unique_ptr<OrderedTask> task;

  SampleTask() {
    const auto wp = [this](const char *name, double lon, double lat, double elevation) {
      Waypoint w(GeoPoint::FromDegrees(lon, lat));
      w.name = name;
      w.comment = std::string{"comment of "} + name;
      if (elevation > 0)
        w.SetElevation(elevation);
      return db.Append(std::move(w));
    };
    /* longitudes beyond 100 degrees: six significant digits would move them tens of metres */
    const auto a = wp("Alpha", 115.123456, -31.987654, 12);
    const auto b = wp("Bravo", 115.654321, -31.512345, 0);
    const auto c = wp("Charlie", 116.234567, -31.234567, 245.5);
    const auto d = wp("Delta", 116.456789, -31.876543, 300);
    const auto e = wp("Echo", 115.111111, -31.999999, 15);
    const auto f = wp("Foxtrot", 115.2, -32.1, 0);
    db.Optimise();

    task = std::make_unique<OrderedTask>(DefaultBehaviour());
    task->SetFactory(TaskFactoryType::Mixed);
    const TaskBehaviour &b_ = task->GetTaskBehaviour();

    OrderedTaskSettings s = task->GetOrderedTaskSettings();
    s.aat_min_time = 3 * 3600;
    s.navigate_nearest = true;
    s.start_constraints.open_time = 10 * 3600 + 30 * 60 + 45;
    s.start_constraints.close_time = 14 * 3600;
    s.start_constraints.max_speed = 40.5;
    s.start_constraints.max_height = 1500;
    s.start_constraints.max_height_ref = AltitudeReference::Msl;
    s.start_constraints.require_arm = true;
    s.start_constraints.score_exit = true;
    s.start_constraints.pev_start_wait_time = 600;
    s.start_constraints.pev_start_window = 1200;
    s.finish_constraints.min_height = 300;
    s.finish_constraints.fai_finish = true;
    s.start_constraints.fai_start = true;
    task->SetOrderedTaskSettings(s);

    const auto &ts = task->GetOrderedTaskSettings();
    auto &factory = task->GetFactory();
    EXPECT_TRUE(factory.Append(StartPoint(std::make_unique<LineSectorZone>(a->location, 2000), a, b_, ts), false));
    auto keyhole = std::make_unique<KeyholeZone>(b->location, 8000., Angle::Degrees(60));
    keyhole->SetInnerRadius(700);
    ASTPoint ast(std::move(keyhole), b, b_);
    ast.SetScoreExit(true);
    EXPECT_TRUE(factory.Append(ast, false));
    EXPECT_TRUE(factory.Append(AATPoint(std::make_unique<AnnularSectorZone>(
                                          c->location, 20000., Angle::Degrees(30),
                                          Angle::Degrees(120), 5000.), c, b_), false));
    EXPECT_TRUE(factory.Append(AATPoint(std::make_unique<SectorZone>(
                                          d->location, 15000., Angle::Degrees(200),
                                          Angle::Degrees(300)), d, b_), false));
    EXPECT_TRUE(factory.Append(FinishPoint(std::make_unique<CylinderZone>(e->location, 3000.), e, b_, ts), false));
    EXPECT_TRUE(factory.AppendOptionalStart(
      StartPoint(std::make_unique<CylinderZone>(f->location, 1500.), f, b_, ts), false));
    task->UpdateGeometry();
  }
};

} // namespace

TEST(TaskXml, SaveAndReloadReproducesTheTask)
{
  SampleTask sample;
  const OrderedTask &original = *sample.task;
  ASSERT_EQ(original.TaskSize(), 5u);

  TempDir dir;
  const std::string path = dir / "round.tsk";
  SaveTask(path.c_str(), original);

  /* onto the same database: the same waypoints, points and zones */
  const auto loaded = LoadTaskFile(path.c_str(), DefaultBehaviour(), &sample.db);
  EXPECT_EQ(loaded->GetFactoryType(), TaskFactoryType::Mixed);
  ASSERT_EQ(loaded->TaskSize(), original.TaskSize());
  for (unsigned i = 0; i < original.TaskSize(); ++i) {
    EXPECT_EQ(loaded->GetPoint(i)->GetWaypointPtr(), original.GetPoint(i)->GetWaypointPtr()) << i;
    EXPECT_TRUE(loaded->GetPoint(i)->Equals(*original.GetPoint(i))) << i;
  }
  ASSERT_EQ(loaded->GetOptionalStartPointCount(), 1u);
  EXPECT_TRUE(loaded->GetOptionalStartPoint(0)->Equals(*original.GetOptionalStartPoint(0)));
  EXPECT_TRUE(static_cast<const ASTPoint &>(*loaded->GetPoint(1)).GetScoreExit());

  const auto &a = loaded->GetOrderedTaskSettings();
  const auto &b = original.GetOrderedTaskSettings();
  EXPECT_EQ(a.aat_min_time, b.aat_min_time);
  EXPECT_EQ(a.navigate_nearest, b.navigate_nearest);
  /* whole minutes */
  EXPECT_EQ(a.start_constraints.open_time, 10 * 3600 + 30 * 60);
  EXPECT_EQ(a.start_constraints.close_time, b.start_constraints.close_time);
  EXPECT_EQ(a.start_constraints.max_speed, b.start_constraints.max_speed);
  EXPECT_EQ(a.start_constraints.max_height, b.start_constraints.max_height);
  EXPECT_EQ(a.start_constraints.max_height_ref, b.start_constraints.max_height_ref);
  EXPECT_EQ(a.start_constraints.require_arm, b.start_constraints.require_arm);
  EXPECT_EQ(a.start_constraints.score_exit, b.start_constraints.score_exit);
  EXPECT_EQ(a.start_constraints.fai_start, true);
  EXPECT_EQ(a.start_constraints.pev_start_wait_time, b.start_constraints.pev_start_wait_time);
  EXPECT_EQ(a.start_constraints.pev_start_window, b.start_constraints.pev_start_window);
  EXPECT_EQ(a.finish_constraints.min_height, b.finish_constraints.min_height);
  EXPECT_EQ(a.finish_constraints.min_height_ref, b.finish_constraints.min_height_ref);
  EXPECT_EQ(a.finish_constraints.fai_finish, b.finish_constraints.fai_finish);

  /* without a database: new waypoints within a centimetre, with their fields */
  const auto bare = LoadTaskFile(path.c_str(), DefaultBehaviour(), nullptr);
  ASSERT_EQ(bare->TaskSize(), original.TaskSize());
  for (unsigned i = 0; i < original.TaskSize(); ++i) {
    const Waypoint &x = bare->GetPoint(i)->GetWaypoint();
    const Waypoint &y = original.GetPoint(i)->GetWaypoint();
    EXPECT_LT(x.location.Distance(y.location), 0.01) << y.name;
    EXPECT_EQ(x.name, y.name);
    EXPECT_EQ(x.comment, y.comment);
    EXPECT_EQ(x.HasElevation(), y.HasElevation()) << y.name;
    if (y.HasElevation()) {
      EXPECT_DOUBLE_EQ(x.elevation, y.elevation);
    }
    EXPECT_EQ(ShapeOf(*bare, i), ShapeOf(original, i));
  }
}

TEST(TaskXml, WrittenDocument)
{
  SampleTask sample;
  TempDir dir;
  const std::string path = dir / "doc.tsk";
  SaveTask(path.c_str(), *sample.task);
  const std::string text = ReadText(path);

  /* attributes newest first: the last one set comes first */
  const std::string first_line = text.substr(0, text.find('\n'));
  EXPECT_EQ(first_line.rfind("<Task pev_start_window=\"1200\"", 0), 0u) << first_line;
  EXPECT_TRUE(first_line.ends_with("type=\"Mixed\">")) << first_line;
  EXPECT_NE(first_line.find("start_open_time=\"10:30\""), std::string::npos);
  EXPECT_NE(first_line.find("start_close_time=\"14:00\""), std::string::npos);
  EXPECT_NE(first_line.find("start_max_height_ref=\"MSL\""), std::string::npos);
  EXPECT_NE(first_line.find("finish_min_height_ref=\"AGL\""), std::string::npos);
  EXPECT_NE(first_line.find("start_max_speed=\"40.5\""), std::string::npos);
  EXPECT_EQ(text.find("<?xml"), std::string::npos);

  EXPECT_NE(text.find("\t<Point score_exit=\"1\" type=\"Turn\">\n"), std::string::npos);
  EXPECT_NE(text.find("\t\t\t<Location latitude=\"-31.98765400\" longitude=\"115.12345600\"/>\n"),
            std::string::npos);
  EXPECT_NE(text.find("<ObservationZone inner_radius=\"5000\" end_radial=\"120\" "
                      "start_radial=\"30\" radius=\"20000\" type=\"Sector\"/>"),
            std::string::npos);
  EXPECT_NE(text.find("<Point type=\"OptionalStart\">"), std::string::npos);
  EXPECT_TRUE(text.ends_with("</Task>\n"));

  /* an unset start time is not written */
  OrderedTaskSettings s = sample.task->GetOrderedTaskSettings();
  s.start_constraints.open_time = -1;
  sample.task->SetOrderedTaskSettings(s);
  SaveTask(path.c_str(), *sample.task);
  EXPECT_EQ(ReadText(path).find("start_open_time"), std::string::npos);
}

TEST(TaskXml, AttributeValuesAreEscaped)
{
  Waypoints db;
  const auto a = AddWaypoint(db, "Q\"&<>'\tX", GeoPoint::FromDegrees(7, 46));
  const auto b = AddWaypoint(db, "B", GeoPoint::FromDegrees(7.5, 46.5));
  OrderedTask task{DefaultBehaviour()};
  task.SetFactory(TaskFactoryType::Racing);
  auto &f = task.GetFactory();
  ASSERT_TRUE(f.Append(*f.CreateStart(a)));
  ASSERT_TRUE(f.Append(*f.CreateFinish(b)));

  TempDir dir;
  const std::string path = dir / "esc.tsk";
  SaveTask(path.c_str(), task);
  EXPECT_NE(ReadText(path).find("name=\"Q&quot;&amp;&lt;&gt;&apos; X\""), std::string::npos);

  const auto loaded = LoadTaskFile(path.c_str(), DefaultBehaviour(), nullptr);
  ASSERT_EQ(loaded->TaskSize(), 2u);
  EXPECT_EQ(loaded->GetPoint(0)->GetWaypoint().name, "Q\"&<>' X");
}

TEST(TaskXml, FailedSaveKeepsTheOldFile)
{
  SampleTask sample;
  TempDir dir;
  const std::string path = dir / "keep.tsk";
  WriteText(path, "old contents");

  /* the temporary file cannot be created */
  fs::create_directory(path + ".tmp");
  fs::create_directory(path + ".tmp/x");
  EXPECT_ANY_THROW(SaveTask(path.c_str(), *sample.task));
  EXPECT_EQ(ReadText(path), "old contents");

  EXPECT_ANY_THROW(SaveTask((dir / "no/such/dir/t.tsk").c_str(), *sample.task));
}

TEST(TaskXml, OlderFilesWithShortCoordinatesStillLoad)
{
  /* files written with six significant digits before the precise form */
  Waypoints db;
  const auto exact = AddWaypoint(db, "Alpha", GeoPoint::FromDegrees(115.123, -31.9877));
  const auto precise = AddWaypoint(db, "Bravo", GeoPoint::FromDegrees(115.654321, -31.512345));
  db.Optimise();

  const auto task = ReadXml(Doc("type=\"RT\"",
                                "<Point type=\"Start\"><Waypoint name=\"Alpha\"><Location "
                                "longitude=\"1.15123e+02\" latitude=\"-31.9877\"/></Waypoint>"
                                "</Point>" +
                                PointXml("Finish", "Bravo", 115.654, -31.5123)),
                            &db);
  ASSERT_EQ(task->TaskSize(), 2u);
  EXPECT_EQ(task->GetPoint(0)->GetWaypointPtr(), exact);
  /* 115.654 lies about 30 m from the database's Bravo: a new waypoint */
  EXPECT_NE(task->GetPoint(1)->GetWaypointPtr(), precise);
  EXPECT_GT(task->GetPoint(1)->GetWaypoint().location.Distance(precise->location), 10.);
}
