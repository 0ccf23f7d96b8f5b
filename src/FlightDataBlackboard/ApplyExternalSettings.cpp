#include "ApplyExternalSettings.hpp"
#include "DeviceSettingsPort.hpp"
#include "PlaneActions.hpp"
#include "SettingsActions.hpp"
#include "UIBlackboard.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"
#include "TaskGlide/GlidePolar.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

Hook<WaypointPtr()> get_active_waypoint{[]() -> WaypointPtr { return nullptr; }};

namespace {

/** The plane file in use, after the plane took a received polar. */
void
SavePlane(const Plane &plane) noexcept
try {
  const AllocatedPath path = Profile::GetPath("PlanePath");
  if (path.IsNull()) {
    LogString("Failed to save plane profile");
    return;
  }

  PlaneFile::WriteFile(plane, path);
} catch (...) {
  LogErrorWithMessage(std::current_exception(), "Failed to save plane profile");
}

} // namespace

bool
ExternalSettingsApplier::ApplyPolar(const ExternalSettings &reported,
                                    ComputerSettings &settings)
{
  GlidePolar &polar = settings.polar.glide_polar_task;
  const PolarCoefficients coefficients{reported.polar_a, reported.polar_b,
                                       reported.polar_c};

  if (reported.polar_coefficients_available.IsNewerThan(last_seen.polar_coefficients_available) &&
      coefficients.IsValid()) {
    const bool have_reference_mass = reported.polar_reference_mass_available &&
      reported.polar_reference_mass > 0;
    const bool have_empty_mass = reported.empty_mass_available &&
      reported.empty_mass > 0;

    std::optional<double> wing_area;
    if (reported.polar_reference_mass_available && reported.polar_load_available &&
        reported.polar_load > 0) {
      const double area = reported.polar_reference_mass / reported.polar_load;
      if (area > 0 && std::isfinite(area))
        wing_area = area;
    }

    polar.SetIdealPolar(coefficients);
    if (have_reference_mass)
      polar.SetReferenceMass(reported.polar_reference_mass);
    if (have_empty_mass)
      polar.SetDryMass(reported.empty_mass);
    if (reported.crew_mass_available && reported.crew_mass > 0)
      polar.SetCrewMass(reported.crew_mass);
    if (wing_area)
      polar.SetWingArea(*wing_area);
    polar.SetVMax(75);
    polar.Update();

    if (Plane &plane = settings.plane; plane.loaded) {
      if (std::any_of(plane.polar_shape.begin(), plane.polar_shape.end(),
                      [](const PolarPoint &p){ return !(p.v > 0); }))
        plane.polar_shape = {{{25, 0}, {36.111, 0}, {50, 0}}};
      PolarPointsFromCoefficients(plane.polar_shape, coefficients);

      if (have_reference_mass)
        plane.reference_mass = reported.polar_reference_mass;
      if (have_empty_mass)
        plane.empty_mass = reported.empty_mass;
      if (wing_area)
        plane.wing_area = *wing_area;
      plane.max_speed = 75;

      SavePlane(plane);
    }

    AddStatusMessage(TranslateText("Polar received from device"));
    return true;
  }

  if (reported.crew_mass_available.IsNewerThan(last_seen.crew_mass_available) &&
      reported.crew_mass > 0 &&
      std::fabs(reported.crew_mass - polar.GetCrewMass()) > 0.1) {
    polar.SetCrewMass(reported.crew_mass);
    polar.Update();
    return true;
  }

  return false;
}

void
ExternalSettingsApplier::SendPolar(const ComputerSettings &settings,
                                   Clock::time_point now)
{
  if (last_polar_check && now - *last_polar_check < POLAR_PERIOD)
    return;

  last_polar_check = now;

  const GlidePolar &polar = settings.polar.glide_polar_task;
  if (PlaneFile::IsSendablePolar(polar))
    if (auto *port = SettingsActions::GetDeviceSettingsPort())
      port->PutPolar(polar);
}

void
ExternalSettingsApplier::SendActiveWaypoint(const DerivedInfo &calculated)
{
  const std::uint8_t mode = calculated.task_mode;
  const WaypointPtr waypoint = get_active_waypoint();

  const bool waypoint_changed = waypoint != nullptr &&
    (!last_waypoint_name || *last_waypoint_name != waypoint->name ||
     !(last_waypoint_location == waypoint->location));

  const auto is_abort_or_goto = [](std::uint8_t m) { return m == 2 || m == 3; };
  const bool send = (is_abort_or_goto(mode) && waypoint_changed) ||
    (mode == 1 && is_abort_or_goto(last_task_mode));

  last_task_mode = mode;
  /* remembered only while it is sent on change: entering abort or goto
     sends the waypoint even when it was already active before */
  if (waypoint != nullptr && is_abort_or_goto(mode)) {
    last_waypoint_name = waypoint->name;
    last_waypoint_location = waypoint->location;
  } else {
    last_waypoint_name.reset();
    last_waypoint_location = GeoPoint::Invalid();
  }

  if (!send || waypoint == nullptr)
    return;

  if (auto *port = SettingsActions::GetDeviceSettingsPort())
    port->PutTarget(waypoint->location, waypoint->name.c_str(),
                    waypoint->HasElevation()
                    ? std::optional<double>(waypoint->elevation)
                    : std::nullopt);
}

void
ExternalSettingsApplier::Apply(const MoreData &basic, const DerivedInfo &calculated,
                               ComputerSettings &settings, Clock::time_point now)
{
  const ExternalSettings &reported = basic.settings;
  const auto is_new = [this, &reported](Validity ExternalSettings::*stamp) {
    return (reported.*stamp).IsNewerThan(last_seen.*stamp);
  };

  GlidePolar &polar = settings.polar.glide_polar_task;
  DeviceSettingsPort *const port = SettingsActions::GetDeviceSettingsPort();

  /* changes made here without a settings action; pushed at the end */
  bool changed = false;

  if (port != nullptr && port->IsAnyReceivingPolar())
    changed |= ApplyPolar(reported, settings);

  if (is_new(&ExternalSettings::ballast_litres_available)) {
    polar.SetBallastLitres(reported.ballast_litres);
    changed = true;
  }

  if (is_new(&ExternalSettings::ballast_fraction_available))
    SettingsActions::SetBallast(settings, reported.ballast_fraction, false);

  if (is_new(&ExternalSettings::ballast_overload_available) &&
      reported.ballast_overload >= 0.8 &&
      settings.plane.max_ballast > 0 && settings.plane.reference_mass > 0 &&
      polar.GetReferenceMass() > 0) {
    polar.SetBallastFromLoadingRatio(reported.ballast_overload);
    changed = true;
  }

  if (is_new(&ExternalSettings::bugs_available))
    SettingsActions::SetBugs(settings, reported.bugs, false);

  if (reported.qnh_available.IsNewerThan(settings.pressure_available)) {
    settings.pressure = reported.qnh;
    settings.pressure_available = reported.qnh_available;
    changed = true;
    if (port != nullptr)
      port->PutQNH(settings.pressure);
  }

  if (calculated.auto_qnh_available.IsNewerThan(settings.pressure_available)) {
    settings.pressure = calculated.auto_qnh;
    settings.pressure_available = calculated.auto_qnh_available;
    changed = true;
    if (port != nullptr) {
      port->PutQNH(settings.pressure);
      if (calculated.elevation_available && std::isfinite(calculated.elevation))
        port->PutElevation(static_cast<int>(std::lround(calculated.elevation)));
    }
  }

  /* the calculated record started over (a new flight, a replay) */
  if (last_auto_mac_cready.IsNewerThan(calculated.auto_mac_cready_available))
    last_auto_mac_cready.Clear();

  if (is_new(&ExternalSettings::mac_cready_available)) {
    SettingsActions::SetMacCready(settings, reported.mac_cready, false);
  } else if (calculated.auto_mac_cready_available.IsNewerThan(last_auto_mac_cready)) {
    last_auto_mac_cready = calculated.auto_mac_cready_available;
    SettingsActions::SetMacCready(settings, calculated.auto_mac_cready, true);
  }

  const ExternalSettings previous = last_seen;
  last_seen = reported;
  const auto was_new = [&previous, &reported](Validity ExternalSettings::*stamp) {
    return (reported.*stamp).IsNewerThan(previous.*stamp);
  };

  if (was_new(&ExternalSettings::active_frequency_available))
    SettingsActions::SetActiveFrequency(settings, reported.active_frequency,
                                        reported.active_frequency_name.c_str(),
                                        false);
  if (was_new(&ExternalSettings::standby_frequency_available))
    SettingsActions::SetStandbyFrequency(settings, reported.standby_frequency,
                                         reported.standby_frequency_name.c_str(),
                                         false);

  if (was_new(&ExternalSettings::transponder_code_available))
    SettingsActions::SetTransponderCode(settings, reported.transponder_code, false);
  if (was_new(&ExternalSettings::transponder_mode_available))
    SettingsActions::SetTransponderMode(settings,
                                        static_cast<std::uint8_t>(reported.transponder_mode));

  SendPolar(settings, now);

  if (was_new(&ExternalSettings::registration_available) &&
      !reported.registration.empty()) {
    try {
      PlaneFile::MatchRegistration(settings, reported, planes_directory);
    } catch (...) {
      LogErrorWithMessage(std::current_exception(),
                          "Failed to match/create plane profile");
    }
  }

  SendActiveWaypoint(calculated);

  if (changed)
    SettingsActions::PushComputerSettings(settings);
}

void
ApplyExternalSettings(UIBlackboard &blackboard)
{
  static ExternalSettingsApplier applier;
  applier.Apply(blackboard.Basic(), blackboard.Calculated(),
                blackboard.SetComputerSettings(),
                ExternalSettingsApplier::Clock::now());
}
