#include "MultipleDevices.hpp"
#include "SharesPort.hpp"
#include "Device/Descriptor/DeviceDispatcher.hpp"
#include "Device/Descriptor/DeviceHooks.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/PluggableOperationEnvironment.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>

MultipleDevices::MultipleDevices(DeviceBlackboard &_blackboard,
                                 NmeaLogger *logger,
                                 PortServices &port_services,
                                 DeviceDescriptor::ClockFunction clock)
  :blackboard(_blackboard)
{
  for (unsigned i = 0; i < COUNT; ++i) {
    dispatchers[i] = std::make_unique<DeviceDispatcher>(*this, i);
    devices[i] = std::make_unique<DeviceDescriptor>(i, blackboard, logger,
                                                    port_services, this,
                                                    clock);
    devices[i]->SetDispatcher(dispatchers[i].get());
  }
}

MultipleDevices::~MultipleDevices() noexcept
{
  Close();
}

void
MultipleDevices::AddPortListener(PortListener &listener) noexcept
{
  const std::lock_guard lock{listeners_mutex};
  listeners.push_back(&listener);
}

void
MultipleDevices::RemovePortListener(PortListener &listener) noexcept
{
  const std::lock_guard lock{listeners_mutex};
  listeners.remove(&listener);
}

void
MultipleDevices::SetFixListener(CompletedFixListener &listener) noexcept
{
  const std::lock_guard lock{blackboard.mutex};
  for (auto &device : devices)
    device->SetFixListenerLocked(&listener);
}

void
MultipleDevices::RemoveFixListener(CompletedFixListener &listener) noexcept
{
  const std::lock_guard lock{blackboard.mutex};
  for (auto &device : devices)
    if (device->GetFixListenerLocked() == &listener)
      device->SetFixListenerLocked(nullptr);
}

void
MultipleDevices::PortStatusChanged() noexcept
{
  const std::lock_guard lock{listeners_mutex};
  for (PortListener *listener : listeners)
    listener->PortStatusChanged();
}

void
MultipleDevices::PortError(const char *msg) noexcept
{
  const std::lock_guard lock{listeners_mutex};
  for (PortListener *listener : listeners)
    listener->PortError(msg);
}

void
MultipleDevices::Configure(std::span<const DeviceConfig, COUNT> configs) noexcept
{
  LogString("Register serial devices");

  for (unsigned i = 0; i < COUNT; ++i) {
    DeviceDescriptor &device = *devices[i];
    const DeviceConfig &config = configs[i];

    if (!config.IsAvailable()) {
      device.ClearConfig();
      continue;
    }

    /* the first slot that names a port wins */
    const bool shared = std::any_of(devices.begin(), devices.begin() + i,
                                    [&config](const auto &other){
                                      return SharesPort(config, other->GetConfig());
                                    });
    if (shared) {
      device.ClearConfig();
      continue;
    }

    device.SetConfig(config);
    device.ResetFailures();
  }
}

void
MultipleDevices::RestartCommPorts(std::span<const DeviceConfig, COUNT> configs)
{
  LogString("RestartCommPorts");
  Close();
  Configure(configs);
  Open(GetSharedBackgroundEnvironment());
}

void
MultipleDevices::Open(OperationEnvironment &env) noexcept
{
  for (auto &d : devices) {
    try {
      d->Open(env);
    } catch (...) {
      /* the next slot still gets its turn */
      LogError(std::current_exception());
    }
  }
}

void
MultipleDevices::Close() noexcept
{
  for (auto &d : devices)
    d->Close();
}

bool
MultipleDevices::HasAvailable() const noexcept
{
  for (const auto &d : devices)
    if (d->GetConfig().IsAvailable())
      return true;
  return false;
}

void
MultipleDevices::AutoReopen(OperationEnvironment &env) noexcept
{
  for (auto &d : devices) {
    try {
      d->AutoReopen(env);
    } catch (...) {
      /* the next slot still gets its turn */
      LogError(std::current_exception());
    }
  }
}

void
MultipleDevices::Tick() noexcept
{
  for (auto &d : devices)
    d->OnSysTicker();
}

void
MultipleDevices::PutMacCready(double mc, OperationEnvironment &env) noexcept
{
  for (auto &d : devices)
    d->PutMacCready(mc, env);
}

void
MultipleDevices::PutBugs(double bugs, OperationEnvironment &env) noexcept
{
  for (auto &d : devices)
    d->PutBugs(bugs, env);
}

void
MultipleDevices::PutBallast(double fraction, double overload,
                            OperationEnvironment &env) noexcept
{
  for (auto &d : devices)
    d->PutBallast(fraction, overload, env);
}

void
MultipleDevices::PutQNH(const AtmosphericPressure &qnh,
                        OperationEnvironment &env) noexcept
{
  for (auto &d : devices)
    d->PutQNH(qnh, env);
}

void
MultipleDevices::PutElevation(int elevation, OperationEnvironment &env) noexcept
{
  for (auto &d : devices)
    d->PutElevation(elevation, env);
}

void
MultipleDevices::PutCrewMass(double mass, OperationEnvironment &env) noexcept
{
  for (auto &d : devices)
    d->PutCrewMass(mass, env);
}

void
MultipleDevices::PutEmptyMass(double mass, OperationEnvironment &env) noexcept
{
  for (auto &d : devices)
    d->PutEmptyMass(mass, env);
}

void
MultipleDevices::PutMaxTakeoffMass(double mass, OperationEnvironment &env) noexcept
{
  for (auto &d : devices)
    d->PutMaxTakeoffMass(mass, env);
}

void
MultipleDevices::PutPolar(const GlidePolar &polar, OperationEnvironment &env) noexcept
{
  for (auto &d : devices)
    d->PutPolar(polar, env);
}

void
MultipleDevices::PutTarget(const GeoPoint &location, const char *name,
                           std::optional<double> elevation,
                           OperationEnvironment &env) noexcept
{
  for (auto &d : devices)
    d->PutTarget(location, name, elevation, env);
}

void
MultipleDevices::PutVolume(unsigned volume, OperationEnvironment &env) noexcept
{
  for (auto &d : devices)
    d->PutVolume(volume, env);
}

void
MultipleDevices::PutPilotEvent(OperationEnvironment &env) noexcept
{
  for (auto &d : devices)
    d->PutPilotEvent(env);
}

void
MultipleDevices::PutActiveFrequency(RadioFrequency frequency, const char *name,
                                    OperationEnvironment &env) noexcept
{
  for (auto &d : devices)
    d->PutActiveFrequency(frequency, name, env);
}

void
MultipleDevices::PutStandbyFrequency(RadioFrequency frequency, const char *name,
                                     OperationEnvironment &env) noexcept
{
  for (auto &d : devices)
    d->PutStandbyFrequency(frequency, name, env);
}

void
MultipleDevices::PutTransponderCode(unsigned code,
                                    OperationEnvironment &env) noexcept
{
  for (auto &d : devices)
    d->PutTransponderCode(code, env);
}

void
MultipleDevices::RequestElevation(OperationEnvironment &env) noexcept
{
  for (auto &d : devices)
    d->RequestElevation(env);
}

void
MultipleDevices::ExchangeRadioFrequencies(OperationEnvironment &env) noexcept
{
  for (unsigned i = 0; i < COUNT; ++i) {
    NMEAInfo copy = devices[i]->GetData();
    if (devices[i]->ExchangeRadioFrequencies(env, copy)) {
      /* only the radio part goes back: while the instrument was asked,
         the slot may have taken newer data that the copy lacks */
      {
        const auto slot = blackboard.LockSlot(i);
        auto &to = slot->settings;
        const auto &from = copy.settings;
        to.active_frequency = from.active_frequency;
        to.active_frequency_available = from.active_frequency_available;
        to.active_frequency_name = from.active_frequency_name;
        to.standby_frequency = from.standby_frequency;
        to.standby_frequency_available = from.standby_frequency_available;
        to.standby_frequency_name = from.standby_frequency_name;
      }
      blackboard.ScheduleMerge();
    }
  }
}

void
MultipleDevices::NotifySensorUpdate(const MoreData &basic) noexcept
{
  for (auto &d : devices)
    d->OnSensorUpdate(basic);
}

void
MultipleDevices::NotifyCalculatedUpdate(const MoreData &basic,
                                        const DerivedInfo &calculated) noexcept
{
  for (auto &d : devices)
    d->OnCalculatedUpdate(basic, calculated);
}

namespace {

void
WriteToVegas(std::span<const std::unique_ptr<DeviceDescriptor>> devices,
             const char *sentence, OperationEnvironment &env) noexcept
{
  for (const auto &d : devices)
    if (d->GetVegaDevice() != nullptr)
      d->WriteNMEA(sentence, env);
}

} // namespace

void
MultipleDevices::VegaWriteSetting(const char *name, int value,
                                  OperationEnvironment &env) noexcept
{
  char buffer[128];
  std::snprintf(buffer, sizeof(buffer), "PDVSC,S,%s,%d", name, value);
  WriteToVegas(devices, buffer, env);
}

void
MultipleDevices::VegaRequestSetting(const char *name,
                                    OperationEnvironment &env) noexcept
{
  char buffer[128];
  std::snprintf(buffer, sizeof(buffer), "PDVSC,R,%s", name);
  WriteToVegas(devices, buffer, env);
}

void
MultipleDevices::VegaWriteNMEA(const char *sentence,
                               OperationEnvironment &env) noexcept
{
  for (const auto &d : devices)
    if (d->IsVega())
      d->WriteNMEA(sentence, env);
}
