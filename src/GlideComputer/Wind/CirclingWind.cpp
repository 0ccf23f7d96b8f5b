#include "CirclingWind.hpp"
#include "FlightData/CirclingInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "Foundation/Geo/Angle.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <algorithm>
#include <cmath>

static constexpr double TWO_PI = 2 * Angle::kPi;

static double
DeltaRadians(double a, double b) noexcept
{
  return (Angle::Radians(a) - Angle::Radians(b)).AsDelta().Radians();
}

void
CirclingWind::Reset() noexcept
{
  active = false;
  use_airspeed = use_gyro = two_axis = false;
  last_time = -1;
  last_track_available.Clear();
  last_ground_speed_available.Clear();
  n_samples = head = 0;
  accumulated_turn = 0;
  skip = 0;
}

void
CirclingWind::ClearSamples(double track) noexcept
{
  n_samples = head = 0;
  accumulated_turn = 0;
  skip = 0;
  last_track = track;
  last_time = -1;
  last_track_available.Clear();
  last_ground_speed_available.Clear();
}

CirclingWind::Result
CirclingWind::Update(const MoreData &basic, const CirclingInfo &circling,
                     double min_sink_speed) noexcept
{
  if (!circling.circling) {
    Reset();
    return {0, SpeedVector::Zero()};
  }

  if (!active) {
    active = true;
    use_airspeed = basic.airspeed_available && basic.airspeed_real;
    use_gyro = basic.rotation_rates.available && basic.rotation_rates.real;
    two_axis = false;

    if (logged_airspeed != int(use_airspeed)) {
      LogString(use_airspeed ? "CirclingWind: Using Airspeed"
                             : "CirclingWind: Airspeed not usable!");
      logged_airspeed = use_airspeed;
    }
    if (logged_gyro != int(use_gyro)) {
      LogString(use_gyro ? "CirclingWind: Using Gyro"
                         : "CirclingWind: Gyro not usable!");
      logged_gyro = use_gyro;
    }

    ClearSamples(basic.track.Radians());
  }

  if (!basic.track_available || !basic.ground_speed_available)
    return {0, SpeedVector::Zero()};

  /* stale inputs or a clock running backwards start over */
  const auto stale = [&](Validity v) {
    const double stamp = double(v.ToInteger()) / Validity::RESOLUTION;
    return basic.clock < stamp || basic.clock > stamp + 30;
  };
  if (stale(basic.track_available) || stale(basic.ground_speed_available) ||
      (last_track_available &&
       basic.track_available.IsOlderThan(last_track_available))) {
    ClearSamples(basic.track.Radians());
    return {0, SpeedVector::Zero()};
  }

  if (!basic.track_available.IsNewerThan(last_track_available) ||
      !basic.ground_speed_available.IsNewerThan(last_ground_speed_available))
    return {0, SpeedVector::Zero()};

  last_track_available = basic.track_available;
  last_ground_speed_available = basic.ground_speed_available;

  const double track = basic.track.Radians();
  const double track_change = last_time < 0 ? 0 : DeltaRadians(track, last_track);

  double turn = track_change;
  if (use_gyro) {
    const auto &r = basic.rotation_rates;
    const double m = two_axis
      ? std::copysign(std::hypot(r.roll_rate, r.yaw_rate), r.yaw_rate)
      : std::copysign(std::sqrt(r.roll_rate * r.roll_rate +
                                r.pitch_rate * r.pitch_rate +
                                r.yaw_rate * r.yaw_rate),
                      track_change);
    turn = m;
  }

  Sample &s = samples[head];
  s.time = float(basic.time);
  s.track = float(track);
  s.turn = float(turn);
  s.ground_speed = float(basic.ground_speed);
  s.airspeed = use_airspeed ? float(basic.true_airspeed) : 0.f;
  head = (head + 1) % MAX_SAMPLES;
  if (n_samples < MAX_SAMPLES)
    ++n_samples;

  last_time = basic.time;
  last_track = track;

  if (skip > 0) {
    --skip;
    return {0, SpeedVector::Zero()};
  }

  /* from the newest sample back until the track turned once around */
  double sum = 0, last_turn = 0;
  unsigned n = 0;
  bool full = false;
  for (unsigned age = 0; age + 1 < n_samples; ++age) {
    last_turn = DeltaRadians(At(age).track, At(age + 1).track);
    sum += last_turn;
    ++n;
    if (std::fabs(sum) >= TWO_PI) {
      full = true;
      break;
    }
  }
  accumulated_turn = sum;

  if (!full || n < 9)
    return {0, SpeedVector::Zero()};

  /* n samples have their turn within the circle */
  std::array<Sample, MAX_SAMPLES> circle;
  for (unsigned i = 0; i < n; ++i)
    circle[i] = At(n - 1 - i);

  double mean = 0;
  for (unsigned i = 0; i < n; ++i)
    mean += circle[i].turn;
  mean /= n;
  double spread = 0;
  for (unsigned i = 0; i < n; ++i)
    spread = std::max(spread, double(std::fabs(circle[i].turn - mean)));
  spread = mean != 0 ? spread / std::fabs(mean) : 10000;

  Result result{0, SpeedVector::Zero()};
  if (spread < 1 || (!use_airspeed && !use_gyro))
    result = Fit(circle.data(), n, accumulated_turn, last_turn, spread,
                 use_airspeed, use_gyro, min_sink_speed);

  skip = result.quality > 0 ? n / 4 : 0;
  return result;
}

CirclingWind::Result
CirclingWind::Fit(const Sample *s, unsigned n, double accumulated_turn,
                  double last_turn, double spread, bool use_airspeed,
                  bool use_gyro, double min_sink_speed) noexcept
{
  const Result none{0, SpeedVector::Zero()};
  if (n < 2)
    return none;

  const double span = double(s[n - 1].time) - double(s[0].time);
  const double g = span / (n - 1);
  if (g <= 0 || g > 4)
    return none;

  if (use_airspeed || use_gyro) {
    const double tolerance = std::max(0.5, g / 2);
    for (unsigned i = 1; i < n; ++i)
      if (std::fabs(double(s[i].time) - double(s[i - 1].time) - g) > tolerance)
        return none;
  }

  /* the oldest sample counts only with its turn inside the circle */
  double f = 1;
  if (std::fabs(last_turn) >= 0.1 * Angle::kDegreesToRadians)
    f = std::clamp((last_turn - (accumulated_turn -
                                 std::copysign(TWO_PI, accumulated_turn))) /
                   last_turn, 0., 1.);
  const double n_eff = n - 1 + f;
  auto weight = [&](unsigned i) { return i == 0 ? f : 1.; };

  double v_mean = 0;
  for (unsigned i = 0; i < n; ++i)
    v_mean += weight(i) * (double(s[i].ground_speed) - double(s[i].airspeed));
  v_mean /= n_eff;

  double a = 0;
  for (unsigned i = 0; i < n; ++i)
    a += weight(i) * std::fabs(double(s[i].ground_speed) -
                               double(s[i].airspeed) - v_mean);
  a /= n_eff;
  if (a >= 19.09859317)
    return none;

  const double speed = a * Angle::kPi / 2;
  const double scale = 1 / std::max(speed, 1.);

  auto error = [&](double c) {
    double e = 0;
    for (unsigned i = 0; i < n; ++i) {
      const double v = double(s[i].ground_speed) - double(s[i].airspeed);
      const double r = (v - v_mean) * scale + FastCosine(double(s[i].track) - c);
      e += weight(i) * r * r;
    }
    return e;
  };

  constexpr double deg = Angle::kDegreesToRadians;
  double best = 0, best_error = 1e300;
  for (int k = -3; k <= 4; ++k) {
    const double c = (180. + 60. * k - 30.) * deg;
    const double e = error(c);
    if (e < best_error) {
      best_error = e;
      best = c;
    }
  }

  for (double step = 30;; step /= 2) {
    const double centre = best;
    for (const double k : {-1.5, -0.5, 0.5, 1.5}) {
      const double c = centre + k * step * deg;
      const double e = error(c);
      if (e < best_error) {
        best_error = e;
        best = c;
      }
    }
    if (step / 2 <= 2)
      break;
  }

  if (best_error > 9999)
    return none;

  const double direction = Angle::Radians(best).AsBearing().Radians() -
    0.25 * (accumulated_turn / span);

  unsigned quality;
  if (!use_airspeed && !use_gyro) {
    quality = best_error > 20 ? 1 : best_error > 8 ? 2 : 3;
  } else {
    const double k = speed * (use_gyro ? 0.01 : 0.02);
    if (spread > k + 0.7)
      return none;
    quality = spread > 0.5 + k ? 1 : spread > 0.4 + k ? 2
      : spread > 0.3 + k ? 3 : spread > 0.2 + k ? 4 : 5;
    if (best_error > 10)
      quality = quality > 0 ? quality - 1 : 0;
    else if (best_error < 1)
      quality += 2;
    else if (best_error < 5)
      quality += 1;
    quality = std::min(quality, 5u);
  }

  if (min_sink_speed > 0 && !use_airspeed && !use_gyro &&
      (v_mean < min_sink_speed / 2 || v_mean > 2 * min_sink_speed) &&
      quality > 1)
    --quality;

  if (quality == 0)
    return none;
  return {quality, SpeedVector(Angle::Radians(direction).AsBearing(), speed)};
}
