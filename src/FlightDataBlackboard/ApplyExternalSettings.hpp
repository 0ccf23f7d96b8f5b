#pragma once

#include "FlightData/ExternalSettings.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/Util/Hook.hpp"
#include "GeodataTypes/Waypoint.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

struct ComputerSettings;
struct DerivedInfo;
struct MoreData;
class UIBlackboard;

/**
 * The waypoint of the active task point, taken under the task manager's
 * shared lock; null for none.  The default gives none (no task manager).
 */
extern Hook<WaypointPtr()> get_active_waypoint;

/**
 * Takes the settings that instruments report over into the running
 * settings, forwards some of them (QNH, automatic MacCready) and keeps the
 * instruments' polar and active waypoint up to date.  Values that came
 * from an instrument are not sent back.  UI thread only; it remembers
 * what it has seen from one call to the next.
 */
class ExternalSettingsApplier {
public:
  using Clock = std::chrono::steady_clock;

  /** The polar goes to the instruments at most this often. */
  static constexpr std::chrono::seconds POLAR_PERIOD{10};

private:
  ExternalSettings last_seen;

  /** the automatic MacCready value last forwarded */
  Validity last_auto_mac_cready;

  std::optional<Clock::time_point> last_polar_check;

  std::uint8_t last_task_mode = 0;
  std::optional<std::string> last_waypoint_name;
  GeoPoint last_waypoint_location = GeoPoint::Invalid();

  /** null: the "planes" directory of the data path */
  AllocatedPath planes_directory;

public:
  ExternalSettingsApplier() noexcept {
    last_seen.Clear();
    last_auto_mac_cready.Clear();
  }

  /** Where reported registrations are looked up and created. */
  void SetPlanesDirectory(AllocatedPath directory) noexcept {
    planes_directory = std::move(directory);
  }

  /**
   * @param basic the merged record with the reported settings
   * @param calculated the glide computer's record (automatic QNH and
   * MacCready, elevation, task state)
   */
  void Apply(const MoreData &basic, const DerivedInfo &calculated,
             ComputerSettings &settings, Clock::time_point now);

private:
  bool ApplyPolar(const ExternalSettings &reported, ComputerSettings &settings);
  void SendPolar(const ComputerSettings &settings, Clock::time_point now);
  void SendActiveWaypoint(const DerivedInfo &calculated);
};

/**
 * Runs the process-wide applier on the UI blackboard's copies, after a
 * new basic record was copied into it.
 */
void
ApplyExternalSettings(UIBlackboard &blackboard);
