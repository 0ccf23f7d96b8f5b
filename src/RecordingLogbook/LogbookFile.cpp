#include "LogbookFile.hpp"
#include "Foundation/IO/SizeLimit.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/FileLineReader.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

const char *const logbook_columns[27] = {
  "Date", "Takeoff (UTC)", "Landing (UTC)", "Duration", "Takeoff place",
  "Landing place", "Launch", "Release (UTC)", "Pilot", "Copilot", "Aircraft",
  "Registration", "Competition ID", "Free distance (km)", "Free speed (km/h)",
  "DMSt distance (km)", "DMSt points", "DMSt shape", "Max. altitude (m)",
  "Log file", "File type", "Recorder code", "Recorder serial",
  "Recorder type", "Other files", "WeGlide flight ID", "Remark",
};

static constexpr unsigned N_COLUMNS = std::size(logbook_columns);

AllocatedPath
GetLogbookPath()
{
  return MigrateDataFile("logbook.csv");
}

AllocatedPath
GetLogbookIndexPath()
{
  return MigrateDataFile("logbook-files.txt");
}

std::vector<std::string>
GetRecorderIds(const LoggerSettings &settings)
{
  std::vector<std::string> ids;
  for (const char *text : {settings.recorder1.c_str(), settings.recorder2.c_str()})
    if (std::string id = NormaliseRecorderId(text); !id.empty())
      ids.push_back(std::move(id));
  return ids;
}

/* reading */

static std::string_view
StripBlanks(std::string_view s) noexcept
{
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' ||
                        s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

/** Cuts a line at the ';' outside quotes. */
static std::vector<std::string>
SplitLine(std::string_view line)
{
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char ch = line[i];
    if (quoted) {
      if (ch == '"') {
        if (i + 1 < line.size() && line[i + 1] == '"') {
          fields.back().push_back('"');
          ++i;
        } else
          quoted = false;
      } else
        fields.back().push_back(ch);
    } else if (ch == ';')
      fields.emplace_back();
    else if (ch == '"')
      quoted = true;
    else if (ch != '\r')
      fields.back().push_back(ch);
  }
  return fields;
}

/** Reads the unsigned numbers of "a<sep>b<sep>c", at least @p min of
    them; false on anything else. */
static bool
ParseNumbers(std::string_view s, char separator, unsigned min,
             unsigned (&values)[3], unsigned &count) noexcept
{
  s = StripBlanks(s);
  count = 0;
  while (count < 3) {
    unsigned value;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc{})
      break;
    values[count++] = value;
    s.remove_prefix(p - s.data());
    if (s.empty() || s.front() != separator)
      break;
    s.remove_prefix(1);
  }
  return count >= min;
}

static std::optional<BrokenDate>
ParseDate(std::string_view s) noexcept
{
  unsigned v[3], n;
  if (!ParseNumbers(s, '-', 3, v, n))
    return std::nullopt;
  const BrokenDate date(v[0], v[1], v[2]);
  if (!date.IsPlausible())
    return std::nullopt;
  return date;
}

static std::optional<BrokenTime>
ParseTime(std::string_view s) noexcept
{
  unsigned v[3] = {0, 0, 0}, n;
  if (!ParseNumbers(s, ':', 2, v, n))
    return std::nullopt;
  if (n < 3)
    v[2] = 0;
  if (v[0] >= 24 || v[1] >= 60 || v[2] >= 60)
    return std::nullopt;
  return BrokenTime(v[0], v[1], v[2]);
}

/** A time after the row's takeoff: a day later when before it. */
static BrokenDateTime
ParseLaterTime(std::string_view s, const BrokenDateTime &takeoff) noexcept
{
  const auto time = ParseTime(s);
  if (!time)
    return BrokenDateTime::Invalid();

  BrokenDateTime result(BrokenDate(takeoff), *time);
  if (result < takeoff)
    result = result.AddSeconds(24 * 3600);
  return result;
}

/** A positive decimal with '.' or ','; 0 for anything else. */
static double
ParseNumber(std::string_view s) noexcept
{
  std::string text{StripBlanks(s)};
  std::replace(text.begin(), text.end(), ',', '.');
  double value = 0;
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(),
                                       value, std::chars_format::fixed);
  if (ec != std::errc{} || !std::isfinite(value) || !(value > 0))
    return 0;
  return value;
}

static LaunchType
ParseLaunch(std::string_view s) noexcept
{
  s = StripBlanks(s);
  if (s == "W" || s == "w" || s == "winch")
    return LaunchType::WINCH;
  if (s == "F" || s == "f" || s == "A" || s == "a" || s == "aerotow")
    return LaunchType::AEROTOW;
  if (s == "E" || s == "e" || s == "S" || s == "s" || s == "self")
    return LaunchType::SELF_LAUNCH;
  return LaunchType::UNKNOWN;
}

static DmstShape
ParseShape(std::string_view s) noexcept
{
  s = StripBlanks(s);
  if (s == "quadrilateral")
    return DmstShape::QUADRILATERAL;
  if (s == "triangle")
    return DmstShape::TRIANGLE;
  if (s == "out-and-return")
    return DmstShape::OUT_AND_RETURN;
  return DmstShape::NONE;
}

using ColumnMap = std::array<int, N_COLUMNS>;

static std::optional<LogbookEntry>
ParseRow(const std::vector<std::string> &fields, const ColumnMap &map)
{
  const auto field = [&](unsigned column) -> std::string_view {
    const int i = map[column];
    if (i < 0 || std::size_t(i) >= fields.size())
      return {};
    return fields[i];
  };

  const auto date = ParseDate(field(0));
  if (!date)
    return std::nullopt;
  const auto takeoff_time = ParseTime(field(1));
  if (!takeoff_time)
    return std::nullopt;

  LogbookEntry e;
  e.takeoff = BrokenDateTime(*date, *takeoff_time);
  e.landing = ParseLaterTime(field(2), e.takeoff);
  e.takeoff_place = StripBlanks(field(4));
  e.landing_place = StripBlanks(field(5));
  e.launch = ParseLaunch(field(6));
  e.release = ParseLaterTime(field(7), e.takeoff);
  e.pilot = field(8);
  e.copilot = field(9);
  e.aircraft = field(10);
  e.registration = field(11);
  e.competition_id = field(12);
  e.free_distance = ParseNumber(field(13)) * 1000;
  e.free_speed = ParseNumber(field(14));
  e.dmst_distance = ParseNumber(field(15)) * 1000;
  e.dmst_points = ParseNumber(field(16));
  e.dmst_shape = ParseShape(field(17));

  if (const auto s = StripBlanks(field(18)); !s.empty()) {
    const char *begin = s.data(), *end = s.data() + s.size();
    if (*begin == '+')
      ++begin;
    std::int32_t value;
    if (const auto [p, ec] = std::from_chars(begin, end, value); ec == std::errc{})
      e.max_altitude = value;
  }

  e.log_file = field(19);
  e.file_type = field(20);
  e.recorder_code = field(21);
  e.recorder_serial = field(22);
  e.recorder_type = field(23);
  e.other_files = field(24);

  if (const auto s = StripBlanks(field(25)); !s.empty()) {
    std::uint64_t value;
    if (const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
        ec == std::errc{})
      e.weglide_flight_id = value;
  }

  e.remark = field(26);
  return e;
}

/**
 * Reads the rows of an existing log book; lines that are no row (a bad
 * date or take-off time, say after an edit in a spreadsheet) go to
 * @p skipped as they stand, so that a rewrite can keep them.
 */
static void
ReadLogbookLines(Path path, std::vector<LogbookEntry> *entries,
                 std::vector<std::string> *skipped)
{
  CheckFileSize(path, SizeLimit::LOGBOOK);
  FileLineReaderA reader{path};

  ColumnMap map;
  for (unsigned i = 0; i < N_COLUMNS; ++i)
    map[i] = int(i);

  bool first = true;
  while (const char *line = reader.ReadLine()) {
    const auto fields = SplitLine(line);

    if (first) {
      first = false;
      if (StripBlanks(fields.front()) == "Date") {
        map.fill(-1);
        for (std::size_t i = 0; i < fields.size(); ++i) {
          std::string_view name = StripBlanks(fields[i]);
          if (name == "IGC file")
            name = "Log file";
          for (unsigned c = 0; c < N_COLUMNS; ++c)
            if (name == logbook_columns[c])
              map[c] = int(i);
        }
        continue;
      }
    }

    if (auto e = ParseRow(fields, map)) {
      if (entries != nullptr)
        entries->push_back(std::move(*e));
    } else if (skipped != nullptr && !StripBlanks(line).empty()) {
      std::string_view text{line};
      while (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
      skipped->emplace_back(text);
    }
  }
}

std::vector<LogbookEntry>
ReadLogbook(Path path)
{
  std::vector<LogbookEntry> entries;
  if (File::Exists(path))
    ReadLogbookLines(path, &entries, nullptr);
  return entries;
}

/* writing */

static void
AppendField(std::string &row, std::string_view value)
{
  if (value.find_first_of(";\"\r\n") == value.npos) {
    row += value;
    return;
  }

  row.push_back('"');
  for (char ch : value) {
    if (ch == '"')
      row += "\"\"";
    else if (ch == '\r' || ch == '\n')
      row.push_back(' ');
    else
      row.push_back(ch);
  }
  row.push_back('"');
}

static std::string
FormatNumber(double value)
{
  std::string s = fmt::format("{:.1f}", value);
  std::replace(s.begin(), s.end(), '.', ',');
  return s;
}

static std::string
FormatTime(const BrokenDateTime &t)
{
  return fmt::format("{:02}:{:02}:{:02}", t.hour, t.minute, t.second);
}

std::string
FormatLogbookRow(const LogbookEntry &e)
{
  std::string row;
  const auto next = [&row] { row.push_back(';'); };

  row += fmt::format("{:04}-{:02}-{:02}", e.takeoff.year, e.takeoff.month,
                     e.takeoff.day);
  next();
  row += FormatTime(e.takeoff);
  next();
  if (e.landing.IsPlausible())
    row += FormatTime(e.landing);
  next();
  if (e.HasDuration()) {
    const auto minutes = e.GetDuration() / 60;
    row += fmt::format("{}:{:02}", minutes / 60, minutes % 60);
  }
  next();
  AppendField(row, e.takeoff_place);
  next();
  AppendField(row, e.landing_place);
  next();
  row.push_back(LaunchTypeLetter(e.launch));
  next();
  if (e.release.IsPlausible())
    row += FormatTime(e.release);
  next();
  AppendField(row, e.pilot);
  next();
  AppendField(row, e.copilot);
  next();
  AppendField(row, e.aircraft);
  next();
  AppendField(row, e.registration);
  next();
  AppendField(row, e.competition_id);
  next();
  if (e.free_distance > 0)
    row += FormatNumber(e.free_distance / 1000);
  next();
  if (e.free_speed > 0)
    row += FormatNumber(e.free_speed);
  next();
  if (e.dmst_distance > 0)
    row += FormatNumber(e.dmst_distance / 1000);
  next();
  if (e.dmst_points > 0)
    row += FormatNumber(e.dmst_points);
  next();
  row += DmstShapeName(e.dmst_shape);
  next();
  if (e.max_altitude >= 0)
    row += fmt::format("{}", e.max_altitude);
  next();
  AppendField(row, e.log_file);
  next();
  AppendField(row, e.file_type);
  next();
  AppendField(row, e.recorder_code);
  next();
  AppendField(row, e.recorder_serial);
  next();
  AppendField(row, e.recorder_type);
  next();
  AppendField(row, e.other_files);
  next();
  if (e.weglide_flight_id != 0)
    row += fmt::format("{}", e.weglide_flight_id);
  next();
  AppendField(row, e.remark);
  return row;
}

void
WriteLogbook(Path path, const std::vector<LogbookEntry> &entries)
{
  /* the lines no writer understands stay, after the rows */
  std::vector<std::string> kept;
  if (File::Exists(path))
    ReadLogbookLines(path, nullptr, &kept);

  FileOutputStream file{path};
  BufferedOutputStream os{file, 32768};

  for (unsigned i = 0; i < N_COLUMNS; ++i) {
    if (i > 0)
      os.WriteChar(';');
    os.Write(logbook_columns[i]);
  }
  os.Write("\r\n");

  for (const auto &e : entries) {
    os.Write(FormatLogbookRow(e));
    os.Write("\r\n");
  }

  for (const auto &line : kept) {
    os.Write(line);
    os.Write("\r\n");
  }

  os.Flush();
  file.Commit();
}

/* merging */

static std::int64_t
Span(const LogbookEntry &e) noexcept
{
  return SecondsBetween(e.takeoff, e.GetEnd());
}

/* a row that a later recording changes keeps no secret of it */
static void
LogChangedRow(const std::string &before, const LogbookEntry &after)
{
  const std::string now = FormatLogbookRow(after);
  if (now != before)
    LogFormat("Log book: row changed from {} to {}", before, now);
}

bool
MergeLogbookEntry(std::vector<LogbookEntry> &list, const LogbookEntry &e,
                  const std::vector<std::string> &recorder_ids)
{
  if (e.takeoff.IsPlausible()) {
    for (auto &p : list) {
      if (!p.takeoff.IsPlausible())
        continue;

      const BrokenDateTime &from = std::max(p.takeoff, e.takeoff);
      const BrokenDateTime &to = std::min(p.GetEnd(), e.GetEnd());
      const std::int64_t overlap = SecondsBetween(from, to);
      if (overlap < 0)
        continue;

      if (2 * overlap < std::min(Span(p), Span(e)))
        continue;

      const std::int64_t longest = std::max(p.GetDuration(), e.GetDuration());
      if (IsBetterRecording(e, p, longest, recorder_ids)) {
        LogbookEntry q = e;
        q.other_files.clear();
        AddOtherFile(q, p.log_file);
        for (const auto &other : {std::string_view{p.other_files},
                                  std::string_view{e.other_files}}) {
          std::string_view list_text = other;
          while (!list_text.empty()) {
            const auto i = list_text.find(", ");
            AddOtherFile(q, list_text.substr(0, i));
            if (i == list_text.npos)
              break;
            list_text.remove_prefix(i + 2);
          }
        }

        for (auto field : {&LogbookEntry::pilot, &LogbookEntry::copilot,
                           &LogbookEntry::aircraft, &LogbookEntry::registration,
                           &LogbookEntry::competition_id})
          if (!(p.*field).empty())
            q.*field = p.*field;

        FillMissing(q, p);
        const std::string before = FormatLogbookRow(p);
        p = std::move(q);
        LogChangedRow(before, p);
        return true;
      }

      const std::string before = FormatLogbookRow(p);
      FillMissing(p, e);
      AddOtherFile(p, e.log_file);
      std::string_view list_text = e.other_files;
      while (!list_text.empty()) {
        const auto i = list_text.find(", ");
        AddOtherFile(p, list_text.substr(0, i));
        if (i == list_text.npos)
          break;
        list_text.remove_prefix(i + 2);
      }
      if (FormatLogbookRow(p) == before)
        return false;
      LogChangedRow(before, p);
      return true;
    }
  }

  list.push_back(e);
  return true;
}

bool
MergeIntoLogbook(Path path, const std::vector<LogbookEntry> &entries,
                 const std::vector<std::string> &recorder_ids,
                 unsigned *added)
{
  bool changed = !File::Exists(path);
  auto list = ReadLogbook(path);
  const std::size_t before = list.size();

  for (const auto &e : entries)
    if (MergeLogbookEntry(list, e, recorder_ids))
      changed = true;

  if (added != nullptr)
    *added = unsigned(list.size() - before);

  if (!changed)
    return false;

  std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) {
    return a.takeoff < b.takeoff;
  });
  WriteLogbook(path, list);
  return true;
}

/* the index */

std::string
MakeLogbookIndexKey(std::string_view name, std::uint64_t size)
{
  return fmt::format("{};{}", name, size);
}

std::set<std::string>
ReadLogbookIndex(Path path) noexcept
{
  std::set<std::string> keys;
  try {
    if (!File::Exists(path))
      return keys;

    FileLineReaderA reader{path};
    while (const char *line = reader.ReadLine()) {
      std::string_view s = line;
      while (!s.empty() && (s.back() == ' ' || s.back() == '\t' ||
                            s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
      if (!s.empty())
        keys.emplace(s);
    }
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        "Failed to read the log book index");
    keys.clear();
  }
  return keys;
}

void
AppendLogbookIndex(Path path, const std::vector<std::string> &keys)
{
  if (keys.empty())
    return;

  FileOutputStream file{path, FileOutputStream::Mode::AppendOrCreate};
  BufferedOutputStream os{file};
  for (const auto &key : keys) {
    os.Write(key);
    os.Write("\r\n");
  }
  os.Flush();
  file.Commit();
}

/* archive */

std::optional<AllocatedPath>
ArchiveLogbook(Path logbook, Path index, std::optional<Path> folder)
{
  File::Delete(index);

  if (!File::IsRegular(logbook))
    return std::nullopt;

  BrokenDate date = BrokenDate::Invalid();
  for (const auto &e : ReadLogbook(logbook))
    if (e.takeoff.IsPlausible() &&
        (!date.IsPlausible() || BrokenDate(date) < BrokenDate(e.takeoff)))
      date = e.takeoff;
  if (!date.IsPlausible())
    date = BrokenDateTime::NowUTC();

  AllocatedPath target_folder;
  if (folder) {
    Directory::CreateRecursive(*folder);
    target_folder = AllocatedPath{*folder};
  } else
    target_folder = logbook.GetParent();

  const std::string base = fmt::format("logbook-{:04}-{:02}-{:02}",
                                       date.year, date.month, date.day);
  for (unsigned n = 1;; ++n) {
    const std::string name = n == 1 ? base + ".csv"
      : fmt::format("{}-{}.csv", base, n);
    auto target = AllocatedPath::Build(target_folder, name);
    if (File::Exists(target))
      continue;

    /* never over a file that appeared meanwhile */
    if (File::RenameNoReplace(logbook, target))
      return std::optional<AllocatedPath>{std::move(target)};
    if (File::Exists(target))
      continue;
    throw std::runtime_error("Failed to rename the log book");
  }
}

/* WeGlide */

bool
NoteWeGlideFlightInLogbook(Path logbook, std::string_view file_name,
                           std::uint64_t flight_id)
{
  auto list = ReadLogbook(logbook);
  for (auto &e : list) {
    bool match = e.log_file == file_name;
    std::string_view others = e.other_files;
    while (!match && !others.empty()) {
      const auto i = others.find(", ");
      match = others.substr(0, i) == file_name;
      if (i == others.npos)
        break;
      others.remove_prefix(i + 2);
    }

    if (match) {
      e.weglide_flight_id = flight_id;
      WriteLogbook(logbook, list);
      return true;
    }
  }
  return false;
}
