#include "DeviceDescriptor.hpp"
#include "DeviceBorrowGuard.hpp"
#include "Device/Interface/Device.hpp"
#include "Device/Interface/DriverRegistry.hpp"
#include "Device/Port/DumpPort.hpp"
#include "Device/Port/OperationCancelled.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "Foundation/Geo/AtmosphericPressure.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <exception>

DeviceBorrowGuard::~DeviceBorrowGuard() noexcept
{
  device.EnableNMEA(env);
  device.Release();
}

bool
DeviceDescriptor::Reserve() noexcept
{
  if (!HasDevice() || GetPortStatus() != PortStatus::Ready || async.IsBusy())
    return false;

  bool expected = false;
  return borrowed.compare_exchange_strong(expected, true);
}

void
DeviceDescriptor::Release() noexcept
{
  SetReopenClock(Now());
  borrowed = false;
}

bool
DeviceDescriptor::EnableNMEA(OperationEnvironment &env) noexcept
{
  if (device == nullptr)
    return true;

  const DriverRegistryEntry *const entry = driver;

  bool result;
  try {
    if (port != nullptr && entry != nullptr && entry->HasPassThrough() &&
        config.use_second_device)
      port->FlushInputPaused(env);

    result = device->EnableNMEA(env);
  } catch (const OperationCancelled &) {
    result = false;
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "EnableNMEA() failed");
    result = false;
  }

  if (port != nullptr) {
    try {
      port->StartRxThread();
    } catch (...) {
      LogErrorWithMessage(std::current_exception(), "EnableNMEA() failed");
    }
  }

  return result;
}

template<typename F>
bool
DeviceDescriptor::BorrowedCall(OperationEnvironment &env, const char *what,
                               F &&f) noexcept
{
  if (!Reserve())
    return false;

  const DeviceBorrowGuard guard{*this, env};

  try {
    return f(*device);
  } catch (const OperationCancelled &) {
    return false;
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), what);
    return false;
  }
}

template<typename Unchanged, typename Send, typename Record>
bool
DeviceDescriptor::PutSetting(OperationEnvironment &env, const char *what,
                             Unchanged &&unchanged, Send &&send,
                             Record &&record) noexcept
{
  if (!HasDevice() || !config.sync_to_device || unchanged(settings_sent))
    return true;

  if (!BorrowedCall(env, what, send))
    return false;

  /* the receive thread compares reports with these under the same lock */
  auto slot = blackboard.LockSlot(index);
  record(settings_sent, Validity{slot->clock});
  return true;
}

template<typename Send>
bool
DeviceDescriptor::PutCommand(OperationEnvironment &env, const char *what,
                             Send &&send) noexcept
{
  if (!HasDevice() || !config.sync_to_device)
    return true;

  return BorrowedCall(env, what, send);
}

bool
DeviceDescriptor::PutMacCready(double mc, OperationEnvironment &env) noexcept
{
  return PutSetting(env, "PutMacCready() failed",
                    [&](const ExternalSettings &s){ return s.CompareMacCready(mc); },
                    [&](Device &d){ return d.PutMacCready(mc, env); },
                    [&](ExternalSettings &s, Validity stamp){
                      s.mac_cready = mc;
                      s.mac_cready_available = stamp;
                    });
}

bool
DeviceDescriptor::PutBugs(double bugs, OperationEnvironment &env) noexcept
{
  return PutSetting(env, "PutBugs() failed",
                    [&](const ExternalSettings &s){ return s.CompareBugs(bugs); },
                    [&](Device &d){ return d.PutBugs(bugs, env); },
                    [&](ExternalSettings &s, Validity stamp){
                      s.bugs = bugs;
                      s.bugs_available = stamp;
                    });
}

bool
DeviceDescriptor::PutBallast(double fraction, double overload,
                             OperationEnvironment &env) noexcept
{
  return PutSetting(env, "PutBallast() failed",
                    [&](const ExternalSettings &s){
                      return s.CompareBallastFraction(fraction) &&
                        s.CompareBallastOverload(overload);
                    },
                    [&](Device &d){ return d.PutBallast(fraction, overload, env); },
                    [&](ExternalSettings &s, Validity stamp){
                      s.ballast_fraction = fraction;
                      s.ballast_fraction_available = stamp;
                      s.ballast_overload = overload;
                      s.ballast_overload_available = stamp;
                    });
}

bool
DeviceDescriptor::PutQNH(const AtmosphericPressure &qnh,
                         OperationEnvironment &env) noexcept
{
  return PutSetting(env, "PutQNH() failed",
                    [&](const ExternalSettings &s){ return s.CompareQNH(qnh); },
                    [&](Device &d){ return d.PutQNH(qnh, env); },
                    [&](ExternalSettings &s, Validity stamp){
                      s.qnh = qnh;
                      s.qnh_available = stamp;
                    });
}

bool
DeviceDescriptor::PutElevation(int elevation, OperationEnvironment &env) noexcept
{
  return PutSetting(env, "PutElevation() failed",
                    [&](const ExternalSettings &s){ return s.CompareElevation(elevation); },
                    [&](Device &d){ return d.PutElevation(elevation, env); },
                    [&](ExternalSettings &s, Validity stamp){
                      s.elevation = elevation;
                      s.elevation_available = stamp;
                    });
}

bool
DeviceDescriptor::PutCrewMass(double mass, OperationEnvironment &env) noexcept
{
  return PutSetting(env, "PutCrewMass() failed",
                    [&](const ExternalSettings &s){ return s.CompareCrewMass(mass); },
                    [&](Device &d){ return d.PutCrewMass(mass, env); },
                    [&](ExternalSettings &s, Validity stamp){
                      s.crew_mass = mass;
                      s.crew_mass_available = stamp;
                    });
}

bool
DeviceDescriptor::PutEmptyMass(double mass, OperationEnvironment &env) noexcept
{
  return PutSetting(env, "PutEmptyMass() failed",
                    [&](const ExternalSettings &s){ return s.CompareEmptyMass(mass); },
                    [&](Device &d){ return d.PutEmptyMass(mass, env); },
                    [&](ExternalSettings &s, Validity stamp){
                      s.empty_mass = mass;
                      s.empty_mass_available = stamp;
                    });
}

bool
DeviceDescriptor::PutMaxTakeoffMass(double mass, OperationEnvironment &env) noexcept
{
  if (!(mass > 0))
    return true;

  return PutSetting(env, "PutMaxTakeoffMass() failed",
                    [&](const ExternalSettings &s){ return s.CompareMaxMass(mass); },
                    [&](Device &d){ return d.PutMaxTakeoffMass(mass, env); },
                    [&](ExternalSettings &s, Validity stamp){
                      s.max_mass = mass;
                      s.max_mass_available = stamp;
                    });
}

bool
DeviceDescriptor::PutPolar(const GlidePolar &polar,
                           OperationEnvironment &env) noexcept
{
  const DriverRegistryEntry *const entry = driver;
  if (config.polar_sync != DeviceConfig::PolarSync::SendToDevice ||
      entry == nullptr || !entry->CanSendPolar())
    return true;

  return PutCommand(env, "PutPolar() failed", [&](Device &d){
    return d.PutPolar(polar, env);
  });
}

bool
DeviceDescriptor::PutTarget(const GeoPoint &location, const char *name,
                            std::optional<double> elevation,
                            OperationEnvironment &env) noexcept
{
  return PutCommand(env, "PutTarget() failed", [&](Device &d){
    return d.PutTarget(location, name, elevation, env);
  });
}

bool
DeviceDescriptor::PutVolume(unsigned volume, OperationEnvironment &env) noexcept
{
  return PutCommand(env, "PutVolume() failed", [&](Device &d){
    return d.PutVolume(volume, env);
  });
}

bool
DeviceDescriptor::PutPilotEvent(OperationEnvironment &env) noexcept
{
  return PutCommand(env, "PutPilotEvent() failed", [&](Device &d){
    return d.PutPilotEvent(env);
  });
}

bool
DeviceDescriptor::PutActiveFrequency(RadioFrequency frequency, const char *name,
                                     OperationEnvironment &env) noexcept
{
  return PutCommand(env, "PutActiveFrequency() failed", [&](Device &d){
    return d.PutActiveFrequency(frequency, name, env);
  });
}

bool
DeviceDescriptor::PutStandbyFrequency(RadioFrequency frequency, const char *name,
                                      OperationEnvironment &env) noexcept
{
  return PutCommand(env, "PutStandbyFrequency() failed", [&](Device &d){
    return d.PutStandbyFrequency(frequency, name, env);
  });
}

bool
DeviceDescriptor::ExchangeRadioFrequencies(OperationEnvironment &env,
                                           NMEAInfo &info) noexcept
{
  return PutCommand(env, "ExchangeRadioFrequencies() failed", [&](Device &d){
    return d.ExchangeRadioFrequencies(env, info);
  });
}

bool
DeviceDescriptor::PutTransponderCode(unsigned code,
                                     OperationEnvironment &env) noexcept
{
  return PutCommand(env, "PutTransponderCode() failed", [&](Device &d){
    return d.PutTransponderCode(code, env);
  });
}

bool
DeviceDescriptor::RequestElevation(OperationEnvironment &env) noexcept
{
  /* a request, not a setting: sync to device does not apply */
  if (!HasDevice())
    return true;

  return BorrowedCall(env, "RequestElevation() failed", [&](Device &d){
    return d.RequestElevation(env);
  });
}

void
DeviceDescriptor::OnSensorUpdate(const MoreData &basic) noexcept
{
  const std::lock_guard lock{mutex};
  if (device == nullptr)
    return;

  try {
    device->OnSensorUpdate(basic);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "OnSensorUpdate() failed");
  }
}

void
DeviceDescriptor::OnCalculatedUpdate(const MoreData &basic,
                                     const DerivedInfo &calculated) noexcept
{
  /* while the open job runs, the driver object is its own */
  if (open_job != nullptr || device == nullptr)
    return;

  try {
    device->OnCalculatedUpdate(basic, calculated);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "OnCalculatedUpdate() failed");
  }
}

bool
DeviceDescriptor::EnableSecondDeviceNMEA(OperationEnvironment &env) noexcept
{
  const DriverRegistryEntry *const entry = driver;
  if (port == nullptr || entry == nullptr || device == nullptr)
    return false;

  if (!entry->HasPassThrough() || second_device == nullptr)
    return true;

  try {
    PassThroughBaudRestore restore;
    if (!EnterSecondDevicePassThrough(*device, *port, env, restore,
                                      pass_through_baud_cache))
      return false;

    const bool result = second_device->EnableNMEA(env);
    restore.Restore(env);
    return result;
  } catch (const OperationCancelled &) {
    return false;
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        "EnableSecondDeviceNMEA() failed");
    return false;
  }
}
