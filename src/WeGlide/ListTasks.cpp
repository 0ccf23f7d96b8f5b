#include "ListTasks.hpp"
#include "Error.hpp"
#include "Request.hpp"
#include "NetClient/Curl/CoRequest.hpp"
#include "NetClient/Curl/Easy.hpp"
#include "NetClient/Curl/Setup.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/IO/DataNodeXML.hpp"
#include "Foundation/IO/XMLParser.hpp"
#include "Task/File/TaskXml.hpp"
#include "Task/Ordered/OrderedTask.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>
#include <boost/json/value_to.hpp>

#include <fmt/format.h>

namespace json = boost::json;

namespace WeGlide {

ContestKind
ParseContestKind(std::string_view text) noexcept
{
  if (text == "FR")
    return ContestKind::FREE;
  if (text == "FR4")
    return ContestKind::FREE_4TP;
  if (text == "TR")
    return ContestKind::TRIANGLE;
  return ContestKind::UNKNOWN;
}

const char *
GetContestKindName(ContestKind kind) noexcept
{
  switch (kind) {
  case ContestKind::FREE:
    return "Free";
  case ContestKind::FREE_4TP:
    return "Free (4 TP)";
  case ContestKind::TRIANGLE:
    return "Triangle";
  case ContestKind::UNKNOWN:
    break;
  }
  return "";
}

namespace {

/** The text of an optional string member; empty otherwise. */
std::string
OptionalString(const json::object &o, std::string_view key)
{
  if (const auto *v = o.if_contains(key))
    if (const auto *s = v->if_string())
      return std::string{s->data(), s->size()};
  return {};
}

/** "name" of the object member @p key, when both are there. */
std::string
NestedName(const json::object &o, std::string_view key)
{
  if (const auto *v = o.if_contains(key))
    if (const auto *inner = v->if_object())
      return OptionalString(*inner, "name");
  return {};
}

double
OptionalNumber(const json::object &o, std::string_view key, double fallback)
{
  if (const auto *v = o.if_contains(key))
    if (v->is_number())
      return v->to_number<double>();
  return fallback;
}

[[noreturn]] void
Fail(json::error e)
{
  throw boost::system::system_error(json::make_error_code(e));
}

const json::value &
Required(const json::object &o, std::string_view key)
{
  const auto *v = o.if_contains(key);
  if (v == nullptr)
    Fail(json::error::not_found);
  return *v;
}

} // namespace

std::vector<TurnpointInfo>
ParseTurnpoints(const json::array &a)
{
  std::vector<TurnpointInfo> result;
  for (const auto &element : a) {
    const auto *feature = element.if_object();
    if (feature == nullptr)
      continue;

    TurnpointInfo tp;
    if (const auto *p = feature->if_contains("properties"))
      if (const auto *properties = p->if_object()) {
        tp.name = OptionalString(*properties, "name");
        if (const auto *e = properties->if_contains("elevation"))
          if (e->is_number())
            /* throws for 512.5 or beyond the 32-bit range */
            tp.elevation = e->to_number<std::int32_t>();
        if (const auto *r = properties->if_contains("radius"))
          if (r->is_number())
            tp.radius = r->to_number<double>() * 1000;
      }

    if (const auto *g = feature->if_contains("geometry"))
      if (const auto *geometry = g->if_object())
        if (const auto *c = geometry->if_contains("coordinates"))
          if (const auto *coordinates = c->if_array();
              coordinates != nullptr && coordinates->size() >= 2 &&
              (*coordinates)[0].is_number() && (*coordinates)[1].is_number()) {
            tp.first_coordinate = (*coordinates)[0].to_number<double>();
            tp.second_coordinate = (*coordinates)[1].to_number<double>();
          }

    result.push_back(std::move(tp));
  }
  return result;
}

std::vector<ScoreEntry>
ParseScores(const json::array &a)
{
  std::vector<ScoreEntry> result;
  for (const auto &element : a) {
    const auto *o = element.if_object();
    if (o == nullptr)
      continue;

    ScoreEntry s;
    s.user_name = NestedName(*o, "user");
    s.points = OptionalNumber(*o, "points", 0);
    s.speed = OptionalNumber(*o, "speed", 0);
    result.push_back(std::move(s));
  }
  return result;
}

TaskInfo
tag_invoke(json::value_to_tag<TaskInfo>, const json::value &jv)
{
  const auto *object = jv.if_object();
  if (object == nullptr)
    Fail(json::error::not_object);
  const json::object &o = *object;

  TaskInfo task;
  task.id = Required(o, "id").to_number<std::uint64_t>();
  const auto *name = Required(o, "name").if_string();
  if (name == nullptr)
    Fail(json::error::not_string);
  task.name.assign(name->data(), name->size());
  task.user_name = NestedName(o, "user");

  const json::value &distance = Required(o, "distance");
  if (!distance.is_number())
    Fail(json::error::not_number);
  task.distance = distance.to_number<double>() * 1000;

  task.kind = ParseContestKind(OptionalString(o, "kind"));
  task.ruleset = OptionalString(o, "ruleset");
  task.token = OptionalString(o, "token");
  task.scoring_date = OptionalString(o, "scoring_date");

  if (const auto *p = o.if_contains("point_features"))
    if (const auto *a = p->if_array())
      task.turnpoints = ParseTurnpoints(*a);

  if (const auto *s = o.if_contains("task_score"))
    if (const auto *a = s->if_array())
      task.scores = ParseScores(*a);

  return task;
}

std::vector<TaskInfo>
ParseTaskList(const json::value &value)
{
  if (!value.is_array())
    Fail(json::error::not_array);
  return json::value_to<std::vector<TaskInfo>>(value);
}

static Co::Task<std::vector<TaskInfo>>
ListTasks(CurlGlobal &curl, std::string url, ProgressListener &progress)
{
  CurlEasyHandle easy{url.c_str()};
  const JsonReply reply =
    co_await RequestJson(curl, std::move(easy), progress);

  if (reply.status != 200)
    throw ResponseToException(reply.status, reply.value);

  co_return ParseTaskList(reply.value);
}

Co::Task<std::vector<TaskInfo>>
ListTasksByUser(CurlGlobal &curl, const char *base_url, std::uint64_t user_id,
                ProgressListener &progress)
{
  return ListTasks(curl, fmt::format("{}/task?user_id_in={}", base_url, user_id),
                   progress);
}

Co::Task<std::vector<TaskInfo>>
ListDeclaredTasks(CurlGlobal &curl, const char *base_url,
                  ProgressListener &progress)
{
  return ListTasks(curl, MakeURL(base_url, "/task/declaration"), progress);
}

Co::Task<std::vector<TaskInfo>>
ListCompetitionsToday(CurlGlobal &curl, const char *base_url,
                      ProgressListener &progress)
{
  return ListTasks(curl, MakeURL(base_url, "/task/competitions/today"),
                   progress);
}

Co::Task<std::vector<TaskInfo>>
ListRecentScores(CurlGlobal &curl, const char *base_url,
                 ProgressListener &progress)
{
  return ListTasks(curl, MakeURL(base_url, "/task/score/recent"), progress);
}

/** Only exactly "application/json" counts: with a parameter after it,
    the reply is read as a task file. */
static bool
IsJsonReply(const Curl::Headers &headers) noexcept
{
  const auto i = headers.find("content-type");
  return i != headers.end() && i->second == "application/json";
}

static Co::Task<std::unique_ptr<OrderedTask>>
DownloadTaskFrom(CurlGlobal &curl, std::string url,
                 const TaskBehaviour &behaviour, const Waypoints *waypoints,
                 ProgressListener &progress)
{
  CurlEasyHandle easy{url.c_str()};
  ApplyDefaultCurlOptions(easy, Curl::RequestKind::API);
  CurlProgressHolder progress_holder;
  SetCurlProgressCallback(progress_holder, easy, progress);

  const CurlResponse response =
    co_await Curl::CoRequest(curl, std::move(easy));

  if (IsJsonReply(response.headers)) {
    if (response.status == 200)
      co_return nullptr;

    throw ResponseToException(response.status, json::parse(response.body));
  }

  if (response.status != 200)
    throw std::runtime_error(fmt::format("WeGlide status {}",
                                         response.status));

  const XMLNode root = ParseXMLString(response.body);
  auto task = std::make_unique<OrderedTask>(behaviour);
  DeserialiseTask(*task, ConstDataNodeXML{root}, waypoints);
  co_return task;
}

Co::Task<std::unique_ptr<OrderedTask>>
DownloadTask(CurlGlobal &curl, const char *base_url, std::uint64_t task_id,
             const TaskBehaviour &behaviour, const Waypoints *waypoints,
             ProgressListener &progress)
{
  return DownloadTaskFrom(curl,
                          fmt::format("{}/task/{}?cup=false&tsk=true",
                                      base_url, task_id),
                          behaviour, waypoints, progress);
}

Co::Task<std::unique_ptr<OrderedTask>>
DownloadDeclaredTask(CurlGlobal &curl, const WeGlideSettings &settings,
                     const TaskBehaviour &behaviour, const Waypoints *waypoints,
                     ProgressListener &progress)
{
  return DownloadTaskFrom(curl,
                          fmt::format("{}/task/declaration/{}?cup=false&tsk=true",
                                      settings.api_base_url.c_str(),
                                      settings.pilot_id),
                          behaviour, waypoints, progress);
}

} // namespace WeGlide
