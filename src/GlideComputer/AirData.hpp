#pragma once

#include "FlightPhaseDetector.hpp"
#include "GlideRatio.hpp"
#include "TimeStepTracker.hpp"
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

private:
  void ProcessAutoQNH(const MoreData &basic, DerivedInfo &calculated, const ComputerSettings &settings) noexcept;
  void CurrentGlideRatio(const MoreData &basic, DerivedInfo &calculated, const ComputerSettings &settings) noexcept;
  static void CruiseGlideRatio(const MoreData &basic, DerivedInfo &calculated) noexcept;
  void Average30s(const MoreData &basic, DerivedInfo &calculated) noexcept;
  static void VarioBySpeed(const MoreData &basic, DerivedInfo &calculated) noexcept;
  static void NextLegEquivalentClimb(DerivedInfo &calculated, const ComputerSettings &settings) noexcept;

  /* the computers of circling, thermal band, wave, wind, thermal locator
     and lift; they fill these in their turn */
  void Turning(const MoreData &, DerivedInfo &, const ComputerSettings &) noexcept {}
  void ThermalBand(const MoreData &, DerivedInfo &) noexcept {}
  void Wave(const MoreData &, DerivedInfo &, const ComputerSettings &) noexcept {}
  void Wind(const MoreData &, DerivedInfo &, const ComputerSettings &) noexcept {}
  void ThermalLocator(const MoreData &, DerivedInfo &) noexcept {}
  void LastThermal(const MoreData &, DerivedInfo &) noexcept {}
  void CurrentThermal(const MoreData &, DerivedInfo &) noexcept {}
  void LiftDatabase(const MoreData &, DerivedInfo &) noexcept {}
  void MaxHeightGain(const MoreData &, DerivedInfo &) noexcept {}
};
