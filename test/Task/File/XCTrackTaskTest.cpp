#include "TaskFileTestUtil.hpp"

#include "Task/File/SeeYouTask.hpp"
#include "Task/File/TaskFile.hpp"
#include "Task/File/TaskQRCode.hpp"
#include "Task/File/XCTrackTask.hpp"
#include "Foundation/IO/SizeLimit.hpp"
#include "Task/ObservationZones/CylinderZone.hpp"
#include "Task/ObservationZones/SectorZone.hpp"
#include "Task/Factory/AbstractTaskFactory.hpp"

#include <boost/json/parse.hpp>

using namespace TaskFileTest;
using Shape = ObservationZone::Shape;

namespace {

/** One value in the encoded polyline form. */
std::string
EncodeValue(int32_t value)
{
  uint32_t v = uint32_t(value) << 1;
  if (value < 0)
    v = ~v;
  std::string out;
  while (v >= 32) {
    out += char((32 | (v & 31)) + 63);
    v >>= 5;
  }
  out += char(v + 63);
  return out;
}

std::string
EncodeZ(double lon, double lat, int altitude, int radius)
{
  return EncodeValue(int32_t(std::lround(lon * 1e5))) + EncodeValue(int32_t(std::lround(lat * 1e5))) +
    EncodeValue(altitude) + EncodeValue(radius);
}

std::string
Point(std::string_view z, std::string_view name)
{
  return "{\"z\":\"" + std::string{z} + "\",\"n\":\"" + std::string{name} + "\",\"d\":\"x\"}";
}

std::string
TaskJson(std::string_view points, std::string_view head = "\"taskType\":\"CLASSIC\",\"version\":2")
{
  return "{" + std::string{head} + ",\"t\":[" + std::string{points} + "]}";
}

std::unique_ptr<OrderedTask>
Decode(const std::string &json)
{
  return DecodeXCTrackTask(boost::json::parse(json), DefaultBehaviour());
}

/** The message of the exception the call throws, or "" when it does not throw. */
template<typename F>
std::string
ErrorOf(F &&f)
{
  try {
    f();
  } catch (const std::invalid_argument &e) {
    return std::string{"invalid_argument: "} + e.what();
  } catch (const std::runtime_error &e) {
    return std::string{"runtime_error: "} + e.what();
  } catch (const std::exception &e) {
    return std::string{"other: "} + e.what();
  }
  return "";
}

/** The pending slot emptied and the notifications counted for the scope. */
struct PendingFixture {
  unsigned notifications = 0;
  decltype(PostTaskChangedNotification)::Scoped hook{PostTaskChangedNotification,
                                                    [this]() { ++notifications; }};
  PendingFixture() { TakePendingTask(); }
  ~PendingFixture() { TakePendingTask(); }
};

} // namespace

TEST(XCTrack, DecodePolyline)
{
  /* the published example: 38.5, -120.2 */
  std::string_view cursor = "_p~iF~ps|U";
  EXPECT_EQ(DecodePolyline(cursor), 3850000);
  EXPECT_EQ(DecodePolyline(cursor), -12020000);
  EXPECT_TRUE(cursor.empty());

  for (int32_t v : {0, 1, -1, 31, -32, 500000, -1000, 9000, 2147483647 / 2, -1073741824}) {
    const std::string text = EncodeValue(v);
    std::string_view c = text;
    EXPECT_EQ(DecodePolyline(c), v);
    EXPECT_TRUE(c.empty());
  }

  struct Case {
    const char *text;
    const char *message;
  };
  const Case errors[] = {
    {" ", "invalid_argument: Bad character in polyline string"},
    {"\x7f", "invalid_argument: Bad character in polyline string"},
    {"", "invalid_argument: Unexpected end of polyline string"},
    {"_p~", "invalid_argument: Unexpected end of polyline string"},
  };
  for (const auto &c : errors) {
    std::string_view cursor2 = c.text;
    EXPECT_EQ(ErrorOf([&] { DecodePolyline(cursor2); }), c.message) << c.text;
  }
}

TEST(XCTrack, CylinderTask)
{
  const auto task = Decode(TaskJson(Point(EncodeZ(8.5, 47.25, 500, 400), "Launch") + "," +
                                    Point(EncodeZ(8.7, 47.4, 1200, 2000), "TP") + "," +
                                    Point(EncodeZ(8.9, 47.3, -100, 1000), "Goal")));
  EXPECT_EQ(task->GetFactoryType(), TaskFactoryType::Racing);
  ASSERT_EQ(task->TaskSize(), 3u);
  const TaskPointType kinds[] = {TaskPointType::Start, TaskPointType::Ast, TaskPointType::Finish};
  const double radii[] = {400, 2000, 1000};
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_EQ(task->GetPoint(i)->GetType(), kinds[i]);
    ASSERT_EQ(ShapeOf(*task, i), Shape::Cylinder);
    EXPECT_DOUBLE_EQ(static_cast<const CylinderZone &>(task->GetPoint(i)->GetObservationZone())
                       .GetRadius(), radii[i]);
  }
  const Waypoint &launch = task->GetPoint(0)->GetWaypoint();
  EXPECT_EQ(launch.name, "Launch");
  EXPECT_NEAR(launch.location.longitude.Degrees(), 8.5, 1e-9);
  EXPECT_NEAR(launch.location.latitude.Degrees(), 47.25, 1e-9);
  EXPECT_FALSE(launch.HasElevation());

  /* one point: only a start */
  const auto single = Decode(TaskJson(Point(EncodeZ(8.5, 47.25, 500, 400), "Only")));
  ASSERT_EQ(single->TaskSize(), 1u);
  EXPECT_EQ(single->GetPoint(0)->GetType(), TaskPointType::Start);
}

/* The two forms that published tasks use besides cylinders: a route of
   waypoints ("T":"W") and a task whose take-off has radius 0. */
TEST(XCTrack, RouteAndPointsOfRadiusZero)
{
  /* the zone the racing rules give a point where it stands */
  const auto defaults = [](TaskPointType kind) {
    OrderedTask reference(DefaultBehaviour());
    reference.SetFactory(TaskFactoryType::Racing);
    const auto wp = std::make_shared<const Waypoint>(GeoPoint::FromDegrees(8.5, 47.25));
    const AbstractTaskFactory &f = reference.GetFactory();
    std::unique_ptr<OrderedTaskPoint> p;
    if (kind == TaskPointType::Start)
      p = f.CreateStart(wp);
    else if (kind == TaskPointType::Finish)
      p = f.CreateFinish(wp);
    else
      p = f.CreateIntermediate(wp);
    return p->GetObservationZone().GetShape();
  };

  /* a route: radius 0, or no radius at all, on every waypoint */
  const std::string route = "{\"T\":\"W\",\"V\":2,\"t\":[" +
    Point(EncodeZ(7.93462, 46.67898, 569, 0), "Interlaken") + "," +
    Point(EncodeZ(8.02375, 46.62583, 2168, 0), "First") + "," +
    Point(EncodeValue(796210) + EncodeValue(4656832) + EncodeValue(1960), "Kl Scheidegg") + "," +
    Point(EncodeZ(7.85458, 46.54861, 801, 0), "Lauterbrunnen") + "]}";
  const auto task = Decode(route);
  ASSERT_EQ(task->TaskSize(), 4u);
  EXPECT_EQ(task->GetFactoryType(), TaskFactoryType::Racing);
  const char *names[] = {"Interlaken", "First", "Kl Scheidegg", "Lauterbrunnen"};
  for (unsigned i = 0; i < 4; ++i) {
    const TaskPointType kind = task->GetPoint(i)->GetType();
    EXPECT_EQ(kind, i == 0 ? TaskPointType::Start
              : i == 3 ? TaskPointType::Finish : TaskPointType::Ast) << i;
    EXPECT_EQ(task->GetPoint(i)->GetWaypoint().name, names[i]);
    EXPECT_EQ(ShapeOf(*task, i), defaults(kind)) << i;
  }
  EXPECT_NEAR(task->GetPoint(2)->GetWaypoint().location.longitude.Degrees(), 7.9621, 1e-9);

  /* a task whose take-off is a point: the others keep their cylinders */
  const auto classic = Decode(TaskJson(Point(EncodeZ(7.93462, 46.67898, 569, 0), "Take-off") + "," +
                                       Point(EncodeZ(8.02375, 46.62583, 2168, 3000), "First") + "," +
                                       Point(EncodeZ(7.85458, 46.54861, 801, 400), "Goal")));
  ASSERT_EQ(classic->TaskSize(), 3u);
  EXPECT_EQ(ShapeOf(*classic, 0), defaults(TaskPointType::Start));
  for (unsigned i : {1u, 2u}) {
    ASSERT_EQ(ShapeOf(*classic, i), Shape::Cylinder);
  }
  EXPECT_DOUBLE_EQ(static_cast<const CylinderZone &>(classic->GetPoint(1)->GetObservationZone())
                     .GetRadius(), 3000);

  /* the route form by QR code and as a file */
  PendingFixture fixture;
  DecodeTaskQRCode("XCTSK:" + route);
  const auto pending = TakePendingTask();
  ASSERT_NE(pending, nullptr);
  EXPECT_EQ(pending->TaskSize(), 4u);
  EXPECT_EQ(pending->GetName(), "XCTrack");

  TempDir dir;
  const std::string path = dir / "route.xctsk";
  WriteText(path, route);
  const auto file = TaskFile::Create(path.c_str());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->GetTask(DefaultBehaviour(), nullptr, 0)->TaskSize(), 4u);

  /* only version 2 of the route form; its radius may not be negative */
  struct Case {
    std::string json;
    const char *message;
  } errors[] = {
    {"{\"T\":\"W\",\"V\":1,\"t\":[" + Point(EncodeZ(8.5, 47.25, 500, 0), "A") + "]}",
     "invalid_argument: Unsupported XCTrack task format version"},
    {"{\"T\":\"W\",\"t\":[" + Point(EncodeZ(8.5, 47.25, 500, 0), "A") + "]}",
     "invalid_argument: Unsupported XCTrack task format version"},
    {"{\"T\":\"W\",\"V\":2,\"t\":[" + Point(EncodeZ(8.5, 47.25, 500, -5), "A") + "]}",
     "invalid_argument: Invalid radius"},
  };
  for (const auto &c : errors)
    EXPECT_EQ(ErrorOf([&] { Decode(c.json); }), c.message) << c.json;
}

TEST(XCTrack, FormatErrors)
{
  const std::string good = Point(EncodeZ(8.5, 47.25, 500, 400), "A");
  struct Case {
    std::string json;
    const char *message; /* null: the JSON library's own error, whatever its text */
  };
  const Case cases[] = {
    {TaskJson(Point(EncodeZ(8.5, 47.25, 500, -1), "A")), "invalid_argument: Invalid radius"},
    {TaskJson(Point(EncodeZ(8.5, 47.25, 500, 500001), "A")), "invalid_argument: Invalid radius"},
    {TaskJson(Point(EncodeZ(8.5, 47.25, -1001, 400), "A")), "invalid_argument: Invalid altitude"},
    {TaskJson(Point(EncodeZ(8.5, 47.25, 9001, 400), "A")), "invalid_argument: Invalid altitude"},
    {TaskJson(Point(EncodeZ(8.5, 95, 500, 400), "A")), "invalid_argument: Invalid coordinates"},
    {TaskJson(Point(EncodeZ(8.5, 47.25, 500, 400) + "?", "A")),
     "invalid_argument: Garbage after XCTrac 'z'"},
    {TaskJson(Point(EncodeZ(8.5, 47.25, 500, 400).substr(0, 6), "A")),
     "invalid_argument: Unexpected end of polyline string"},
    {TaskJson(Point("a b", "A")), "invalid_argument: Bad character in polyline string"},
    {TaskJson(Point(EncodeZ(8.5, 47.25, 500, 400), "")), "invalid_argument: Name is empty"},
    {TaskJson(good, "\"taskType\":\"CLASSIC\",\"version\":1"),
     "invalid_argument: Unsupported XCTrack task format version"},
    {TaskJson(good, "\"taskType\":\"CLASSIC\",\"version\":\"2\""),
     "invalid_argument: Unsupported XCTrack task format version"},
    {TaskJson(good, "\"taskType\":\"RACE\",\"version\":2"),
     "invalid_argument: Unrecognized XCTrack taskType"},
    {TaskJson(good, "\"taskType\":\"CLASSIC\",\"version\":2,\"e\":1"),
     "invalid_argument: Unsupported XCTrack earthModel"},
    {TaskJson(good, "\"version\":2"), nullptr},
    {TaskJson(good, "\"taskType\":2,\"version\":2"), nullptr},
    {"{\"taskType\":\"CLASSIC\",\"version\":2,\"t\":{}}", nullptr},
    {"[1,2]", nullptr},
    /* the common long form is refused */
    {"{\"taskType\":\"CLASSIC\",\"version\":1,\"turnpoints\":[{\"radius\":400,\"waypoint\":"
     "{\"name\":\"A\",\"lat\":47.25,\"lon\":8.5,\"altSmoothed\":500}}]}",
     "invalid_argument: Unsupported XCTrack task format version"},
  };
  for (const auto &c : cases) {
    const std::string error = ErrorOf([&] { Decode(c.json); });
    if (c.message != nullptr) {
      EXPECT_EQ(error, c.message) << c.json;
    } else {
      EXPECT_FALSE(error.empty()) << c.json;
    }
  }

  /* "e" of 0 is accepted */
  EXPECT_EQ(Decode(TaskJson(good, "\"taskType\":\"CLASSIC\",\"version\":2,\"e\":0"))->TaskSize(), 1u);
}

TEST(XCTrack, TaskFile)
{
  TempDir dir;
  const std::string path = dir / "flight.XCTSK";
  WriteText(path, TaskJson(Point(EncodeZ(8.5, 47.25, 500, 400), "A") + "," +
                           Point(EncodeZ(8.6, 47.3, 500, 400), "B")));
  const auto file = TaskFile::Create(path.c_str());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->GetList(), std::vector<std::string>{""});
  const auto task = file->GetTask(DefaultBehaviour(), nullptr, 0);
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->TaskSize(), 2u);

  /* unlike the other formats, errors reach the caller */
  WriteText(path, TaskJson(Point(EncodeZ(8.5, 47.25, 500, 500001), "A")));
  EXPECT_THROW(file->GetTask(DefaultBehaviour(), nullptr, 0), std::invalid_argument);
  WriteText(path, "{ not json");
  EXPECT_ANY_THROW(file->GetTask(DefaultBehaviour(), nullptr, 0));

  /* past the JSON limit: refused, naming the file */
  WriteText(path, "[" + std::string(SizeLimit::JSON, ' ') + "]");
  try {
    (void)file->GetTask(DefaultBehaviour(), nullptr, 0);
    ADD_FAILURE() << "a file past the limit was read";
  } catch (const InputTooLargeError &e) {
    EXPECT_NE(std::string_view{e.what()}.find("flight.XCTSK"),
              std::string_view::npos) << e.what();
  }
}

TEST(TaskQr, XCTrackText)
{
  PendingFixture fixture;
  const std::string json = TaskJson(Point(EncodeZ(8.5, 47.25, 500, 400), "A") + "," +
                                    Point(EncodeZ(8.6, 47.3, 500, 400), "B"));
  for (const char *prefix : {"XCTSK:", "xctsk:", "XcTsK:"}) {
    DecodeTaskQRCode(prefix + json);
    const auto task = TakePendingTask();
    ASSERT_NE(task, nullptr) << prefix;
    EXPECT_EQ(task->GetName(), "XCTrack");
    EXPECT_EQ(task->TaskSize(), 2u);
    EXPECT_EQ(TakePendingTask(), nullptr);
  }
  EXPECT_EQ(fixture.notifications, 3u);
}

TEST(TaskQr, Errors)
{
  PendingFixture fixture;
  struct Case {
    std::string text;
    const char *message; /* null: a parser's own error */
  };
  const Case cases[] = {
    {"ZPL", "invalid_argument: Not a task QR code"},
    {"", "invalid_argument: Not a task QR code"},
    {"https://example.org/task", "invalid_argument: Not a task QR code"},
    {"XCTSK", "invalid_argument: Not a task QR code"},
    {"ZPL:<Tasks/>", "runtime_error: Invalid task"},
    {"ZPL:", nullptr},
    {"CUP:name,code\n\"A\",,,4800.000N,01000.000E,,1\n", "runtime_error: Invalid task"},
    {"XCTSK:{", nullptr},
    {"XCTSK:" + TaskJson(Point("a", "A"), "\"taskType\":\"CLASSIC\",\"version\":1"),
     "invalid_argument: Unsupported XCTrack task format version"},
  };
  for (const auto &c : cases) {
    const std::string error = ErrorOf([&] { DecodeTaskQRCode(c.text); });
    if (c.message != nullptr) {
      EXPECT_EQ(error, c.message) << c.text;
    } else {
      EXPECT_FALSE(error.empty()) << c.text;
    }
  }
  EXPECT_EQ(TakePendingTask(), nullptr);
  EXPECT_EQ(fixture.notifications, 0u);
}

TEST(TaskQr, OwnTextsRoundTrip)
{
  PendingFixture fixture;

  Waypoints db;
  const auto a = AddWaypoint(db, "Alpha", GeoPoint::FromDegrees(115.123456, -31.5));
  const auto b = AddWaypoint(db, "Bravo", GeoPoint::FromDegrees(115.5, -31.7));
  const auto c = AddWaypoint(db, "Charlie", GeoPoint::FromDegrees(115.3, -31.9));
  db.Optimise();

  OrderedTask task{DefaultBehaviour()};
  task.SetFactory(TaskFactoryType::Racing);
  auto &f = task.GetFactory();
  ASSERT_TRUE(f.Append(*f.CreateStart(a)));
  ASSERT_TRUE(f.Append(*f.CreateIntermediate(b)));
  ASSERT_TRUE(f.Append(*f.CreateFinish(c)));

  const auto zpl = EncodeTaskQRCode(task);
  ASSERT_TRUE(zpl);
  EXPECT_TRUE(zpl->starts_with("ZPL:<Task "));
  EXPECT_EQ(zpl->find_first_of("\n\t"), std::string::npos);

  const auto cup = WriteSeeYouTask(task);
  ASSERT_TRUE(cup);

  for (const std::string &text : {*zpl, *cup, "zpl:" + zpl->substr(4)}) {
    DecodeTaskQRCode(text);
    const auto decoded = TakePendingTask();
    ASSERT_NE(decoded, nullptr) << text;
    EXPECT_EQ(decoded->GetFactoryType(), TaskFactoryType::Racing);
    ASSERT_EQ(decoded->TaskSize(), 3u);
    for (unsigned i = 0; i < 3; ++i) {
      const auto &p = *decoded->GetPoint(i);
      /* the text's own waypoints, never the database's */
      EXPECT_NE(p.GetWaypointPtr(), task.GetPoint(i)->GetWaypointPtr());
      EXPECT_EQ(p.GetWaypoint().name, task.GetPoint(i)->GetWaypoint().name);
      EXPECT_LT(p.GetWaypoint().location.Distance(task.GetPoint(i)->GetWaypoint().location), 2.);
      EXPECT_EQ(ShapeOf(*decoded, i), ShapeOf(task, i));
    }
  }
  EXPECT_EQ(fixture.notifications, 3u);

  /* a second task replaces the first one waiting */
  DecodeTaskQRCode(*zpl);
  DecodeTaskQRCode(*cup);
  const auto last = TakePendingTask();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(TakePendingTask(), nullptr);
}
