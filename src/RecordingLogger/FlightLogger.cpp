#include "FlightLogger.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

void
FlightLogger::Reset() noexcept
{
  last_time = -1;
  seen_on_ground = seen_flying = false;
  start_time = landing_time = BrokenDateTime{};
}

void
FlightLogger::LogEvent(const BrokenDateTime &dt, std::string_view type) noexcept
try {
  FileOutputStream file(path, FileOutputStream::Mode::AppendOrCreate);
  BufferedOutputStream os(file);
  os.Format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02} {}\n",
            dt.year, dt.month, dt.day, dt.hour, dt.minute, dt.second, type);
  os.Flush();
  file.Commit();
} catch (...) {
  LogError(std::current_exception());
}

void
FlightLogger::TickInternal(const MoreData &basic,
                           const DerivedInfo &calculated) noexcept
{
  const auto &flight = calculated.flight;

  if (seen_on_ground && flight.flying) {
    start_time = basic.date_time_utc;
    if (!flight.on_ground) {
      seen_on_ground = false;
      LogEvent(start_time, "start");
      start_time = BrokenDateTime{};
    }
  }

  if (seen_flying && flight.on_ground) {
    landing_time = basic.date_time_utc;
    if (!flight.flying) {
      seen_flying = false;
      LogEvent(landing_time, "landing");
      landing_time = BrokenDateTime{};
    }
  }

  if (flight.flying && !flight.on_ground)
    seen_flying = true;
  if (!flight.flying && flight.on_ground)
    seen_on_ground = true;
}

void
FlightLogger::Tick(const MoreData &basic, const DerivedInfo &calculated) noexcept
{
  if (basic.gps.replay || basic.gps.simulator || !basic.time_available ||
      !basic.date_time_utc.BrokenDate::IsPlausible())
    return;

  if (last_time >= 0) {
    const double dt = basic.time - last_time;
    if (dt < 0 || dt > 300) {
      Reset();
    } else if (dt < 0.5) {
      return;
    } else {
      TickInternal(basic, calculated);
    }
  }

  last_time = basic.time;
}

GlueFlightLogger::GlueFlightLogger(UIBlackboard &_blackboard, Path path)
  :FlightLogger(path), blackboard(_blackboard)
{
  blackboard.AddListener(*this);
}

GlueFlightLogger::~GlueFlightLogger() noexcept
{
  blackboard.RemoveListener(*this);
}

void
GlueFlightLogger::OnCalculatedUpdate(const MoreData &basic,
                                     const DerivedInfo &calculated)
{
  Tick(basic, calculated);
}

static constexpr std::int64_t DAY = 24 * 3600;

/** Whether @p written (seconds since the epoch) lies less than
    @p max_age before @p now, and not more than a minute after it. */
static constexpr bool
WrittenWithin(std::int64_t written, std::int64_t now,
              std::int64_t max_age) noexcept
{
  return written <= now + 60 && now - written < max_age;
}

/** When the file was last written, in seconds since the epoch. */
static std::int64_t
WrittenAt(Path path) noexcept
{
  return std::chrono::duration_cast<std::chrono::seconds>(
    File::GetLastModification(path).time_since_epoch()).count();
}

/** The last line of the file at @p path without its line end; empty
    when there is none or the file cannot be read. */
static std::string
ReadLastLine(Path path) noexcept
{
  FILE *file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    return {};

  /* the last line is all that counts: read the tail only */
  char buffer[256];
  std::size_t n = 0;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long size = std::ftell(file);
    const long offset = size > long(sizeof(buffer)) ? size - long(sizeof(buffer)) : 0;
    if (size > 0 && std::fseek(file, offset, SEEK_SET) == 0)
      n = std::fread(buffer, 1, sizeof(buffer), file);
  }
  std::fclose(file);

  std::string_view text{buffer, n};
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    text.remove_suffix(1);
  if (const auto nl = text.rfind('\n'); nl != text.npos)
    text.remove_prefix(nl + 1);
  return std::string{text};
}

bool
FlightLogEndsInFlight(Path path, std::int64_t now) noexcept
{
  const std::string line = ReadLastLine(path);
  const std::string_view text = line;

  constexpr std::string_view suffix = " start";
  if (!text.ends_with(suffix))
    return false;

  std::tm tm{};
  const std::string stamp{text.substr(0, text.size() - suffix.size())};
  if (std::sscanf(stamp.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &tm.tm_year,
                  &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
                  &tm.tm_sec) != 6)
    return false;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  const std::int64_t takeoff = timegm(&tm);

  /* a take-off of long ago was a run that died on the ground since */
  if (takeoff <= now + 3600 && now - takeoff < DAY)
    return true;

  /* the stamp is the fix's date, which a feed of another day sets: the
     file's own time tells when the take-off was written */
  return WrittenWithin(WrittenAt(path), now, DAY);
}

void
NoteRunEnd(Path path, bool flying, std::int64_t now) noexcept
{
  if (!flying) {
    if (std::remove(path.c_str()) != 0 && errno != ENOENT)
      LogFormat("Could not remove {}: {}", path.c_str(), std::strerror(errno));
    return;
  }

  try {
    FileOutputStream file(path);
    BufferedOutputStream os(file);
    os.Format("in flight {}\n", now);
    os.Flush();
    file.Commit();
  } catch (...) {
    LogError(std::current_exception());
  }
}

bool
RunEndNoteSaysInFlight(Path path, std::int64_t now) noexcept
{
  const std::string line = ReadLastLine(path);
  constexpr std::string_view prefix = "in flight ";
  if (!std::string_view{line}.starts_with(prefix))
    return false;

  std::int64_t written = 0;
  const char *first = line.data() + prefix.size(), *last = line.data() + line.size();
  const auto [end, ec] = std::from_chars(first, last, written);
  if (ec != std::errc{} || end != last)
    return false;
  return WrittenWithin(written, now, DAY);
}

bool
RecordingEndsInFlight(Path folder, std::int64_t now) noexcept
try {
  /* the logger's own names, "YYYY-MM-DD-ZPL-III-NN.igc"; a recorder's
     downloaded flight is not ours to judge */
  struct Newest final : File::Visitor {
    AllocatedPath path;
    std::chrono::system_clock::time_point time{};

    void Visit(Path p, Path name) override {
      if (std::string_view{name.c_str()}.find("-ZPL-") == std::string_view::npos)
        return;
      const auto t = File::GetLastModification(p);
      if (path.IsNull() || t > time) {
        path = AllocatedPath(p);
        time = t;
      }
    }
  } newest;
  Directory::VisitFiles(folder, "*.igc", newest);
  if (newest.path.IsNull())
    return false;

  const std::int64_t written = std::chrono::duration_cast<std::chrono::seconds>(
    newest.time.time_since_epoch()).count();
  if (!WrittenWithin(written, now, 3600))
    return false;

  /* a stopped recording ends with its G records (unsigned only when it
     recorded simulated fixes); one cut off ends with a fix */
  return ReadLastLine(newest.path).starts_with('B');
} catch (...) {
  return false;
}
