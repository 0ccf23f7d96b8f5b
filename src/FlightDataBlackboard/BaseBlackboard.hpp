#pragma once

#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/MapSettings.hpp"

/** The basic and the calculated record, as one thread sees them. */
class BaseBlackboard {
protected:
  MoreData gps_info;
  DerivedInfo calculated_info;

public:
  BaseBlackboard() noexcept {
    gps_info.Reset();
    /* read before the first calculation (the demo flight's wind) */
    calculated_info.Reset();
  }

  const MoreData &Basic() const noexcept {
    return gps_info;
  }

  MoreData &SetBasic() noexcept {
    return gps_info;
  }

  const DerivedInfo &Calculated() const noexcept {
    return calculated_info;
  }

  DerivedInfo &SetCalculated() noexcept {
    return calculated_info;
  }

  /** Copies both records of another blackboard. */
  void ReadBlackboard(const MoreData &basic, const DerivedInfo &calculated) noexcept {
    gps_info = basic;
    calculated_info = calculated;
  }
};

class ComputerSettingsBlackboard {
protected:
  ComputerSettings settings_computer;

public:
  const ComputerSettings &GetComputerSettings() const noexcept {
    return settings_computer;
  }

  ComputerSettings &SetComputerSettings() noexcept {
    return settings_computer;
  }

  void ReadComputerSettings(const ComputerSettings &settings) noexcept {
    settings_computer = settings;
  }
};

class MapSettingsBlackboard {
protected:
  MapSettings settings_map;

public:
  const MapSettings &GetMapSettings() const noexcept {
    return settings_map;
  }

  MapSettings &SetMapSettings() noexcept {
    return settings_map;
  }

  void ReadMapSettings(const MapSettings &settings) noexcept {
    settings_map = settings;
  }
};

/** The map window's own copies. */
class MapWindowBlackboard
  : public BaseBlackboard,
    public ComputerSettingsBlackboard,
    public MapSettingsBlackboard {
};
