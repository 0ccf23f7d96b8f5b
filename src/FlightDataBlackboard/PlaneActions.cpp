#include "PlaneActions.hpp"
#include "DeviceSettingsPort.hpp"
#include "SettingsActions.hpp"
#include "FlightData/ExternalSettings.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"
#include "TaskGlide/GlidePolar.hpp"

#include <fmt/format.h>

#include <cmath>
#include <exception>

bool
PlaneFile::IsSendablePolar(const GlidePolar &polar) noexcept
{
  /* the default may have passed through a plane file, whose decimal
     text moves the coefficients by a few units in the tenth digit */
  const auto same = [](double x, double y) {
    return std::fabs(x - y) <= 1e-7 * std::fabs(y);
  };

  const PolarCoefficients &c = polar.GetIdealPolar();
  return polar.IsValid() &&
    !(same(c.a, DEFAULT_POLAR.a) && same(c.b, DEFAULT_POLAR.b) &&
      same(c.c, DEFAULT_POLAR.c));
}

bool
PlaneFile::Select(ComputerSettings &settings, Path path, bool reload)
{
  const bool already_active = Profile::PathIsEqual("PlanePath", path);

  Plane plane{};
  ReadFile(plane, path);
  if (!plane.loaded)
    return false;

  Profile::SetPath("PlanePath", path);

  GlidePolar &polar = settings.polar.glide_polar_task;
  if (reload && std::fabs(plane.empty_mass - polar.GetDryMass()) > 0.1)
    SettingsActions::SetEmptyMass(settings, plane.empty_mass, true);

  const bool new_plane = !already_active && !reload;
  if (plane.max_takeoff_mass > 0 &&
      ((reload && std::fabs(plane.max_takeoff_mass -
                            settings.plane.max_takeoff_mass) > 0.1) ||
       new_plane))
    SettingsActions::SetMaxTakeoffMass(settings, plane.max_takeoff_mass, true);

  settings.plane = plane;
  ApplyToSettings(plane, settings, polar);
  SettingsActions::PushComputerSettings(settings);

  if (new_plane && IsSendablePolar(polar))
    if (auto *port = SettingsActions::GetDeviceSettingsPort())
      port->PutPolar(polar);

  Profile::Save();
  return true;
}

namespace {

void
ShowPlaneMessage(const char *text, const char *registration) noexcept
{
  std::string message;
  try {
    message = fmt::format(fmt::runtime(TranslateText(text)), registration);
  } catch (...) {
    /* a broken translation must not lose the message */
    message = fmt::format(fmt::runtime(text), registration);
  }
  AddStatusMessage(message.c_str());
}

/** Makes the read plane the one in use. */
void
Activate(ComputerSettings &settings, const Plane &plane, Path path)
{
  settings.plane = plane;
  Profile::SetPath("PlanePath", path);
  PlaneFile::ApplyToSettings(plane, settings, settings.polar.glide_polar_task);
  SettingsActions::PushComputerSettings(settings);
  Profile::Save();
}

} // namespace

void
PlaneFile::MatchRegistration(ComputerSettings &settings,
                             const ExternalSettings &reported,
                             Path directory) noexcept
try {
  const bool have_competition_id = reported.competition_id_available &&
    !reported.competition_id.empty();

  if (settings.plane.loaded && settings.plane.registration == reported.registration) {
    if (have_competition_id)
      settings.plane.competition_id = reported.competition_id;
    return;
  }

  if (const AllocatedPath found = FindByRegistration(reported.registration, directory);
      !found.IsNull()) {
    Plane plane{};
    ReadFile(plane, found);
    if (plane.loaded) {
      if (have_competition_id)
        plane.competition_id = reported.competition_id;
      Activate(settings, plane, found);
      ShowPlaneMessage(N_("Plane profile matched: {}"), reported.registration.c_str());
      return;
    }
  }

  const char *competition_id = reported.competition_id_available
    ? reported.competition_id.c_str() : "";
  const char *type = reported.plane_type_available
    ? reported.plane_type.c_str() : "";

  const AllocatedPath default_directory =
    directory.IsNull() ? GetDirectory() : AllocatedPath{};
  const AllocatedPath created =
    Create(directory.IsNull() ? Path(default_directory) : directory,
           reported.registration, competition_id, type,
           settings.polar.glide_polar_task);
  if (created.IsNull()) {
    LogString("Failed to match/create plane profile");
    return;
  }

  Plane plane{};
  ReadFile(plane, created);
  if (!plane.loaded) {
    LogString("Failed to match/create plane profile");
    return;
  }

  Activate(settings, plane, created);
  ShowPlaneMessage(N_("Plane profile created: {}"), reported.registration.c_str());
} catch (...) {
  LogErrorWithMessage(std::current_exception(),
                      "Failed to match/create plane profile");
}
