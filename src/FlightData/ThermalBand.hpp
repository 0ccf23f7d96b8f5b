#pragma once

#include <array>

/** One height slice of a thermal band. */
struct ThermalSlice {
  /** climb rate, weighted by time (m/s) */
  double w_t;

  /** climb rate, weighted by count (m/s) */
  double w_n;

  /** 0..1 = how much of the slice was crossed (summed over climbs when
      accumulated) */
  double n;

  /** when the slice was crossed, seconds since the start of the climb */
  double time;

  /** seconds spent in the slice */
  double dt;

  void Clear() noexcept {
    w_t = w_n = n = time = dt = 0;
  }

  /** Merges @p other in: fills summed, w_n weighted by fill, w_t by
      time. */
  void Merge(const ThermalSlice &other) noexcept;

  /** The climb rate from a neighbour slice @p dh above (below when
      negative). */
  void UpdateAverage(const ThermalSlice &neighbour, double dh) noexcept;
};

/**
 * The climb rate by height: the current climb, or all climbs merged.
 * Slices of dh metres from the base h0 upwards; the resolution is halved
 * when more slices would be needed.
 */
struct ThermalBand {
  static constexpr unsigned MAX_SLICES = 64;
  static constexpr double INITIAL_DH = 10;

  double h0;
  double dh;
  unsigned size;
  /** fix time; -1 = none */
  double start_time;
  std::array<ThermalSlice, MAX_SLICES> slices;

  void Reset() noexcept;

  bool Empty() const noexcept {
    return size == 0;
  }

  /** Height of the top of the band, metres. */
  double GetCeiling() const noexcept {
    return h0 + size * dh;
  }

  /** A sample of the current climb at time @p t and altitude @p h. */
  void Add(double t, double h) noexcept;

  /** Merges the current climb's band into this accumulated band. */
  void Merge(const ThermalBand &current) noexcept;

private:
  void Decimate(bool adding) noexcept;
  void Resize(unsigned n) noexcept;
  void UpdateSlice(unsigned s) noexcept;
};
