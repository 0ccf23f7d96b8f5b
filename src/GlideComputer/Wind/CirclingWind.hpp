#pragma once

#include "FlightData/Validity.hpp"
#include "TaskGlide/SpeedVector.hpp"

#include <array>

struct MoreData;
struct CirclingInfo;

/**
 * The wind from the variation of the ground speed over full circles:
 * GPS only, or with airspeed (the ground speed minus the airspeed) or
 * gyroscope data (a steadier turn measure).
 */
class CirclingWind {
public:
  struct Result {
    /** 0 = none, 1..5 */
    unsigned quality;
    SpeedVector wind;
  };

  struct Sample {
    float time, track, turn, ground_speed, airspeed;
  };

  static constexpr unsigned MAX_SAMPLES = 80;

private:
  bool active = false;
  bool use_airspeed = false, use_gyro = false, two_axis = false;

  Validity last_track_available = Validity::Invalid();
  Validity last_ground_speed_available = Validity::Invalid();
  double last_time = -1;
  double last_track = 0;

  std::array<Sample, MAX_SAMPLES> samples;
  unsigned n_samples = 0, head = 0;

  double accumulated_turn = 0;
  unsigned skip = 0;

  /* -1 = never logged */
  int logged_airspeed = -1, logged_gyro = -1;

public:
  void Reset() noexcept;

  Result Update(const MoreData &basic, const CirclingInfo &circling,
                double min_sink_speed) noexcept;

  /**
   * The fit over @p n samples (oldest first) that turn once around;
   * @p accumulated_turn is their summed track change (±2π or a little
   * more), @p last_turn the oldest sample's share of it, @p spread the
   * relative spread of the turn measures.
   */
  static Result Fit(const Sample *samples, unsigned n, double accumulated_turn,
                    double last_turn, double spread, bool use_airspeed,
                    bool use_gyro, double min_sink_speed) noexcept;

private:
  const Sample &At(unsigned age) const noexcept {
    return samples[(head + MAX_SAMPLES - 1 - age) % MAX_SAMPLES];
  }

  void ClearSamples(double track) noexcept;
};
