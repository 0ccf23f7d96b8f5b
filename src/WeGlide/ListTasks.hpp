#pragma once

#include "Foundation/OS/Event/CoTask.hpp"

#include <boost/json/fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CurlGlobal;
class ProgressListener;
class OrderedTask;
class Waypoints;
struct TaskBehaviour;
struct WeGlideSettings;

namespace WeGlide {

/** The kind of a task as the service names it ("kind"). */
enum class ContestKind : std::uint8_t {
  UNKNOWN = 0,
  FREE = 1,
  FREE_4TP = 2,
  TRIANGLE = 3,
};

/** "FR", "FR4", "TR" (exactly); anything else is UNKNOWN. */
[[gnu::pure]] ContestKind
ParseContestKind(std::string_view text) noexcept;

/** "Free", "Free (4 TP)", "Triangle"; empty for UNKNOWN.  Not
    translated. */
[[gnu::const]] const char *
GetContestKindName(ContestKind kind) noexcept;

struct TurnpointInfo {
  std::string name;
  std::int32_t elevation = 0;
  /** metres; -1 when the service gave none */
  double radius = -1;
  /** GeoJSON order: longitude, latitude (degrees, as given) */
  double first_coordinate = 0, second_coordinate = 0;
};

struct ScoreEntry {
  std::string user_name;
  double points = 0;
  /** km/h */
  double speed = 0;
};

struct TaskInfo {
  std::uint64_t id;
  std::string name;
  std::string user_name;
  /** metres */
  double distance;
  ContestKind kind = ContestKind::UNKNOWN;
  std::string ruleset;
  std::string token;
  std::string scoring_date;
  std::vector<TurnpointInfo> turnpoints;
  std::vector<ScoreEntry> scores;
};

std::vector<TurnpointInfo>
ParseTurnpoints(const boost::json::array &a);

std::vector<ScoreEntry>
ParseScores(const boost::json::array &a);

/**
 * One task of a list.
 *
 * @throws boost::system::system_error when the value is not an object,
 * "id", "name" or "distance" is missing or of the wrong kind, or a
 * number is out of its range
 */
TaskInfo
tag_invoke(boost::json::value_to_tag<TaskInfo>, const boost::json::value &jv);

/** The whole list, or the first element's error. */
std::vector<TaskInfo>
ParseTaskList(const boost::json::value &value);

/*
 * The requests; each task starts when it is awaited and runs on the
 * I/O loop.  @p base_url (no trailing slash) and @p progress must live
 * until the task ends.  A status other than 200 throws the service's
 * error (ResponseToException()).
 */

Co::Task<std::vector<TaskInfo>>
ListTasksByUser(CurlGlobal &curl, const char *base_url, std::uint64_t user_id,
                ProgressListener &progress);

Co::Task<std::vector<TaskInfo>>
ListDeclaredTasks(CurlGlobal &curl, const char *base_url,
                  ProgressListener &progress);

Co::Task<std::vector<TaskInfo>>
ListCompetitionsToday(CurlGlobal &curl, const char *base_url,
                      ProgressListener &progress);

Co::Task<std::vector<TaskInfo>>
ListRecentScores(CurlGlobal &curl, const char *base_url,
                 ProgressListener &progress);

/**
 * The task @p task_id in the system's own task format, its points
 * matched to @p waypoints (may be null).  Null when the service answers
 * with JSON and status 200 (it has none to give).  @p behaviour and
 * @p waypoints must live until the task ends.
 *
 * @throws "WeGlide status N" for another reply that is not JSON, the
 * service's error for a JSON one, and the XML and task reader's errors
 */
Co::Task<std::unique_ptr<OrderedTask>>
DownloadTask(CurlGlobal &curl, const char *base_url, std::uint64_t task_id,
             const TaskBehaviour &behaviour, const Waypoints *waypoints,
             ProgressListener &progress);

/** The same for the declaration of the settings' pilot. */
Co::Task<std::unique_ptr<OrderedTask>>
DownloadDeclaredTask(CurlGlobal &curl, const WeGlideSettings &settings,
                     const TaskBehaviour &behaviour, const Waypoints *waypoints,
                     ProgressListener &progress);

} // namespace WeGlide
