#include "MultipleDevicesSettingsPort.hpp"
#include "MultipleDevices.hpp"

void
MultipleDevicesSettingsPort::PutMacCready(double mc) noexcept
{
  devices.PutMacCready(mc, env);
}

void
MultipleDevicesSettingsPort::PutBugs(double bugs) noexcept
{
  devices.PutBugs(bugs, env);
}

void
MultipleDevicesSettingsPort::PutBallast(double fraction, double overload) noexcept
{
  devices.PutBallast(fraction, overload, env);
}

void
MultipleDevicesSettingsPort::PutEmptyMass(double mass) noexcept
{
  devices.PutEmptyMass(mass, env);
}

void
MultipleDevicesSettingsPort::PutMaxTakeoffMass(double mass) noexcept
{
  devices.PutMaxTakeoffMass(mass, env);
}

void
MultipleDevicesSettingsPort::PutCrewMass(double mass) noexcept
{
  devices.PutCrewMass(mass, env);
}

void
MultipleDevicesSettingsPort::PutPolar(const GlidePolar &polar) noexcept
{
  devices.PutPolar(polar, env);
}

void
MultipleDevicesSettingsPort::PutQNH(const AtmosphericPressure &qnh) noexcept
{
  devices.PutQNH(qnh, env);
}

void
MultipleDevicesSettingsPort::PutElevation(int elevation) noexcept
{
  devices.PutElevation(elevation, env);
}

void
MultipleDevicesSettingsPort::PutTarget(const GeoPoint &location, const char *name,
                                       std::optional<double> elevation) noexcept
{
  devices.PutTarget(location, name, elevation, env);
}

void
MultipleDevicesSettingsPort::PutActiveFrequency(RadioFrequency frequency,
                                                const char *name) noexcept
{
  devices.PutActiveFrequency(frequency, name, env);
}

void
MultipleDevicesSettingsPort::PutStandbyFrequency(RadioFrequency frequency,
                                                 const char *name) noexcept
{
  devices.PutStandbyFrequency(frequency, name, env);
}

void
MultipleDevicesSettingsPort::PutTransponderCode(unsigned code) noexcept
{
  devices.PutTransponderCode(code, env);
}

void
MultipleDevicesSettingsPort::ExchangeRadioFrequencies() noexcept
{
  devices.ExchangeRadioFrequencies(env);
}

bool
MultipleDevicesSettingsPort::IsAnyReceivingPolar() const noexcept
{
  const MultipleDevices &d = devices;
  for (unsigned i = 0; i < MultipleDevices::COUNT; ++i)
    if (d[i].GetConfig().polar_sync == DeviceConfig::PolarSync::ReceiveFromDevice)
      return true;
  return false;
}
