#pragma once

#include "AirspaceWarning.hpp"
#include "InterceptPerformance.hpp"
#include "FlightData/Settings/AirspaceWarningConfig.hpp"
#include "TaskGlide/AircraftState.hpp"
#include "TaskGlide/AircraftStateFilter.hpp"

#include <list>
#include <string>
#include <unordered_set>

class Airspaces;
class GlidePolar;
struct TaskStats;

/** The warning settings are part of the airspace computer settings. */
using AirspaceWarningSettings = AirspaceWarningConfig;

/**
 * Decides on every airspace step which airspaces the aircraft is inside
 * or about to enter, and keeps the pilot's acknowledgements and
 * clearances.  No lock of its own: see ProtectedAirspaceWarningManager.
 */
class AirspaceWarningManager {
public:
  using List = std::list<AirspaceWarning>;

private:
  AirspaceWarningSettings settings;
  const Airspaces &airspaces;

  double straight_prediction_time = 0;
  double filter_prediction_time = 0;

  AircraftStateFilter cruise_filter;
  AircraftStateFilter circling_filter;

  List warnings;

  GeoPoint last_location = GeoPoint::Invalid();
  double last_altitude = 0;
  double last_altitude_agl = 0;
  double last_vario = 0;

  std::unordered_set<std::string> day_ack_keys;
  std::unordered_set<const AbstractAirspace *> day_ack_airspaces;
  unsigned airspaces_serial_seen = 0;
  std::unordered_set<std::string> clearance_keys;

  unsigned serial = 0;

  /* the inputs of the running update, for the performance lookups */
  struct UpdateContext {
    const AircraftState *state;
    const GlidePolar *polar;
    const TaskStats *task_stats;
    bool circling;
  };
  UpdateContext context{};

public:
  AirspaceWarningManager(const AirspaceWarningSettings &settings,
                         const Airspaces &airspaces) noexcept;

  AirspaceWarningManager(const AirspaceWarningManager &) = delete;
  AirspaceWarningManager &operator=(const AirspaceWarningManager &) = delete;

  const Airspaces &GetAirspaces() const noexcept { return airspaces; }
  const AirspaceWarningSettings &GetConfig() const noexcept { return settings; }

  void SetConfig(const AirspaceWarningSettings &_settings) noexcept;
  void SetPredictionTime(double t) noexcept;

  double GetStraightPredictionTime() const noexcept { return straight_prediction_time; }
  double GetFilterPredictionTime() const noexcept { return filter_prediction_time; }

  void Reset(const AircraftState &state) noexcept;

  /**
   * One airspace step.
   *
   * @param dt the time step in whole seconds
   * @return whether anything visible changed
   */
  bool Update(const AircraftState &state, const GlidePolar &polar,
              const TaskStats &task_stats, bool circling, unsigned dt);

  void Clear() noexcept;

  [[gnu::pure]] AirspaceWarning *FindWarning(const AbstractAirspace &airspace) noexcept;
  [[gnu::pure]] const AirspaceWarning *FindWarning(const AbstractAirspace &airspace) const noexcept;
  [[gnu::pure]] AirspaceWarning *FindWarningByNotamKey(std::string_view key) noexcept;

  AirspaceWarning &GetWarning(ConstAirspacePtr airspace);
  AirspaceWarning &CreateWarning(ConstAirspacePtr airspace);

  void Acknowledge(const AbstractAirspace &airspace) noexcept;
  void AcknowledgeAll() noexcept;
  void AcknowledgeWarning(ConstAirspacePtr airspace, bool set);
  void AcknowledgeInside(ConstAirspacePtr airspace, bool set);
  void AcknowledgeDay(ConstAirspacePtr airspace, bool set);
  void SetClearance(ConstAirspacePtr airspace, bool set);

  [[gnu::pure]] bool HasClearance(const AbstractAirspace &airspace) const noexcept;
  [[gnu::pure]] bool IsDayAcknowledged(const AbstractAirspace &airspace) const noexcept;

  /** Active, warnings on for its class or type, not acknowledged for the day. */
  [[gnu::pure]] bool IsWarningEnabled(const AbstractAirspace &airspace) const noexcept;

  /** The two-step class lookup alone. */
  [[gnu::pure]] bool IsClassWarningEnabled(const AbstractAirspace &airspace) const noexcept;

  unsigned GetSerial() const noexcept { return serial; }

  bool empty() const noexcept { return warnings.empty(); }
  std::size_t size() const noexcept { return warnings.size(); }
  List::const_iterator begin() const noexcept { return warnings.begin(); }
  List::const_iterator end() const noexcept { return warnings.end(); }

  const AircraftStateFilter &GetCruiseFilter() const noexcept { return cruise_filter; }
  const AircraftStateFilter &GetCirclingFilter() const noexcept { return circling_filter; }

private:
  void SortWarnings() noexcept;
  void PruneDayAcknowledged() noexcept;

  void UpdateInside(const AircraftState &state, const GlidePolar &polar);
  bool UpdatePredicted(const AircraftState &state, const GeoPoint &end,
                       double end_altitude,
                       const InterceptPerformance &performance,
                       AirspaceWarning::State s, double time);

  void ProcessClearances(const AircraftState &state);
  void ApplyBelowClearedTop() noexcept;

  [[gnu::pure]] InterceptPerformance
  GetPerformance(AirspaceWarning::State s) const noexcept;

  [[gnu::pure]] bool IsCoveredPath(const AbstractAirspace &airspace,
                                   const PathInterval &interval,
                                   const AircraftState &state) const noexcept;

  struct Candidate {
    AirspaceWarning::State state;
    double start;
    GeoPoint location;
  };

  bool InterceptCandidates(AirspaceWarning &warning,
                           std::vector<Candidate> &candidates,
                           const AircraftState &state, bool apply) const noexcept;

  [[gnu::pure]] double GetUnit() const noexcept;
};

/**
 * B subtracted from A (@p unit: the shortest piece worth keeping when B
 * falls strictly inside A).
 */
[[gnu::pure]] PathInterval
SubtractPathInterval(const PathInterval &a, const PathInterval &b,
                     double unit) noexcept;
