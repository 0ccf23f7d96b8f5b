#pragma once

#include <functional>
#include <vector>

/**
 * Picks the XC Therm layer by the aircraft's altitude and the hour by
 * the clock.  A new altitude band must hold for 20 s of fix time before
 * the layer follows it.  A value the pilot chose ("fixed") stays until
 * the altitude band or the target hour changes.  UI thread only.
 */
class XCThermAutoSwitch {
public:
  struct LayerInfo {
    /** index into the model's layer table */
    unsigned layer;
    /** metres; above the ground when above_ground */
    unsigned altitude;
    bool above_ground;
  };

  using Callback = std::function<void(unsigned)>;

  /** seconds of fix time a new band must hold */
  static constexpr double WAIT = 20;

private:
  bool enabled = false;

  /* altitude layers first, by ascending altitude */
  std::vector<LayerInfo> layers;
  std::vector<double> thresholds;

  int position = -1, candidate = -1;
  double candidate_start = -1;

  bool layer_fixed = false;
  int last_band = -1, fixed_band = -1;

  std::vector<unsigned> hours;
  int hour_position = -1;
  bool time_fixed = false;
  int last_auto_hour = -1;

  Callback layer_chosen, hour_chosen;

public:
  void SetCallbacks(Callback layer, Callback hour) {
    layer_chosen = std::move(layer);
    hour_chosen = std::move(hour);
  }

  bool HasCallbacks() const noexcept {
    return layer_chosen || hour_chosen;
  }

  bool IsEnabled() const noexcept {
    return enabled;
  }

  void SetEnabled(bool value) noexcept {
    enabled = value;
  }

  /** Sorts the list and drops a pending candidate. */
  void SetLayers(std::vector<LayerInfo> list);

  const std::vector<LayerInfo> &GetLayers() const noexcept {
    return layers;
  }

  /** The midpoints between consecutive altitude layers. */
  const std::vector<double> &GetThresholds() const noexcept {
    return thresholds;
  }

  /** The band of @p altitude, or -1 without altitude layers. */
  [[gnu::pure]] int GetBand(double altitude) const noexcept;

  int GetPosition() const noexcept {
    return position;
  }

  int GetCandidate() const noexcept {
    return candidate;
  }

  /** The layer is now @p layer (the pilot or the model chose it). */
  void SetCurrentLayer(unsigned layer) noexcept;

  void SetHours(std::vector<unsigned> list);

  int GetHourPosition() const noexcept {
    return hour_position;
  }

  bool IsLayerFixed() const noexcept {
    return layer_fixed;
  }

  /** From the view state: whether the pilot chose the layer. */
  void SetLayerFixed(bool value) noexcept;

  /** The pilot stepped the layer: it stays until the band changes. */
  void FixLayer() noexcept;

  bool IsTimeFixed() const noexcept {
    return time_fixed;
  }

  void SetTimeFixed(bool value) noexcept {
    time_fixed = value;
  }

  /** @p hour, or the next one from minute 45 on. */
  [[gnu::const]] static unsigned TargetHour(unsigned hour,
                                            unsigned minute) noexcept;

  /**
   * A new fix: altitudes in metres (negative: unknown), the UTC time of
   * day and the fix time in seconds (negative: unknown).
   */
  void Update(double gps_altitude, double pressure_altitude,
              unsigned hour, unsigned minute, double fix_time);

  /** Switching on by hand: the band of @p altitude at once, no wait. */
  void ApplyAltitudeNow(double altitude);

private:
  void AltitudeStep(double altitude, double fix_time);
  void TimeStep(unsigned hour, unsigned minute);
  void Choose(int band);
};
