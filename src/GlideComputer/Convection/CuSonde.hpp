#pragma once

#include <array>

struct MoreData;
struct DerivedInfo;
struct ComputerSettings;

/**
 * The convection forecast: a sounding of outside temperature and dew
 * point in 100 m levels, taken while climbing and descending, and from
 * it and the forecast maximum ground temperature the thermal height and
 * the cloud base.
 */
class CuSonde {
public:
  static constexpr unsigned NUM_LEVELS = 100;
  static constexpr double LEVEL_HEIGHT = 100;
  /** dry adiabatic lapse rate, K/m */
  static constexpr double DALR = -0.00974;
  /** the thermal index at the thermal height, K */
  static constexpr double TITHRESHOLD = -1.6;

  struct Level {
    /** kelvin, running average */
    double air_temperature;
    double dewpoint;
    double dry_temperature;
    /** air temperature - dry adiabatic temperature */
    double thermal_index;
    /** metres; -1 = none */
    double thermal_height;
    double cloud_base;
    bool has_air_temperature, has_dewpoint;

    void Reset() noexcept {
      has_air_temperature = has_dewpoint = false;
      air_temperature = dewpoint = dry_temperature = thermal_index = 0;
      thermal_height = cloud_base = -1;
    }

    void UpdateTemperature(double humidity, bool humidity_valid,
                           double temperature) noexcept;

    void UpdateThermalIndex(double height_above_ground,
                            double max_ground_temperature) noexcept;
  };

  /** kelvin */
  double max_ground_temperature;
  double ground_height;
  bool has_ground_height;
  unsigned last_level;
  std::array<Level, NUM_LEVELS> levels;

  /** metres; 0 after reset, -1 until estimated after a new forecast */
  double thermal_height;
  double cloud_base;

  CuSonde() noexcept {
    Reset();
  }

  void Reset() noexcept;

  void Update(const MoreData &basic, const DerivedInfo &calculated,
              const ComputerSettings &settings) noexcept;

  void SetForecastTemperature(double t) noexcept;

  void UpdateMeasurements(const MoreData &basic,
                          const DerivedInfo &calculated) noexcept;

private:
  void FindThermalHeight(unsigned level) noexcept;
  void FindCloudBase(unsigned level) noexcept;
};
