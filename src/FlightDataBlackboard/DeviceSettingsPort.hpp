#pragma once

#include "Foundation/Util/RadioFrequency.hpp"

#include <optional>

class AtmosphericPressure;
class GlidePolar;
struct GeoPoint;

/**
 * What the settings actions need of the device manager: sending a
 * setting to every instrument, and whether any slot takes the polar
 * from its instrument.  The device manager implements it and start-up
 * installs it (SettingsActions::GetDeviceSettingsPort); failures are
 * reported by the implementation.
 */
class DeviceSettingsPort {
public:
  virtual ~DeviceSettingsPort() noexcept = default;

  virtual void PutMacCready(double mc) noexcept = 0;
  virtual void PutBugs(double bugs) noexcept = 0;
  virtual void PutBallast(double fraction, double overload) noexcept = 0;
  virtual void PutEmptyMass(double mass) noexcept = 0;
  virtual void PutMaxTakeoffMass(double mass) noexcept = 0;
  virtual void PutCrewMass(double mass) noexcept = 0;
  virtual void PutPolar(const GlidePolar &polar) noexcept = 0;
  virtual void PutQNH(const AtmosphericPressure &qnh) noexcept = 0;

  /** @param elevation metres */
  virtual void PutElevation(int elevation) noexcept = 0;

  /** The active waypoint; @p elevation in metres when known. */
  virtual void PutTarget(const GeoPoint &location, const char *name,
                         std::optional<double> elevation) noexcept = 0;

  /** @param name may be nullptr */
  virtual void PutActiveFrequency(RadioFrequency frequency,
                                  const char *name) noexcept = 0;
  virtual void PutStandbyFrequency(RadioFrequency frequency,
                                   const char *name) noexcept = 0;

  virtual void PutTransponderCode(unsigned code) noexcept = 0;

  /** Every radio that can exchanges its active and standby frequency. */
  virtual void ExchangeRadioFrequencies() noexcept = 0;

  /** Is any slot configured to take the glide polar from its device? */
  [[gnu::pure]] virtual bool IsAnyReceivingPolar() const noexcept = 0;
};
