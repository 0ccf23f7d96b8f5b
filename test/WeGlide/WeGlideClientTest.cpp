#include "WeGlideTestUtil.hpp"
#include "WeGlide/Error.hpp"
#include "WeGlide/ListTasks.hpp"
#include "WeGlide/UploadIGCFile.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "TaskGlide/TaskBehaviour.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/OrderedTaskPoint.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace WeGlideTest;

namespace {

const std::string igc_path = ZEPLOR_SHARED_DATA_DIR "/igc/654G6NG1.IGC";

/** The flight object of an upload reply. */
const char *const flight_reply = R"([{"id":123456789012,"scoring_date":"2026-05-18",
  "registration":"D-1234","competition_id":"XY","user":{"id":4711,"name":"Pilot"},
  "aircraft":{"id":1,"name":"ASK 21","kind":"MG","sc_class":"Club"}}])";

Co::Task<void>
UploadInto(CurlGlobal &curl, WeGlideSettings settings, std::string path,
           boost::json::value &out)
{
  QuietProgress progress;
  out = co_await WeGlide::UploadFile(curl, settings, 17, Path{path.c_str()},
                                     progress);
}

Co::Task<void>
ListInto(Co::Task<std::vector<WeGlide::TaskInfo>> request,
         std::vector<WeGlide::TaskInfo> &out)
{
  out = co_await std::move(request);
}

Co::Task<void>
TaskInto(Co::Task<std::unique_ptr<OrderedTask>> request,
         std::unique_ptr<OrderedTask> &out, bool &done)
{
  out = co_await std::move(request);
  done = true;
}

/** Where @p needle starts in @p body; npos when absent. */
std::size_t
Find(const std::string &body, std::string_view needle)
{
  return body.find(needle);
}

struct WeGlideClient : ServiceFixture {
  QuietProgress progress;
};

} // namespace

TEST_F(WeGlideClient, UploadSendsTheFourPartsInOrder)
{
  server.Route("/v1/igcfile", Json(201, flight_reply));

  boost::json::value reply;
  ASSERT_EQ(Run(UploadInto(curl, settings, igc_path, reply)), "");

  const auto request = server.LastRequest();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/v1/igcfile");
  EXPECT_NE(request.Header("Content-Type").find("multipart/form-data"),
            std::string::npos);

  const std::string &body = request.body;
  const auto file = Find(body, "name=\"file\"; filename=\"654G6NG1.IGC\"");
  const auto user = Find(body, "name=\"user_id\"\r\n\r\n4711\r\n");
  const auto birth = Find(body, "name=\"date_of_birth\"\r\n\r\n1980-02-29\r\n");
  const auto aircraft = Find(body, "name=\"aircraft_id\"\r\n\r\n17\r\n");
  ASSERT_NE(file, std::string::npos) << body.substr(0, 300);
  ASSERT_NE(user, std::string::npos);
  ASSERT_NE(birth, std::string::npos);
  ASSERT_NE(aircraft, std::string::npos);
  EXPECT_LT(file, user);
  EXPECT_LT(user, birth);
  EXPECT_LT(birth, aircraft);
  /* the whole file went */
  EXPECT_NE(Find(body, TestUtil::ReadFile(igc_path)), std::string::npos);

  const auto flight = WeGlide::UploadJsonInterpreter(reply);
  EXPECT_EQ(flight.flight_id, 123456789012u);
  EXPECT_STREQ(flight.scoring_date, "2026-05-18");
  EXPECT_STREQ(flight.registration, "D-1234");
  EXPECT_STREQ(flight.competition_id, "XY");
  EXPECT_EQ(flight.user_id, 4711u);
  EXPECT_STREQ(flight.user_name, "Pilot");
  EXPECT_EQ(flight.aircraft_id, 1u);
  EXPECT_STREQ(flight.aircraft_name, "ASK 21");
  EXPECT_STREQ(flight.aircraft_kind, "MG");
  EXPECT_STREQ(flight.aircraft_sc_class, "Club");
}

TEST_F(WeGlideClient, UploadAnsweredWith200IsAnError)
{
  server.Route("/v1/igcfile", Json(200, R"({"error":"use 201"})"));
  boost::json::value reply;
  EXPECT_EQ(Run(UploadInto(curl, settings, igc_path, reply)),
            "WeGlide status 200: use 201");
}

TEST_F(WeGlideClient, MissingFileFailsBeforeAnyRequest)
{
  server.Route("/v1/igcfile", Json(201, flight_reply));
  const std::string missing = ZEPLOR_SHARED_DATA_DIR "/igc/no-such-flight.igc";
  boost::json::value reply;
  const std::string error = Run(UploadInto(curl, settings, missing, reply));
  EXPECT_EQ(error.rfind("Failed to open " + missing, 0), 0u) << error;
  EXPECT_EQ(server.CountRequests(), 0u);
  EXPECT_EQ(server.CountConnections(), 0u);
}

TEST_F(WeGlideClient, UploadReplyOfAnotherShapeFails)
{
  const char *const replies[] = {
    "[]",
    R"({"id":1})",
    R"([{"id":1,"scoring_date":"d","registration":"r","competition_id":"c",
        "user":{"id":-1,"name":"n"},
        "aircraft":{"id":1,"name":"a","kind":"k","sc_class":"s"}}])",
    R"([{"id":1,"scoring_date":"d","registration":"r","competition_id":"c",
        "user":{"id":1,"name":"n"},"aircraft":{"id":1,"name":"a","kind":"k"}}])",
  };
  for (const char *r : replies) {
    SCOPED_TRACE(r);
    EXPECT_ANY_THROW(WeGlide::UploadJsonInterpreter(boost::json::parse(r)));
  }

  /* long texts are cut at a whole character */
  std::string name;
  for (int i = 0; i < 100; ++i)
    name += "\xc3\xa4";  // "ä"
  const auto flight = WeGlide::UploadJsonInterpreter(boost::json::parse(
    R"([{"id":1,"scoring_date":"d","registration":"r","competition_id":"c",
        "user":{"id":1,"name":")" + name + R"("},
        "aircraft":{"id":1,"name":"a","kind":"kind","sc_class":"s"}}])"));
  EXPECT_EQ(std::string(flight.user_name), name.substr(0, 126));
  EXPECT_STREQ(flight.aircraft_kind, "kin");
}

TEST(WeGlideError, ResponseToException)
{
  struct Case {
    unsigned status;
    const char *body;
    const char *message;
  } cases[] = {
    {422, R"({"detail":[{"loc":["body"],"msg":"field required"}]})",
     "WeGlide status 422: field required"},
    {422, R"({"detail":[{"loc":["body"]}],"error":"bad"})",
     "WeGlide status 422: bad"},
    {422, R"({"detail":[{}],"error_description":"why","error":"bad"})",
     "WeGlide status 422: why"},
    {422, R"({"detail":[{}]})", "WeGlide status 422"},
    {401, R"({"error":"unauthorized","error_description":"token expired"})",
     "WeGlide status 401: token expired"},
    {404, "{}", "WeGlide status 404"},
    {400, R"({"detail":[{"msg":"ignored"}]})", "WeGlide status 400"},
    {400, R"({"detail":"text"})", "WeGlide status 400"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_STREQ(WeGlide::ResponseToException(c.status,
                                              boost::json::parse(c.body)).what(),
                 c.message);
  }

  /* not an object, a "detail" of 422 that is no array of objects, a
     message that is no text: the JSON library's errors */
  for (const char *body : {"[]", R"({"detail":"text"})", R"({"detail":[]})",
                           R"({"error":5})"})
    EXPECT_ANY_THROW(WeGlide::ResponseToException(422, boost::json::parse(body)))
      << body;
}

TEST(WeGlideTaskList, Conversion)
{
  const auto list = WeGlide::ParseTaskList(boost::json::parse(R"([
    {"id":7,"name":"Triangle 300","user":{"name":"Anna"},"distance":123.4,
     "kind":"TR","ruleset":"DMSt","token":"abc","scoring_date":"2026-05-01",
     "point_features":[
       {"properties":{"name":"Start","elevation":512.0,"radius":0.5},
        "geometry":{"coordinates":[8.25,47.5]}},
       {"properties":{"name":"TP"},"geometry":{"coordinates":[7.5]}},
       5],
     "task_score":[{"user":{"name":"Ben"},"points":812.5,"speed":95.25},"x"]},
    {"id":8.0,"name":"Free","distance":50,"kind":"fr","user":"someone"}
  ])"));
  ASSERT_EQ(list.size(), 2u);

  const auto &t = list[0];
  EXPECT_EQ(t.id, 7u);
  EXPECT_EQ(t.name, "Triangle 300");
  EXPECT_EQ(t.user_name, "Anna");
  EXPECT_DOUBLE_EQ(t.distance, 123400);
  EXPECT_EQ(t.kind, WeGlide::ContestKind::TRIANGLE);
  EXPECT_EQ(t.ruleset, "DMSt");
  EXPECT_EQ(t.token, "abc");
  EXPECT_EQ(t.scoring_date, "2026-05-01");
  ASSERT_EQ(t.turnpoints.size(), 2u);
  EXPECT_EQ(t.turnpoints[0].name, "Start");
  EXPECT_EQ(t.turnpoints[0].elevation, 512);
  EXPECT_DOUBLE_EQ(t.turnpoints[0].radius, 500);
  EXPECT_DOUBLE_EQ(t.turnpoints[0].first_coordinate, 8.25);
  EXPECT_DOUBLE_EQ(t.turnpoints[0].second_coordinate, 47.5);
  EXPECT_DOUBLE_EQ(t.turnpoints[1].radius, -1);
  EXPECT_DOUBLE_EQ(t.turnpoints[1].first_coordinate, 0);
  EXPECT_DOUBLE_EQ(t.turnpoints[1].second_coordinate, 0);
  ASSERT_EQ(t.scores.size(), 1u);
  EXPECT_EQ(t.scores[0].user_name, "Ben");
  EXPECT_DOUBLE_EQ(t.scores[0].points, 812.5);
  EXPECT_DOUBLE_EQ(t.scores[0].speed, 95.25);

  EXPECT_EQ(list[1].id, 8u);
  EXPECT_EQ(list[1].kind, WeGlide::ContestKind::UNKNOWN);
  EXPECT_EQ(list[1].user_name, "");

  EXPECT_STREQ(WeGlide::GetContestKindName(WeGlide::ParseContestKind("FR4")),
               "Free (4 TP)");
  EXPECT_STREQ(WeGlide::GetContestKindName(WeGlide::ContestKind::UNKNOWN), "");
}

TEST(WeGlideTaskList, AnyBadElementFailsTheWholeList)
{
  const char *const bad[] = {
    R"([{"id":1,"name":"a","distance":1},{"id":2,"distance":1}])",
    R"([{"id":-1,"name":"a","distance":1}])",
    R"([{"id":1.5,"name":"a","distance":1}])",
    R"([{"id":1,"name":"a","distance":"far"}])",
    R"([{"id":1,"name":5,"distance":1}])",
    R"([{"id":1,"name":"a","distance":1,
         "point_features":[{"properties":{"elevation":512.5}}]}])",
    R"([{"id":1,"name":"a","distance":1,
         "point_features":[{"properties":{"elevation":3000000000}}]}])",
    R"([7])",
    R"({"id":1,"name":"a","distance":1})",
  };
  for (const char *text : bad) {
    SCOPED_TRACE(text);
    EXPECT_THROW(WeGlide::ParseTaskList(boost::json::parse(text)),
                 boost::system::system_error);
  }
}

TEST_F(WeGlideClient, ListRequestsAndErrors)
{
  server.Route("/v1/task", Json(200, R"([{"id":1,"name":"Mine","distance":10}])"));
  server.Route("/v1/task/declaration", Json(200, "[]"));
  server.Route("/v1/task/competitions/today",
               Json(500, R"({"error":"maintenance"})"));
  server.Route("/v1/task/score/recent", Json(200, "not json"));

  std::vector<WeGlide::TaskInfo> list;
  ASSERT_EQ(Run(ListInto(WeGlide::ListTasksByUser(curl, base_url.c_str(), 0,
                                                  progress), list)), "");
  /* user 0 is asked for, not refused */
  EXPECT_EQ(server.LastRequest().target, "/v1/task?user_id_in=0");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "Mine");

  ASSERT_EQ(Run(ListInto(WeGlide::ListDeclaredTasks(curl, base_url.c_str(),
                                                    progress), list)), "");
  EXPECT_TRUE(list.empty());

  EXPECT_EQ(Run(ListInto(WeGlide::ListCompetitionsToday(curl, base_url.c_str(),
                                                        progress), list)),
            "WeGlide status 500: maintenance");
  EXPECT_NE(Run(ListInto(WeGlide::ListRecentScores(curl, base_url.c_str(),
                                                   progress), list)), "");

  /* the requests carry nothing of the pilot's but what the URL names */
  for (const auto &r : server.GetRequests()) {
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.Header("Authorization"), "");
    EXPECT_EQ(r.Header("Cookie"), "");
  }
}

namespace {

struct WeGlideTaskDownload : WeGlideClient {
  TaskBehaviour behaviour;
  Waypoints waypoints;
  WaypointPtr alpha, bravo;

  WeGlideTaskDownload() {
    behaviour.SetDefaults();
    Waypoint a{GeoPoint::FromDegrees(7, 46)};
    a.name = "Alpha";
    alpha = waypoints.Append(std::move(a));
    Waypoint b{GeoPoint::FromDegrees(7.2, 46.2)};
    b.name = "Bravo";
    bravo = waypoints.Append(std::move(b));
    waypoints.Optimise();
  }

  std::string Download(std::uint64_t id, std::unique_ptr<OrderedTask> &task,
                       bool &done) {
    done = false;
    return Run(TaskInto(WeGlide::DownloadTask(curl, base_url.c_str(), id,
                                              behaviour, &waypoints, progress),
                        task, done));
  }
};

const char *const task_xml = R"(<?xml version="1.0" encoding="utf-8"?>
<Task type="RT">
 <Point type="Start"><Waypoint name="Alpha" id="0" comment=""><Location longitude="7" latitude="46.00005"/></Waypoint>
  <ObservationZone type="Line" length="1000"/></Point>
 <Point type="Turn"><Waypoint name="Far" id="0" comment=""><Location longitude="7.5" latitude="46.5"/></Waypoint>
  <ObservationZone type="Cylinder" radius="500"/></Point>
 <Point type="Finish"><Waypoint name="Other" id="0" comment=""><Location longitude="7.2" latitude="46.2"/></Waypoint>
  <ObservationZone type="Cylinder" radius="500"/></Point>
</Task>)";

} // namespace

TEST_F(WeGlideTaskDownload, TaskFileLoadsWithKnownWaypoints)
{
  server.Route("/v1/task/42", {.headers = {{"Content-Type", "text/xml"}},
                               .body = task_xml});
  std::unique_ptr<OrderedTask> task;
  bool done;
  ASSERT_EQ(Download(42, task, done), "");
  EXPECT_EQ(server.LastRequest().target, "/v1/task/42?cup=false&tsk=true");
  ASSERT_NE(task, nullptr);
  ASSERT_EQ(task->TaskSize(), 3u);
  EXPECT_EQ(task->GetPoint(0)->GetWaypointPtr(), alpha);
  EXPECT_EQ(task->GetPoint(1)->GetWaypoint().name, "Far");
  EXPECT_EQ(task->GetPoint(2)->GetWaypointPtr(), bravo);
}

TEST_F(WeGlideTaskDownload, ContentTypeDecidesHowTheReplyIsRead)
{
  struct Case {
    const char *content_type;
    unsigned status;
    const char *body;
    const char *error;
  } cases[] = {
    /* the service has no task to give: no task, no error */
    {"application/json", 200, R"({"detail":"none"})", ""},
    /* with a parameter it is no JSON reply: read as a task file */
    {"application/json; charset=utf-8", 200, R"({"detail":"none"})",
     "No elements found"},
    {"application/json", 404, R"({"error":"no such task"})",
     "WeGlide status 404: no such task"},
    {"text/html", 502, "<html>bad gateway</html>", "WeGlide status 502"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.content_type);
    server.Route("/v1/task/9", {.status = c.status,
                                .headers = {{"Content-Type", c.content_type}},
                                .body = c.body});
    std::unique_ptr<OrderedTask> task;
    bool done;
    const std::string error = Download(9, task, done);
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_EQ(task, nullptr);
    EXPECT_EQ(done, *c.error == 0);
  }
}

TEST_F(WeGlideTaskDownload, DeclarationOfThePilot)
{
  server.Route("/v1/task/declaration/4711", {.headers = {{"Content-Type", "text/xml"}},
                                             .body = task_xml});
  std::unique_ptr<OrderedTask> task;
  bool done = false;
  ASSERT_EQ(Run(TaskInto(WeGlide::DownloadDeclaredTask(curl, settings, behaviour,
                                                       &waypoints, progress),
                         task, done)), "");
  EXPECT_EQ(server.LastRequest().target,
            "/v1/task/declaration/4711?cup=false&tsk=true");
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->TaskSize(), 3u);
}
