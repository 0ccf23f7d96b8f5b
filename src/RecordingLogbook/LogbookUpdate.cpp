#include "LogbookUpdate.hpp"
#include "LogbookFile.hpp"
#include "LogbookRecorder.hpp"
#include "GlideComputer/BasicComputer.hpp"
#include "GlideComputer/GlideComputer.hpp"
#include "GlideComputer/TraceRecorder.hpp"
#include "Contest/ContestSolverSet.hpp"
#include "Recording/IGC/IGCFix.hpp"
#include "RecordingReplay/IgcReplay.hpp"
#include "RecordingReplay/NmeaReplay.hpp"
#include "Device/Config/DeviceConfig.hpp"
#include "Device/Job/DeviceJobs.hpp"
#include "Foundation/IO/FileLineReader.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "Foundation/OS/ProxyOperationEnvironment.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <strings.h>

static bool
HasSuffix(std::string_view name, std::string_view suffix) noexcept
{
  return name.size() >= suffix.size() &&
    strncasecmp(name.data() + name.size() - suffix.size(), suffix.data(),
                suffix.size()) == 0;
}

static std::string
FileName(Path path)
{
  return std::string{path.GetBase().c_str()};
}

/* finding the files */

namespace {

class NewFileVisitor final : public File::Visitor {
  const std::set<std::string> &index;
  std::vector<Logbook::NewFile> &files;

public:
  NewFileVisitor(const std::set<std::string> &_index,
                 std::vector<Logbook::NewFile> &_files) noexcept
    :index(_index), files(_files) {}

  void Visit(Path path, Path filename) override {
    const std::string_view name = filename.c_str();
    if (!HasSuffix(name, ".igc") && !HasSuffix(name, ".nmea"))
      return;

    const AllocatedPath parent = path.GetParent();
    if (!parent.IsNull() && std::string_view{parent.GetBase().c_str()} == "no-flight")
      return;

    std::string key = MakeLogbookIndexKey(name, File::GetSize(path));
    if (!index.contains(key))
      files.push_back({AllocatedPath{path}, std::move(key)});
  }
};

} // namespace

std::vector<Logbook::NewFile>
Logbook::FindNewFiles(Path index_path, const std::vector<AllocatedPath> &folders)
{
  const auto index = ReadLogbookIndex(index_path);

  std::vector<NewFile> files;
  NewFileVisitor visitor{index, files};
  for (const auto &folder : folders)
    if (Directory::Exists(folder))
      Directory::VisitAll(folder, visitor, true);

  std::sort(files.begin(), files.end(), [](const NewFile &a, const NewFile &b) {
    return a.key < b.key;
  });
  return files;
}

/* reading a recording */

namespace {

/**
 * One recording fix by fix, each completed by the flight computations
 * with the default settings.
 */
class FlightFileReader {
  const bool igc;

  std::unique_ptr<FileLineReaderA> lines;
  IGCExtensions extensions;
  BrokenDate date = BrokenDate::Invalid();
  unsigned last_hour = 0;
  unsigned days = 0;

  std::unique_ptr<NmeaReplay> nmea;

  NMEAInfo raw;
  MoreData last;
  bool have_last = false;

  ComputerSettings settings;
  BasicComputer basic_computer;
  GlideComputer computer;

  double steady = 0;

public:
  FlightFileReader(Path path, const std::optional<GlidePolar> &polar)
    :igc(HasSuffix(path.c_str(), ".igc")),
     settings(MakeSettings(polar)),
     basic_computer([this] { return SteadyNow(); }),
     computer(settings, nullptr, nullptr, nullptr, nullptr,
              [this] { return SteadyNow(); })
  {
    raw.Reset();
    last.Reset();
    /* a past flight: no status message, event or logger step of it may
       reach the running program */
    computer.SetPilotFacing(false);
    computer.ResetFlight(true);

    if (igc)
      lines = std::make_unique<FileLineReaderA>(path);
    else {
      DeviceConfig config;
      config.Clear();
      nmea = std::make_unique<NmeaReplay>(path, config);
    }
  }

  const MoreData &Basic() const noexcept { return computer.basic; }
  DerivedInfo &Calculated() noexcept { return computer.calculated; }

  /** The next fix, computed; false at the end. */
  bool Next() {
    if (!(igc ? NextIgc() : nmea->Update(raw)))
      return false;

    if (raw.time_available)
      steady = raw.time;

    MoreData basic;
    basic.Reset();
    static_cast<NMEAInfo &>(basic) = raw;
    FillPressures(basic, settings);
    const DerivedInfo &calculated = computer.calculated;
    basic_computer.FillBasic(basic, have_last ? last : basic,
                             have_last ? last : basic, calculated,
                             calculated.circling, calculated.sink_rate,
                             settings);
    last = basic;
    have_last = true;

    computer.basic = basic;
    computer.ProcessGPS(true);
    return true;
  }

  /** The end of the file: the flight state concludes. */
  void Finish() noexcept {
    computer.FinishRecording();
  }

private:
  static ComputerSettings MakeSettings(const std::optional<GlidePolar> &polar) noexcept {
    ComputerSettings s;
    s.SetDefaults();
    if (polar)
      s.polar.glide_polar_task = *polar;
    return s;
  }

  std::chrono::steady_clock::time_point SteadyNow() const noexcept {
    return std::chrono::steady_clock::time_point{} + std::chrono::hours(1000) +
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(steady));
  }

  bool NextIgc() {
    while (const char *p = lines->ReadLine()) {
      const std::string_view line = p;
      if (line.starts_with('B')) {
        IGCFix fix;
        if (!IGCParseFix(line, extensions, fix) || !fix.gps_valid)
          continue;

        /* over midnight the date goes on */
        const unsigned hour = fix.TimeOfDay() / 3600;
        if (last_hour > 22 && hour == 0) {
          ++days;
          if (date.IsPlausible())
            date.IncrementDay();
        }
        last_hour = hour;

        for (Validity *v : {&raw.location_available, &raw.gps_altitude_available,
                            &raw.ellipsoid_altitude_available,
                            &raw.baro_altitude_available,
                            &raw.pressure_altitude_available,
                            &raw.engine_noise_level_available,
                            &raw.engine_revolutions_available,
                            &raw.ground_speed_available, &raw.track_available,
                            &raw.airspeed_available,
                            &raw.gps.satellites_used_available})
          v->Clear();
        IgcFixToRecord(fix, raw);
        const double t = fix.TimeOfDay() + 86400. * days;
        raw.clock = t;
        raw.alive.Update(t);
        raw.SetTimeOfDay(t);
        for (Validity *v : {&raw.location_available, &raw.gps_altitude_available,
                            &raw.baro_altitude_available,
                            &raw.pressure_altitude_available,
                            &raw.engine_noise_level_available,
                            &raw.engine_revolutions_available,
                            &raw.ground_speed_available, &raw.track_available,
                            &raw.airspeed_available,
                            &raw.gps.satellites_used_available})
          if (*v)
            v->Update(t);
        if (date.IsPlausible())
          raw.SetDate(date);
        raw.gps.replay = false;
        raw.gps.real = true;
        return true;
      }

      BrokenDate d;
      if (IGCParseDateRecord(line, d)) {
        date = d;
        days = 0;
        raw.SetDate(d);
        raw.time_available.Clear();
      } else if (line.starts_with('I'))
        IGCParseExtensions(line, extensions);
    }
    return false;
  }
};

/** The handler of one analysed file. */
class FileHandler final : public LogbookRecorder::Handler {
  const IgcHeaderSummary &header;
  const AnalysisSettings &settings;
  const std::string name;

public:
  std::vector<LogbookEntry> flights;

  FileHandler(const IgcHeaderSummary &_header, const AnalysisSettings &_settings,
              std::string _name) noexcept
    :header(_header), settings(_settings), name(std::move(_name)) {}

  void FillCrew(LogbookEntry &e) override {
    e.pilot = header.pilot;
    e.copilot = header.copilot;
    e.aircraft = header.glider_type;
    e.registration = header.glider_id;
    e.competition_id = header.competition_id;
  }

  std::string GetPlaceName(const GeoPoint &location) override {
    return ::GetPlaceName(settings.waypoints, location, settings.coordinate_format);
  }

  std::optional<double> GetFieldElevation(const GeoPoint &location) override {
    return ::GetFieldElevation(settings.waypoints, location);
  }

  std::string GetLogFile() override {
    return name;
  }

  void FillRecorder(LogbookEntry &e) override {
    e.recorder_code = header.manufacturer;
    e.recorder_serial = header.serial;
    e.recorder_type = header.recorder_type;
  }

  void OnFlight(const LogbookEntry &e) override {
    flights.push_back(e);
  }
};

BrokenDateTime
ToMinute(BrokenDateTime t) noexcept
{
  t.second = 0;
  return t;
}

} // namespace

AnalysisResult
AnalyseFile(Path path, const AnalysisSettings &settings,
            OperationEnvironment &env)
{
  const bool igc = HasSuffix(path.c_str(), ".igc");
  const IgcHeaderSummary header = igc ? ReadIgcHeader(path) : IgcHeaderSummary{};

  FlightFileReader reader{path, settings.polar};
  TraceRecorder trace{false};
  ContestSolverSet scorer{trace.GetFullTrace(), trace.GetContestTrace()};
  scorer.SetRunningScoring(false);
  FlightScore score;
  score.Reset();

  FileHandler handler{header, settings, FileName(path)};
  LogbookRecorder recorder{handler};

  std::vector<Logbook::TrackSample> track;
  std::vector<Logbook::TailSample> tail;

  AnalysisResult result;
  bool was_flying = false;

  ComputerSettings computer_settings;
  computer_settings.SetDefaults();

  while (reader.Next()) {
    if (++result.fixes % 4096 == 0 && env.IsCancelled()) {
      result.cancelled = true;
      return result;
    }

    const MoreData &basic = reader.Basic();
    DerivedInfo &calculated = reader.Calculated();

    trace.Update(computer_settings.contest, basic, calculated);

    if (calculated.flight.flying && !was_flying) {
      trace.Reset();
      scorer.Reset();
      score.Reset();
    }
    was_flying = calculated.flight.flying;

    scorer.Update(basic, calculated.flight, settings.handicap, false, score);
    calculated.flight_score = score;
    recorder.OnFix(basic, calculated);

    if (basic.location_available && basic.time_available &&
        basic.date_time_utc.IsPlausible()) {
      const BrokenDateTime minute = ToMinute(basic.date_time_utc);
      if (track.empty() || track.back().time != minute)
        track.push_back({minute, basic.location});

      tail.push_back({basic.date_time_utc, basic.location, basic.nav_altitude,
                      basic.ground_speed, basic.HasAltitude(),
                      bool(basic.ground_speed_available)});
      std::size_t drop = 0;
      while (drop < tail.size() &&
             SecondsBetween(tail[drop].time, basic.date_time_utc) > 300)
        ++drop;
      tail.erase(tail.begin(), tail.begin() + drop);
    }
  }

  if (recorder.IsOpen()) {
    reader.Finish();
    DerivedInfo &calculated = reader.Calculated();
    scorer.Finish(calculated.flight, settings.handicap, score);
    calculated.flight_score = score;

    /* where it came to rest: the oldest of the newest slow and level
       samples */
    std::optional<RestPoint> rest;
    if (!tail.empty()) {
      const auto &newest = tail.back();
      for (auto i = tail.rbegin(); i != tail.rend(); ++i) {
        if (!i->speed_valid || i->speed > 2.7778 ||
            (i->altitude_valid && newest.altitude_valid &&
             std::abs(i->altitude - newest.altitude) > 10))
          break;
        rest = RestPoint{i->time, i->location};
      }
    }

    recorder.Finish(reader.Basic(), calculated, rest);
  }

  for (auto &e : handler.flights) {
    Logbook::Recording r{e, AllocatedPath{path}, {}};
    const BrokenDateTime &end = e.GetEnd();
    for (const auto &s : track)
      if (!(s.time < ToMinute(e.takeoff)) && !(end < s.time))
        r.track.push_back(s);
    result.recordings.push_back(std::move(r));
  }

  return result;
}

/* grouping */

static const BrokenDateTime &
SpanEnd(const LogbookEntry &e) noexcept
{
  return e.landing.IsPlausible() ? e.landing : e.takeoff;
}

static bool
SameFlight(const Logbook::Recording &a, const Logbook::Recording &b)
{
  if (SpanEnd(a.entry) < b.entry.takeoff || SpanEnd(b.entry) < a.entry.takeoff)
    return false;

  std::map<BrokenDateTime, GeoPoint> minutes;
  for (const auto &s : a.track)
    minutes.emplace(s.time, s.location);

  unsigned common = 0, close = 0;
  for (const auto &s : b.track) {
    const auto i = minutes.find(s.time);
    if (i == minutes.end())
      continue;
    ++common;
    if (i->second.Distance(s.location) < 1000)
      ++close;
  }

  return common > 4 && 10 * close >= 9 * common;
}

std::vector<Logbook::Flight>
Logbook::GroupRecordings(const std::vector<Recording> &input,
                         const std::vector<std::string> &recorder_ids)
{
  std::vector<const Recording *> recordings;
  for (const auto &r : input)
    recordings.push_back(&r);
  std::stable_sort(recordings.begin(), recordings.end(),
                   [](const Recording *a, const Recording *b) {
                     return a->entry.takeoff < b->entry.takeoff;
                   });

  const std::size_t n = recordings.size();
  std::vector<std::size_t> parent(n);
  std::iota(parent.begin(), parent.end(), 0);
  const auto find = [&parent](std::size_t i) {
    while (parent[i] != i)
      i = parent[i] = parent[parent[i]];
    return i;
  };

  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      /* sorted by takeoff: nothing later can overlap any more */
      if (SpanEnd(recordings[i]->entry) < recordings[j]->entry.takeoff)
        break;
      if (find(i) != find(j) && SameFlight(*recordings[i], *recordings[j]))
        parent[find(j)] = find(i);
    }

  std::vector<std::vector<const Recording *>> groups;
  std::map<std::size_t, std::size_t> group_of_root;
  for (std::size_t i = 0; i < n; ++i) {
    const auto [it, added] = group_of_root.emplace(find(i), groups.size());
    if (added)
      groups.emplace_back();
    groups[it->second].push_back(recordings[i]);
  }

  std::vector<Flight> flights;
  for (auto &members : groups) {
    std::int64_t longest = 0;
    for (const auto *m : members)
      longest = std::max(longest, m->entry.GetDuration());

    const auto better = [&](const Recording *a, const Recording *b) {
      return IsBetterRecording(a->entry, b->entry, longest, recorder_ids);
    };

    std::size_t best = 0;
    for (std::size_t i = 1; i < members.size(); ++i)
      if (better(members[i], members[best]))
        best = i;

    const Recording *chosen = members[best];
    members.erase(members.begin() + best);
    std::stable_sort(members.begin(), members.end(), better);

    Flight flight{chosen->entry, AllocatedPath{Path(chosen->path)}, chosen->track, {}};
    for (const auto *m : members) {
      FillMissing(flight.entry, m->entry);
      AddOtherFile(flight.entry, m->entry.log_file);
      flight.other_paths.emplace_back(Path(m->path));
    }
    flights.push_back(std::move(flight));
  }

  std::stable_sort(flights.begin(), flights.end(),
                   [](const Flight &a, const Flight &b) {
                     return a.entry.takeoff < b.entry.takeoff;
                   });
  return flights;
}

/* moving */

std::optional<AllocatedPath>
MoveIntoFolder(Path path, Path folder)
{
  Directory::CreateRecursive(folder);
  auto target = AllocatedPath::Build(folder, path.GetBase().c_str());
  if (File::RenameNoReplace(path, target)) {
    LogFormat("Log book: {} moved to {}", path.c_str(), target.c_str());
    return std::optional<AllocatedPath>{std::move(target)};
  }

  LogFormat("Log book: {} not moved to {}", path.c_str(), target.c_str());
  return std::nullopt;
}

/* the job */

namespace {

class AnalysisOperationEnvironment final : public ProxyOperationEnvironment {
public:
  using ProxyOperationEnvironment::ProxyOperationEnvironment;

  void SetText(const char *text) noexcept override {
    std::string s = fmt::sprintf(TranslateText("Analysis for the log book: %s"), text);
    if (s.size() > 255)
      s.resize(255);
    other.SetText(s.c_str());
  }
};

} // namespace

void
LogbookUpdateJob::Run(OperationEnvironment &parent_env)
{
  AnalysisOperationEnvironment env{parent_env};

  std::vector<Logbook::Recording> recordings;
  std::vector<std::string> keys;

  env.SetProgressRange(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (env.IsCancelled()) {
      result.rest_follows = true;
      break;
    }

    AllocatedPath path{Path(files[i].path)};
    env.SetText(path.GetBase().c_str());
    env.SetProgressPosition(i);

    if (!options.igc_folder.IsNull() && HasSuffix(path.c_str(), ".igc")) {
      const AllocatedPath parent = path.GetParent();
      if (std::string_view{parent.GetBase().c_str()} == "logs")
        if (auto moved = MoveIntoFolder(path, options.igc_folder)) {
          ++result.moved_to_igc;
          path = std::move(*moved);
        }
    }

    AnalysisResult analysis;
    try {
      analysis = AnalyseFile(path, settings, env);
    } catch (...) {
      LogErrorWithMessage(std::current_exception(), "Log book: failed to read file");
      continue;
    }

    if (analysis.cancelled) {
      result.rest_follows = true;
      break;
    }

    if (analysis.recordings.empty() && options.move_no_flight)
      if (MoveIntoFolder(path, AllocatedPath::Build(path.GetParent(), "no-flight")))
        ++result.moved_to_no_flight;

    for (auto &r : analysis.recordings)
      recordings.push_back(std::move(r));
    keys.push_back(files[i].key);
    ++result.files_read;
  }

  const auto flights = Logbook::GroupRecordings(recordings, settings.recorder_ids);

  std::vector<LogbookEntry> entries;
  for (const auto &f : flights)
    entries.push_back(f.entry);
  /* the flights the pilot finds as rows: recordings that merge into one
     row, or into a row already there, count once or not at all */
  MergeIntoLogbook(logbook, entries, settings.recorder_ids, &result.flights);

  AppendLogbookIndex(index, keys);
}

std::string
FormatUpdateMessage(const UpdateResult &result, unsigned new_files)
{
  std::string s = fmt::sprintf(TranslateText("Log book: %u flight(s) from %u of %u file(s)"),
                               result.flights, result.files_read, new_files);
  if (result.moved_to_igc > 0)
    s += fmt::format(", {}: {}", TranslateText("moved to igc"), result.moved_to_igc);
  if (result.moved_to_no_flight > 0)
    s += fmt::format(", {}: {}", TranslateText("moved to no-flight"),
                     result.moved_to_no_flight);
  if (result.rest_follows)
    s += fmt::format(" ({})", TranslateText("the rest follows at the next start"));
  if (s.size() > 255)
    s.resize(255);
  return s;
}

void
UpdateLogbook(const LogbookUpdateContext &context)
{
  std::vector<Logbook::NewFile> files;
  const AllocatedPath index = GetLogbookIndexPath();
  try {
    std::vector<AllocatedPath> folders;
    folders.push_back(LocalPath("igc"));
    folders.push_back(LocalPath("logs"));
    files = Logbook::FindNewFiles(index, folders);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "Log book: failed to list the files");
    return;
  }

  std::erase_if(files, [&context](const Logbook::NewFile &f) {
    for (const auto &p : context.recording_now)
      if (!p.IsNull() && std::string_view{p.c_str()} == f.path.c_str())
        return true;
    return false;
  });

  if (files.empty())
    return;

  const unsigned n = files.size();
  UpdateOptions options;
  options.igc_folder = LocalPath("igc");
  options.move_no_flight = true;

  const char *caption = TranslateText("Log book");
  LogbookUpdateJob job{std::move(files), context.settings, std::move(options),
                       GetLogbookPath(), index};
  try {
    RunJobDialog(caption, job, true);
  } catch (...) {
    ShowError(std::current_exception(), caption);
    return;
  }

  AddStatusMessage(FormatUpdateMessage(job.result, n).c_str());
}

bool
RebuildLogbook(const std::function<void()> &update)
{
  const char *caption = TranslateText("Log book");
  if (show_message_box(TranslateText("Build the log book again from all recorded files? "
                                     "The current one is kept as logbook-DATE.csv in the "
                                     "folder logs, including all changes made by hand."),
                       caption, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return false;

  try {
    const AllocatedPath logs = LocalPath("logs");
    ArchiveLogbook(GetLogbookPath(), GetLogbookIndexPath(), Path(logs));
  } catch (...) {
    ShowError(std::current_exception(), caption);
    return false;
  }

  update();
  return true;
}
