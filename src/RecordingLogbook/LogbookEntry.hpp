#pragma once

#include "FlightData/FlightScore.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/** How the glider was launched. */
enum class LaunchType : std::uint8_t {
  UNKNOWN, WINCH, AEROTOW, SELF_LAUNCH,
};

/** "U", "W", "F" or "E". */
[[gnu::const]] char
LaunchTypeLetter(LaunchType type) noexcept;

/** The file's name of a shape: empty, "quadrilateral", "triangle",
    "out-and-return". */
[[gnu::const]] const char *
DmstShapeName(DmstShape shape) noexcept;

/** One flight of the log book. */
struct LogbookEntry {
  BrokenDateTime takeoff = BrokenDateTime::Invalid();
  BrokenDateTime landing = BrokenDateTime::Invalid();
  BrokenDateTime release = BrokenDateTime::Invalid();

  std::string takeoff_place;
  std::string landing_place;

  LaunchType launch = LaunchType::UNKNOWN;

  std::string pilot;
  std::string copilot;
  std::string aircraft;
  std::string registration;
  std::string competition_id;

  /** metres; 0 = none */
  double free_distance = 0;
  /** km/h */
  double free_speed = 0;
  /** metres */
  double dmst_distance = 0;
  double dmst_points = 0;
  DmstShape dmst_shape = DmstShape::NONE;

  /** metres; -1 = not known */
  std::int32_t max_altitude = -1;

  std::string log_file;
  std::string file_type;
  std::string recorder_code;
  std::string recorder_type;
  std::string recorder_serial;
  /** ", " separated */
  std::string other_files;

  std::uint64_t weglide_flight_id = 0;

  std::string remark;

  bool HasDuration() const noexcept {
    return takeoff.IsPlausible() && landing.IsPlausible() &&
      !(landing < takeoff);
  }

  /** Seconds. */
  std::int64_t GetDuration() const noexcept;

  const BrokenDateTime &GetEnd() const noexcept {
    return HasDuration() ? landing : takeoff;
  }

  /** Appends a note, after ", " when there is one already. */
  void AppendRemark(std::string_view text);
};

/** Seconds from @p a to @p b. */
std::int64_t
SecondsBetween(const BrokenDateTime &a, const BrokenDateTime &b) noexcept;

/**
 * Of a recorder's code and serial: letters and digits only, upper case.
 */
std::string
NormaliseRecorderId(std::string_view text);

/**
 * Appends @p name to the entry's "other files" unless it is empty, the
 * entry's own file or already listed.
 */
void
AddOtherFile(LogbookEntry &entry, std::string_view name);

/** Fills what @p target lacks (crew, launch, release, altitude, WeGlide)
    from @p source. */
void
FillMissing(LogbookEntry &target, const LogbookEntry &source);

/** The rank of the recording: configured recorders first, then the
    program's own, other IGC files, everything else. */
unsigned
RecordingRank(const LogbookEntry &entry,
              const std::vector<std::string> &recorder_ids);

/**
 * Whether @p a is the better source of a flight than @p b.
 *
 * @param longest the longest duration of the recordings compared, seconds
 */
bool
IsBetterRecording(const LogbookEntry &a, const LogbookEntry &b,
                  std::int64_t longest,
                  const std::vector<std::string> &recorder_ids);
