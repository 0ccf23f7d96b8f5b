#include "AbstractDevice.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/Util/RadioFrequency.hpp"

void
AbstractDevice::LinkTimeout()
{
}

bool
AbstractDevice::EnableNMEA(OperationEnvironment &)
{
  return true;
}

bool
AbstractDevice::ParseNMEA(const char *, NMEAInfo &)
{
  return false;
}

bool
AbstractDevice::PutMacCready(double, OperationEnvironment &)
{
  return true;
}

bool
AbstractDevice::PutBugs(double, OperationEnvironment &)
{
  return true;
}

bool
AbstractDevice::PutBallast(double, double, OperationEnvironment &)
{
  return true;
}

bool
AbstractDevice::PutCrewMass(double, OperationEnvironment &)
{
  return true;
}

bool
AbstractDevice::PutEmptyMass(double, OperationEnvironment &)
{
  return true;
}

bool
AbstractDevice::PutMaxTakeoffMass(double, OperationEnvironment &)
{
  return true;
}

bool
AbstractDevice::PutPolar(const GlidePolar &, OperationEnvironment &)
{
  return true;
}

bool
AbstractDevice::PutTarget(const GeoPoint &, const char *,
                          std::optional<double>, OperationEnvironment &)
{
  return true;
}

bool
AbstractDevice::PutQNH(const AtmosphericPressure &, OperationEnvironment &)
{
  return true;
}

bool
AbstractDevice::PutElevation(int, OperationEnvironment &)
{
  return true;
}

bool
AbstractDevice::RequestElevation(OperationEnvironment &)
{
  return true;
}

bool
AbstractDevice::PutVolume(unsigned, OperationEnvironment &)
{
  return true;
}

bool
AbstractDevice::PutPilotEvent(OperationEnvironment &)
{
  return true;
}

bool
AbstractDevice::PutActiveFrequency(RadioFrequency, const char *,
                                   OperationEnvironment &)
{
  return true;
}

bool
AbstractDevice::PutStandbyFrequency(RadioFrequency, const char *,
                                    OperationEnvironment &)
{
  return true;
}

bool
AbstractDevice::ExchangeRadioFrequencies(OperationEnvironment &, NMEAInfo &)
{
  return true;
}

bool
AbstractDevice::PutTransponderCode(unsigned, OperationEnvironment &)
{
  return true;
}

bool
AbstractDevice::EnablePassThrough(OperationEnvironment &)
{
  return true;
}

bool
AbstractDevice::Declare(const Declaration &, const Waypoint *,
                        OperationEnvironment &)
{
  return false;
}

bool
AbstractDevice::ReadFlightList(RecordedFlightList &, OperationEnvironment &)
{
  return false;
}

bool
AbstractDevice::DownloadFlight(const RecordedFlightInfo &, Path,
                               OperationEnvironment &)
{
  return false;
}

void
AbstractDevice::OnSysTicker()
{
}

bool
AbstractDevice::DataReceived(std::span<const std::byte>, NMEAInfo &)
{
  return false;
}

void
AbstractDevice::OnSensorUpdate(const MoreData &)
{
}

void
AbstractDevice::OnCalculatedUpdate(const MoreData &, const DerivedInfo &)
{
}
