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
MultipleDevicesSettingsPort::PutTransponderCode(unsigned code) noexcept
{
  devices.PutTransponderCode(code, env);
}
