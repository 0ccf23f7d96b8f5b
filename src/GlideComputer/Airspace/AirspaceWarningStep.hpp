#pragma once

#include "GlideComputer/TimeStepTracker.hpp"
#include "Geodata/Airspace/AbstractAirspace.hpp"

#include <set>

struct MoreData;
struct DerivedInfo;
struct ComputerSettings;
class Airspaces;
class ProtectedAirspaceWarningManager;

/**
 * The idle step that updates the airspace warning manager: QNH and
 * weekday into the airspaces, then the manager's update under its
 * exclusive lock.  Without a manager it does nothing.
 */
class AirspaceWarningStep {
  TimeStepTracker tracker;
  bool initialised = false;

  Airspaces *airspaces = nullptr;
  ProtectedAirspaceWarningManager *manager = nullptr;

public:
  /** The manager to update (null for none) over its airspaces. */
  void SetManager(Airspaces *_airspaces,
                  ProtectedAirspaceWarningManager *_manager) noexcept {
    airspaces = _airspaces;
    manager = _manager;
    Reset();
  }

  ProtectedAirspaceWarningManager *GetManager() const noexcept {
    return manager;
  }

  /** Not initialised and no time step: the next update resets the
      manager for the aircraft. */
  void Reset() noexcept {
    tracker.Reset();
    initialised = false;
  }

  /** Stamps calculated.airspace_warnings when the warnings changed. */
  void Update(const ComputerSettings &settings, const MoreData &basic,
              DerivedInfo &calculated);
};

/**
 * Raises "AIRSPACE_NEAR" when a warned airspace is new, "AIRSPACE_ENTER"
 * when one is newly inside; leaving raises nothing.
 */
class AirspaceEventTracker {
  std::set<const AbstractAirspace *> warned, inside;
  unsigned serial = 0;
  bool have_serial = false;

public:
  void Reset() noexcept {
    warned.clear();
    inside.clear();
    have_serial = false;
  }

  void Update(const ProtectedAirspaceWarningManager *manager);
};
