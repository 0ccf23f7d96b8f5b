#pragma once

#include "FlightDataBlackboard/DeviceSettingsPort.hpp"

class MultipleDevices;
class OperationEnvironment;

/**
 * Sends the settings actions' values to every slot of the device
 * manager; start-up installs it as SettingsActions::GetDeviceSettingsPort
 * with an environment that reports failures as messages.
 */
class MultipleDevicesSettingsPort final : public DeviceSettingsPort {
  MultipleDevices &devices;
  OperationEnvironment &env;

public:
  MultipleDevicesSettingsPort(MultipleDevices &_devices,
                              OperationEnvironment &_env) noexcept
    :devices(_devices), env(_env) {}

  void PutMacCready(double mc) noexcept override;
  void PutBugs(double bugs) noexcept override;
  void PutBallast(double fraction, double overload) noexcept override;
  void PutEmptyMass(double mass) noexcept override;
  void PutMaxTakeoffMass(double mass) noexcept override;
  void PutCrewMass(double mass) noexcept override;
  void PutPolar(const GlidePolar &polar) noexcept override;
  void PutQNH(const AtmosphericPressure &qnh) noexcept override;
  void PutElevation(int elevation) noexcept override;
  void PutTarget(const GeoPoint &location, const char *name,
                 std::optional<double> elevation) noexcept override;
  void PutActiveFrequency(RadioFrequency frequency,
                          const char *name) noexcept override;
  void PutStandbyFrequency(RadioFrequency frequency,
                           const char *name) noexcept override;
  void PutTransponderCode(unsigned code) noexcept override;
  void ExchangeRadioFrequencies() noexcept override;
  bool IsAnyReceivingPolar() const noexcept override;
};
