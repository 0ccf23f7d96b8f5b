#pragma once

#include "FlightPhaseDetector.hpp"
#include "GlideRatioCalculator.hpp"
#include "TimeStepTracker.hpp"
#include "Circling/CirclingDetector.hpp"
#include "Thermal/LiftSectorTracker.hpp"
#include "Thermal/ThermalBandTracker.hpp"
#include "Thermal/ThermalLocator.hpp"
#include "Wave/WaveDetector.hpp"
#include "Wind/WindTracker.hpp"
#include "FlightData/Validity.hpp"

#include <array>

struct MoreData;
struct DerivedInfo;
struct ComputerSettings;
class Waypoints;
class RasterTerrain;

/**
 * The air-data part of the glide computer on the calculation thread:
 * terrain height, sink rate, the flight phase, glide ratios, averages, the
 * auto-QNH and the vario-by-speed table, and the order in which the
 * circling, wind, thermal and wave computers run.
 */
class GlideComputerAirData {
  const Waypoints *waypoints;
  const RasterTerrain *terrain = nullptr;

  FlightPhaseDetector flight_phase_detector;
  TimeStepTracker flight_reset_tracker;

  /* current glide ratio */
  GlideRatioCalculator gr_calculator;
  GeoPoint gr_last_location;
  double gr_last_altitude;
  Validity gr_last_location_available;

  /* 30-second averages */
  TimeStepTracker average_tracker;
  std::array<double, 30> brutto_ring, netto_ring;
  unsigned ring_size, ring_position;

  CirclingDetector circling_detector;
  ThermalBandTracker thermal_band_tracker;
  WaveDetector wave_detector;
  WindTracker wind_tracker;
  class ThermalLocator thermal_locator;
  LiftSectorTracker lift_sector_tracker;
  bool lift_database_reset_pending = true;

  static constexpr int AUTO_QNH_COUNT = 10;
  int auto_qnh_countdown;
  bool auto_qnh_done;

public:
  explicit GlideComputerAirData(const Waypoints *_waypoints) noexcept;

  void SetTerrain(const RasterTerrain *_terrain) noexcept {
    terrain = _terrain;
  }

  /** With @p full, the flight-phase detector too. */
  void ResetAirData(bool full) noexcept;

  /** Terrain height, sun times, sink rate of the polar. */
  void AirDataStep(const MoreData &basic, DerivedInfo &calculated, const ComputerSettings &settings) noexcept;

  /** Auto-QNH, circling, thermals, wave, wind, glide ratios, averages. */
  void VerticalStep(const MoreData &basic, DerivedInfo &calculated, const ComputerSettings &settings) noexcept;

  /** Take-off, landing, release and engine; a time warp resets all. */
  void UpdateFlightPhase(const MoreData &basic, DerivedInfo &calculated, const ComputerSettings &settings) noexcept;

  FlightPhaseDetector &GetFlightPhaseDetector() noexcept {
    return flight_phase_detector;
  }

  /** The wind history under its lock. */
  LockedReference<const WindHistory> GetWindHistory() const noexcept {
    return wind_tracker.GetHistory();
  }

  /** Forgets the lowest altitude of the maximum height gain. */
  void ResetHeightGain() noexcept {
    circling_detector.ResetHeightGain();
  }

private:
  void ProcessAutoQNH(const MoreData &basic, DerivedInfo &calculated, const ComputerSettings &settings) noexcept;
  void CurrentGlideRatio(const MoreData &basic, DerivedInfo &calculated, const ComputerSettings &settings) noexcept;
  static void CruiseGlideRatio(const MoreData &basic, DerivedInfo &calculated) noexcept;
  void Average30s(const MoreData &basic, DerivedInfo &calculated) noexcept;
  static void VarioBySpeed(const MoreData &basic, DerivedInfo &calculated) noexcept;
  static void NextLegEquivalentClimb(DerivedInfo &calculated, const ComputerSettings &settings) noexcept;

  /* the circling, thermal band, wave, wind, thermal locator and lift
     computers in the order of the vertical step */
  void Turning(const MoreData &basic, DerivedInfo &calculated, const ComputerSettings &settings) noexcept;
  void ThermalBand(const MoreData &basic, DerivedInfo &calculated) noexcept;
  void Wave(const MoreData &basic, DerivedInfo &calculated, const ComputerSettings &settings) noexcept;
  void Wind(const MoreData &basic, DerivedInfo &calculated, const ComputerSettings &settings) noexcept;
  void ThermalLocator(const MoreData &basic, DerivedInfo &calculated) noexcept;
  void LastThermal(const MoreData &basic, DerivedInfo &calculated) noexcept;
  void CurrentThermal(const MoreData &basic, DerivedInfo &calculated) noexcept;
  void LiftDatabase(const MoreData &basic, DerivedInfo &calculated) noexcept;
  void MaxHeightGain(const MoreData &basic, DerivedInfo &calculated) noexcept;
};
