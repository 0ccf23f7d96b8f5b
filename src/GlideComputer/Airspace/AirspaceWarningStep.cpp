#include "AirspaceWarningStep.hpp"
#include "Device/Descriptor/DeviceHooks.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/ToAircraftState.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Airspace/AirspaceWarningManager.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"

#include <cmath>

void
AirspaceWarningStep::Update(const ComputerSettings &settings,
                            const MoreData &basic, DerivedInfo &calculated)
{
  if (manager == nullptr || !basic.time_available)
    return;

  const double dt = tracker.Update(basic.time, 1, 20);
  if (dt < 0) {
    Reset();
    return;
  }
  if (dt == 0)
    return;

  if (airspaces != nullptr) {
    /* the QNH the airspaces were loaded with, or the one set since */
    if (settings.pressure.GetHectoPascal() > 0)
      airspaces->SetFlightLevels(settings.pressure);

    const int weekday = calculated.date_time_local_available
      ? calculated.date_time_local.day_of_week
      : -1;
    airspaces->SetActivity(weekday >= 0 && weekday <= 6
                           ? std::uint8_t(1u << weekday)
                           : std::uint8_t(0xff));
  }

  if (settings.airspace.enable_warnings && basic.location_available &&
      basic.HasAltitude()) {
    bool changed;
    {
      ProtectedAirspaceWarningManager::ExclusiveLease lease(*manager);
      lease->SetConfig(settings.airspace);

      const AircraftState state = ToAircraftState(basic, calculated);
      if (!initialised) {
        lease->Reset(state);
        initialised = true;
      }

      changed = lease->Update(state, settings.polar.glide_polar_task,
                              calculated.task_stats,
                              calculated.circling.circling,
                              unsigned(std::lround(dt)));
    }

    if (changed)
      calculated.airspace_warnings.Update(basic.clock);
  } else if (initialised) {
    initialised = false;
    manager->Clear();
  }
}

void
AirspaceEventTracker::Update(const ProtectedAirspaceWarningManager *manager)
{
  if (manager == nullptr)
    return;

  std::set<const AbstractAirspace *> now_warned, now_inside;
  {
    const ProtectedAirspaceWarningManager::Lease lease(*manager);
    const unsigned now_serial = lease->GetSerial();
    if (have_serial && now_serial == serial)
      return;
    serial = now_serial;
    have_serial = true;

    for (const auto &warning : *lease) {
      if (!warning.IsActiveUnacknowledged())
        continue;
      now_warned.insert(&warning.GetAirspace());
      if (warning.GetState() == AirspaceWarning::INSIDE)
        now_inside.insert(&warning.GetAirspace());
    }
  }

  auto has_new = [](const auto &now, const auto &before) {
    for (const auto *a : now)
      if (!before.contains(a))
        return true;
    return false;
  };

  if (has_new(now_warned, warned))
    queue_glide_computer_event(GCE_AIRSPACE_NEAR);
  if (has_new(now_inside, inside))
    queue_glide_computer_event(GCE_AIRSPACE_ENTER);

  warned = std::move(now_warned);
  inside = std::move(now_inside);
}
