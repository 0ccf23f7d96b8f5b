#pragma once

#include "LogbookEntry.hpp"
#include "Foundation/Formatter/GeoPointFormatter.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/OS/Path.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "Toolkit/Job/Job.hpp"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Waypoints;
class OperationEnvironment;

namespace Logbook {

/** A recorded file not analysed yet. */
struct NewFile {
  AllocatedPath path;
  /** "name;size" */
  std::string key;
};

/** One per minute of a recording. */
struct TrackSample {
  /** UTC, cut down to the minute */
  BrokenDateTime time;
  GeoPoint location;
};

/** The last minutes of a recording, for the point where it came to rest. */
struct TailSample {
  BrokenDateTime time;
  GeoPoint location;
  double altitude;
  double speed;
  bool altitude_valid, speed_valid;
};

/** One flight found in one file. */
struct Recording {
  LogbookEntry entry;
  AllocatedPath path;
  std::vector<TrackSample> track;
};

/** One flight after grouping the recordings of all files. */
struct Flight {
  LogbookEntry entry;
  AllocatedPath path;
  std::vector<TrackSample> track;
  std::vector<AllocatedPath> other_paths;
};

/** The files of @p folders (and below) not in the index, by key. */
std::vector<NewFile>
FindNewFiles(Path index, const std::vector<AllocatedPath> &folders);

/** Recordings of one flight made by different recorders are joined. */
std::vector<Flight>
GroupRecordings(const std::vector<Recording> &recordings,
                const std::vector<std::string> &recorder_ids);

} // namespace Logbook

struct AnalysisSettings {
  /** may be null; read only */
  const Waypoints *waypoints = nullptr;
  unsigned handicap = 100;
  /** the active plane's polar: the take-off and landing speeds follow
      it as in the glide computer; none: the default settings */
  std::optional<GlidePolar> polar;
  CoordinateFormat coordinate_format = CoordinateFormat::DDMMSS;
  std::vector<std::string> recorder_ids;
};

struct UpdateOptions {
  /** where IGC files found in "logs" go; null: nowhere */
  AllocatedPath igc_folder;
  bool move_no_flight = false;
};

struct UpdateResult {
  unsigned files_read = 0, flights = 0;
  unsigned moved_to_igc = 0, moved_to_no_flight = 0;
  /** cut short: the rest is done next time */
  bool rest_follows = false;
};

struct AnalysisResult {
  std::vector<Logbook::Recording> recordings;
  unsigned fixes = 0;
  bool cancelled = false;
};

/**
 * Replays one recorded file through the flight computations and the log
 * book recorder.
 *
 * @throws std::exception when the file cannot be read
 */
AnalysisResult
AnalyseFile(Path path, const AnalysisSettings &settings,
            OperationEnvironment &env);

/**
 * Moves a file into a folder (created when missing), never over an
 * existing file.
 *
 * @return the new path, or nothing
 */
std::optional<AllocatedPath>
MoveIntoFolder(Path path, Path folder);

/** Analyses the new files and merges their flights into the log book. */
class LogbookUpdateJob final : public Job {
  std::vector<Logbook::NewFile> files;
  AnalysisSettings settings;
  UpdateOptions options;
  AllocatedPath logbook, index;

public:
  UpdateResult result;

  LogbookUpdateJob(std::vector<Logbook::NewFile> _files,
                   AnalysisSettings _settings, UpdateOptions _options,
                   Path _logbook, Path _index)
    :files(std::move(_files)), settings(std::move(_settings)),
     options(std::move(_options)), logbook(_logbook), index(_index) {}

  /** @throws std::exception when merging or indexing failed */
  void Run(OperationEnvironment &env) override;
};

/** What the update needs of the running program. */
struct LogbookUpdateContext {
  AnalysisSettings settings;
  /** the files that the loggers write at this moment */
  std::vector<AllocatedPath> recording_now;
};

/**
 * Brings the log book up to date with the recorded files of "igc" and
 * "logs" under a progress dialog, and reports the outcome in a status
 * message.  UI thread.
 */
void
UpdateLogbook(const LogbookUpdateContext &context);

/** The status message of an update. */
std::string
FormatUpdateMessage(const UpdateResult &result, unsigned new_files);

/**
 * Asks, keeps the log book as a dated copy in "logs", and builds it
 * again from all recorded files with @p update.  UI thread.
 *
 * @return whether it ran
 */
bool
RebuildLogbook(const std::function<void()> &update);
