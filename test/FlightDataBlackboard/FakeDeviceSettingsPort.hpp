#pragma once

#include "FlightDataBlackboard/DeviceSettingsPort.hpp"
#include "Foundation/Geo/AtmosphericPressure.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "TaskGlide/GlidePolar.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

/** Records what is sent to the instruments, one "what=value" per call. */
struct FakeDeviceSettingsPort final : DeviceSettingsPort {
  std::vector<std::string> sent;
  bool receiving_polar = false;

  void PutMacCready(double mc) noexcept override { Add("mc", mc); }
  void PutBugs(double bugs) noexcept override { Add("bugs", bugs); }
  void PutBallast(double fraction, double overload) noexcept override {
    Add("ballast", fraction);
    Add("overload", overload);
  }
  void PutEmptyMass(double mass) noexcept override { Add("empty", mass); }
  void PutMaxTakeoffMass(double mass) noexcept override { Add("mtow", mass); }
  void PutCrewMass(double mass) noexcept override { Add("crew", mass); }
  void PutPolar(const GlidePolar &polar) noexcept override {
    const PolarCoefficients &c = polar.GetIdealPolar();
    sent.push_back(fmt::format("polar={},{},{}", c.a, c.b, c.c));
  }
  void PutQNH(const AtmosphericPressure &qnh) noexcept override {
    Add("qnh", qnh.GetHectoPascal());
  }
  void PutElevation(int elevation) noexcept override { Add("elevation", elevation); }
  void PutTarget(const GeoPoint &, const char *name,
                 std::optional<double> elevation) noexcept override {
    sent.push_back(fmt::format("target={}", name));
    if (elevation)
      Add("target-elevation", *elevation);
  }
  void PutActiveFrequency(RadioFrequency frequency, const char *name) noexcept override {
    sent.push_back(fmt::format("active={} {}", frequency.GetKiloHertz(),
                               name != nullptr ? name : "(null)"));
  }
  void PutStandbyFrequency(RadioFrequency frequency, const char *name) noexcept override {
    sent.push_back(fmt::format("standby={} {}", frequency.GetKiloHertz(),
                               name != nullptr ? name : "(null)"));
  }
  void PutTransponderCode(unsigned code) noexcept override { Add("xpdr", code); }
  void ExchangeRadioFrequencies() noexcept override { sent.push_back("exchange"); }
  bool IsAnyReceivingPolar() const noexcept override { return receiving_polar; }

  void Add(const char *what, double value) {
    sent.push_back(fmt::format("{}={}", what, value));
  }

  unsigned Count(std::string_view prefix) const {
    return std::count_if(sent.begin(), sent.end(), [prefix](const std::string &s){
      return s.starts_with(prefix);
    });
  }
};
