#include "LogbookEntry.hpp"
#include "Contest/ContestSolverSet.hpp"

#include <algorithm>

char
LaunchTypeLetter(LaunchType type) noexcept
{
  switch (type) {
  case LaunchType::WINCH:
    return 'W';
  case LaunchType::AEROTOW:
    return 'F';
  case LaunchType::SELF_LAUNCH:
    return 'E';
  case LaunchType::UNKNOWN:
    break;
  }
  return 'U';
}

const char *
DmstShapeName(DmstShape shape) noexcept
{
  return DMStKindToString(unsigned(shape));
}

std::int64_t
SecondsBetween(const BrokenDateTime &a, const BrokenDateTime &b) noexcept
{
  return std::chrono::duration_cast<std::chrono::seconds>(b.ToUnixTime() -
                                                          a.ToUnixTime()).count();
}

std::int64_t
LogbookEntry::GetDuration() const noexcept
{
  return HasDuration() ? SecondsBetween(takeoff, landing) : 0;
}

void
LogbookEntry::AppendRemark(std::string_view text)
{
  if (!remark.empty())
    remark += ", ";
  remark += text;
}

std::string
NormaliseRecorderId(std::string_view text)
{
  std::string result;
  for (char ch : text) {
    if (ch >= 'a' && ch <= 'z')
      result.push_back(char(ch - 'a' + 'A'));
    else if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))
      result.push_back(ch);
  }
  return result;
}

/** Whether the ", " separated @p list holds @p name. */
static bool
ListContains(std::string_view list, std::string_view name) noexcept
{
  while (!list.empty()) {
    const auto p = list.find(", ");
    if (list.substr(0, p) == name)
      return true;
    if (p == list.npos)
      break;
    list.remove_prefix(p + 2);
  }
  return false;
}

void
AddOtherFile(LogbookEntry &entry, std::string_view name)
{
  if (name.empty() || name == entry.log_file ||
      ListContains(entry.other_files, name))
    return;

  if (!entry.other_files.empty())
    entry.other_files += ", ";
  entry.other_files += name;
}

static void
FillString(std::string &target, const std::string &source)
{
  if (target.empty())
    target = source;
}

void
FillMissing(LogbookEntry &target, const LogbookEntry &source)
{
  FillString(target.pilot, source.pilot);
  FillString(target.copilot, source.copilot);
  FillString(target.aircraft, source.aircraft);
  FillString(target.registration, source.registration);
  FillString(target.competition_id, source.competition_id);

  if (target.launch == LaunchType::UNKNOWN)
    target.launch = source.launch;
  if (!target.release.IsPlausible())
    target.release = source.release;
  if (target.max_altitude < 0)
    target.max_altitude = source.max_altitude;
  if (target.weglide_flight_id == 0)
    target.weglide_flight_id = source.weglide_flight_id;
}

unsigned
RecordingRank(const LogbookEntry &entry,
              const std::vector<std::string> &recorder_ids)
{
  if (entry.file_type != "IGC")
    return 0;

  if (!entry.recorder_code.empty()) {
    const std::string id = NormaliseRecorderId(entry.recorder_code +
                                               entry.recorder_serial);
    const auto i = std::find(recorder_ids.begin(), recorder_ids.end(), id);
    if (i != recorder_ids.end())
      return unsigned(recorder_ids.size() - (i - recorder_ids.begin()) + 3);
  }

  return entry.recorder_code == "ZPL" ? 2 : 1;
}

static bool
IsComplete(const LogbookEntry &e) noexcept
{
  return e.remark.find("began in flight") == std::string::npos &&
    e.remark.find("ended in flight") == std::string::npos;
}

bool
IsBetterRecording(const LogbookEntry &a, const LogbookEntry &b,
                  std::int64_t longest,
                  const std::vector<std::string> &recorder_ids)
{
  const std::int64_t da = a.GetDuration(), db = b.GetDuration();
  const bool a_short = 10 * da < 9 * longest;
  const bool b_short = 10 * db < 9 * longest;
  if (a_short != b_short)
    return b_short;

  const bool a_complete = IsComplete(a), b_complete = IsComplete(b);
  if (a_complete != b_complete)
    return a_complete;

  const unsigned ra = RecordingRank(a, recorder_ids);
  const unsigned rb = RecordingRank(b, recorder_ids);
  if (ra != rb)
    return ra > rb;

  if (da == db)
    return a.log_file < b.log_file;
  return da > db;
}
