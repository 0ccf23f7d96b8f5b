#include "FlightSettingActions.hpp"
#include "FlightDataBlackboard/DeviceSettingsPort.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "Shell/BackendAccess.hpp"

namespace {

DeviceSettingsPort *
Port(bool send) noexcept
{
  return send ? SettingsActions::GetDeviceSettingsPort() : nullptr;
}

void
SendBallast(DeviceSettingsPort &port, const GlidePolar &polar) noexcept
{
  if (polar.GetBallastCapacity() > 0)
    port.PutBallast(polar.GetBallastFraction(), polar.GetWingLoadingRatio());
}

} // namespace

void
FlightSettingActions::SetMacCready(ComputerSettings &settings, double mc,
                                   bool send)
{
  if (settings.task.auto_mc) {
    settings.task.auto_mc = false;
    Profile::Set("AutoMc", "0");
  }
  SettingsActions::SetMacCready(settings, mc, send);
}

void
FlightSettingActions::SetCrewMass(ComputerSettings &settings, double kg,
                                  bool send)
{
  GlidePolar &polar = settings.polar.glide_polar_task;
  polar.SetCrewMass(kg);
  polar.Update();
  SettingsActions::PushComputerSettings(settings);

  if (auto *port = Port(send)) {
    port->PutCrewMass(kg);
    SendBallast(*port, polar);
  }
}

void
FlightSettingActions::SetBallastLitres(ComputerSettings &settings,
                                       double litres, bool send)
{
  GlidePolar &polar = settings.polar.glide_polar_task;
  polar.SetBallastLitres(litres);
  SettingsActions::PushComputerSettings(settings);

  if (auto *port = Port(send))
    SendBallast(*port, polar);
}

void
FlightSettingActions::SetQNH(ComputerSettings &settings, double hpa, bool send)
{
  settings.pressure = AtmosphericPressure::HectoPascal(hpa);
  settings.pressure_available.Update(GetUIBlackboard().Basic().clock);

  SendComputerSettings();
  SettingsActions::MarkComputerSettingsChanged();
  InfoBoxManager::UpdateAll();

  if (auto *port = Port(send))
    port->PutQNH(settings.pressure);
}

void
FlightSettingActions::SendComputerSettings()
{
  ::SendComputerSettings();
}
