#include "SettingsActions.hpp"
#include "DeviceSettingsPort.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"

#include <cmath>

namespace SettingsActions {

Hook<DeviceSettingsPort *()> GetDeviceSettingsPort{[]() -> DeviceSettingsPort * {
  return nullptr;
}};

Hook<void(const ComputerSettings &)> PushComputerSettings{[](const ComputerSettings &) {}};

Hook<void()> MarkComputerSettingsChanged{[]() {}};

namespace {

template<bool active>
void
StoreFrequency(ComputerSettings &settings, RadioFrequency frequency,
               const char *name, bool send)
{
  RadioSettings &radio = settings.radio;
  (active ? radio.active_frequency : radio.standby_frequency) = frequency;
  auto &stored_name = active ? radio.active_name : radio.standby_name;
  if (name != nullptr)
    stored_name = name;
  else
    stored_name.clear();

  MarkComputerSettingsChanged();

  if (!send)
    return;

  if (auto *port = GetDeviceSettingsPort()) {
    if (active)
      port->PutActiveFrequency(frequency, name);
    else
      port->PutStandbyFrequency(frequency, name);
  }
}

} // namespace

Hook<void(ComputerSettings &, RadioFrequency, const char *, bool)>
SetActiveFrequency{StoreFrequency<true>};

Hook<void(ComputerSettings &, RadioFrequency, const char *, bool)>
SetStandbyFrequency{StoreFrequency<false>};

} // namespace SettingsActions

namespace {

/** The device manager when sending was asked for. */
DeviceSettingsPort *
Port(bool send)
{
  return send ? SettingsActions::GetDeviceSettingsPort() : nullptr;
}

void
SendBallast(DeviceSettingsPort &port, const GlidePolar &polar) noexcept
{
  if (polar.GetReferenceMass() > 0)
    port.PutBallast(polar.GetBallastFraction(), polar.GetWingLoadingRatio());
}

} // namespace

void
SettingsActions::SetMacCready(ComputerSettings &settings, double mc, bool send)
{
  if (mc < 0.01)
    mc = 0;

  settings.polar.glide_polar_task.SetMC(mc);
  MarkComputerSettingsChanged();
  PushComputerSettings(settings);

  if (auto *port = Port(send))
    port->PutMacCready(mc);
}

void
SettingsActions::SetBallast(ComputerSettings &settings, double fraction, bool send)
{
  GlidePolar &polar = settings.polar.glide_polar_task;
  polar.SetBallastFraction(fraction);
  PushComputerSettings(settings);

  if (auto *port = Port(send))
    SendBallast(*port, polar);
}

void
SettingsActions::SetBugs(ComputerSettings &settings, double bugs, bool send)
{
  settings.polar.bugs = bugs;
  settings.polar.ApplyBugs();
  PushComputerSettings(settings);

  if (auto *port = Port(send))
    port->PutBugs(bugs);
}

void
SettingsActions::SetEmptyMass(ComputerSettings &settings, double mass, bool send)
{
  GlidePolar &polar = settings.polar.glide_polar_task;
  const double previous = polar.GetDryMass();
  polar.SetDryMass(mass);
  polar.Update();
  PushComputerSettings(settings);

  if (auto *port = Port(send)) {
    port->PutEmptyMass(mass);
    /* the overload depends on the mass */
    if (std::fabs(mass - previous) > 0.1)
      SendBallast(*port, polar);
  }
}

void
SettingsActions::SetMaxTakeoffMass(ComputerSettings &settings, double mass, bool send)
{
  settings.plane.max_takeoff_mass = mass;

  if (auto *port = Port(send); port != nullptr && mass > 0)
    port->PutMaxTakeoffMass(mass);
}

void
SettingsActions::SetTransponderCode(ComputerSettings &settings, unsigned code, bool send)
{
  settings.radio.transponder_code = code;
  MarkComputerSettingsChanged();

  if (auto *port = Port(send))
    port->PutTransponderCode(code);
}

void
SettingsActions::SetTransponderMode(ComputerSettings &settings, std::uint8_t mode)
{
  settings.radio.transponder_mode = mode;
  MarkComputerSettingsChanged();
}

void
SettingsActions::ExchangeRadioFrequencies(bool send)
{
  if (auto *port = Port(send))
    port->ExchangeRadioFrequencies();
}

void
SettingsActions::SetBallastDumping(ComputerSettings &settings, bool on)
{
  settings.polar.ballast_timer_active = on &&
    settings.polar.glide_polar_task.GetBallastLitres() > 0 &&
    settings.plane.dump_time > 0;
}
