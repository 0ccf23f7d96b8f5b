#include "GlidePolarActions.hpp"

#include "FlightDataBlackboard/DeviceSettingsPort.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/Units/Units.hpp"
#include "InfoBoxes/MacCreadyStep.hpp"

#include <algorithm>

namespace GlidePolarActions {

bool
StepMacCready(ComputerSettings &settings, double step, bool abort_mode)
{
  return ApplyMacCreadyStep(settings, step, abort_mode);
}

bool
StepMacCreadyByUserStep(ComputerSettings &settings, bool up,
                        bool abort_mode)
{
  const double step = Units::ToSysUnit(GetUserVerticalSpeedStep(),
                                       Units::GetUserVerticalSpeedUnit());
  return StepMacCready(settings, up ? step : -step, abort_mode);
}

void
ApplyAbortMacCready(const ComputerSettings &settings, bool entered)
{
  const double mc = settings.polar.glide_polar_task.GetMC();
  const double safety = settings.task.safety_mc;
  if (mc <= safety)
    return;

  if (auto *port = SettingsActions::GetDeviceSettingsPort())
    port->PutMacCready(entered ? safety : mc);
}

std::optional<double>
NextBallast(double b, std::string_view argument) noexcept
{
  if (argument == "up")
    return b >= 0.9 ? 1. : b + 0.1;
  if (argument == "down")
    return b < 0.1 ? 0. : b - 0.1;
  if (argument == "max")
    return 1.;
  if (argument == "min")
    return 0.;
  return std::nullopt;
}

std::optional<double>
NextBugs(double f, std::string_view argument) noexcept
{
  if (argument == "up")
    return f > 0.9 ? 1. : f + 0.1;
  if (argument == "down")
    return f < 0.6 ? 0.5 : f - 0.1;
  if (argument == "max")
    return 1.;
  if (argument == "min")
    return 0.5;
  return std::nullopt;
}

} // namespace GlidePolarActions
