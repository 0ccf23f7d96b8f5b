#pragma once

#include "GlideComputer/CalculationThread.hpp"
#include "GlideComputer/GlideComputer.hpp"
#include "GlideComputer/MergeThread.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "RecordingReplay/IgcReplay.hpp"
#include "RecordingReplay/NmeaReplay.hpp"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

/**
 * Replays records through the glide computer on the calling thread, as
 * the replay's fast-forward does: replay record, the merge thread's
 * replay merge, the calculation thread's forced run.  The steady clock
 * (vario filter, idle rule) follows the records' time, so runs repeat
 * exactly.
 */
class ReplayRig {
  std::chrono::steady_clock::time_point steady_origin{std::chrono::hours(1000)};
  double steady_seconds = 0;
  double last_time = -1;

public:
  DeviceBlackboard blackboard;
  GlideComputer computer;
  MergeThread merge;
  CalculationThread calculation;

  /**
   * @param waypoints, terrain, task_manager, route_planner may be null
   */
  /**
   * Default settings with contest scoring off: solving at every fix of a
   * long flight takes minutes under the sanitizers, and the contest has
   * replay tests of its own.
   */
  static ComputerSettings WithoutContest() noexcept {
    ComputerSettings settings;
    settings.contest.enable = false;
    /* the log book's flight score is a contest scoring too */
    settings.logger.enable_flight_logger = false;
    return settings;
  }

  explicit ReplayRig(const ComputerSettings &settings = ComputerSettings{},
                     Waypoints *waypoints = nullptr,
                     const RasterTerrain *terrain = nullptr,
                     ProtectedTaskManager *task_manager = nullptr,
                     ProtectedRoutePlanner *route_planner = nullptr);

  ~ReplayRig() noexcept;

  /** New settings for the merge (blackboard) and the calculation. */
  void SetSettings(const ComputerSettings &settings) noexcept;

  /** The steady clock that the rig hands to the computers. */
  std::chrono::steady_clock::time_point SteadyNow() const noexcept {
    return steady_origin + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(steady_seconds));
  }

  void AdvanceSteady(double seconds) noexcept {
    steady_seconds += seconds;
  }

  /** One replayed record through merge and forced run. */
  void Feed(const NMEAInfo &record);

  const MoreData &Basic() const noexcept {
    return computer.basic;
  }

  const DerivedInfo &Calculated() const noexcept {
    return computer.calculated;
  }
};

/** Marks a record as replayed at clock = time of day. */
void
StampReplayRecord(NMEAInfo &record, double time_of_day) noexcept;

/**
 * An IGC file as a replay source: the program's IGC replay, one valid
 * fix per call.
 */
class IgcReplaySource {
  std::unique_ptr<IgcReplay> replay;
  NMEAInfo record;

public:
  /** @throws std::runtime_error when the file cannot be opened */
  explicit IgcReplaySource(const std::string &path);
  ~IgcReplaySource() noexcept;

  IgcReplaySource(const IgcReplaySource &) = delete;
  IgcReplaySource &operator=(const IgcReplaySource &) = delete;

  /** The next valid fix; false at the end of the file. */
  bool Next(NMEAInfo &out);
};

/**
 * A raw NMEA log as a replay source: the program's NMEA replay with the
 * generic driver; each record ends with an RMC sentence (or "$FLYSEN").
 */
class NmeaReplaySource {
  std::unique_ptr<NmeaReplay> replay;
  NMEAInfo record;

public:
  explicit NmeaReplaySource(const std::string &path);
  ~NmeaReplaySource() noexcept;

  NmeaReplaySource(const NmeaReplaySource &) = delete;
  NmeaReplaySource &operator=(const NmeaReplaySource &) = delete;

  bool Next(NMEAInfo &out);
};

/**
 * Synthetic one-second fixes of a simple flight in a steady wind: each
 * phase appends records.
 */
class SyntheticFlight {
  GeoPoint location;
  double altitude;
  double time;
  Angle heading = Angle::Zero();
  SpeedVector wind = SpeedVector::Zero();
  bool with_airspeed = false;
  BrokenDate date{2024, 6, 1};

public:
  std::vector<NMEAInfo> records;

  SyntheticFlight(GeoPoint start, double altitude, double start_time) noexcept
    :location(start), altitude(altitude), time(start_time) {}

  /** The wind that the air moves with (bearing it comes from). */
  SyntheticFlight &Wind(SpeedVector w) noexcept {
    wind = w;
    return *this;
  }

  /** Whether the records carry a measured airspeed. */
  SyntheticFlight &Airspeed(bool on) noexcept {
    with_airspeed = on;
    return *this;
  }

  SyntheticFlight &Heading(Angle h) noexcept {
    heading = h;
    return *this;
  }

  SyntheticFlight &Date(BrokenDate d) noexcept {
    date = d;
    return *this;
  }

  double GetTime() const noexcept {
    return time;
  }

  double GetAltitude() const noexcept {
    return altitude;
  }

  /** Standing still. */
  SyntheticFlight &Stand(unsigned seconds);

  /** Along the heading at a ground speed, climbing (m/s). */
  SyntheticFlight &Move(unsigned seconds, double speed, double climb = 0);

  /** Ground roll at a speed. */
  SyntheticFlight &GroundRoll(unsigned seconds, double speed) {
    return Move(seconds, speed, 0);
  }

  /** Aero-tow: climbing at a ground speed. */
  SyntheticFlight &AeroTow(unsigned seconds, double speed, double climb) {
    return Move(seconds, speed, climb);
  }

  /** Straight glide at an airspeed through the wind, sinking. */
  SyntheticFlight &Glide(unsigned seconds, double airspeed, double sink);

  /** Circles at an airspeed and turn rate (deg/s), drifting with the wind. */
  SyntheticFlight &Circle(unsigned seconds, double airspeed,
                          double turn_rate_deg, double climb);

  /** Landing: slowing down to a stop, then standing. */
  SyntheticFlight &Landing(unsigned roll_seconds, unsigned stand_seconds);

private:
  void Emit(double ground_speed, Angle track, double airspeed);
};
