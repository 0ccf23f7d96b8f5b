#pragma once

/**
 * What the settings actions need of the device manager: sending a
 * setting to every instrument.  The device manager implements it and
 * start-up installs it (GetDeviceSettingsPort); failures are reported by
 * the implementation.
 */
class DeviceSettingsPort {
public:
  virtual ~DeviceSettingsPort() noexcept = default;

  virtual void PutMacCready(double mc) noexcept = 0;
  virtual void PutBugs(double bugs) noexcept = 0;
  virtual void PutBallast(double fraction, double overload) noexcept = 0;
  virtual void PutEmptyMass(double mass) noexcept = 0;
  virtual void PutMaxTakeoffMass(double mass) noexcept = 0;
  virtual void PutTransponderCode(unsigned code) noexcept = 0;
};
