#include "TaskGlide/TaskSpeedEstimator.hpp"
#include "TaskGlide/AircraftState.hpp"
#include "TaskGlide/GlidePolar.hpp"

#include <cmath>

namespace {

/** The low-pass design whose normalised frequency is 0.7344 / period. */
constexpr bool LOW_PASS_VARIANT = true;

constexpr double DISTANCE_PERIOD = 400. / 3.;
constexpr double VARIO_PERIOD = 120;
constexpr double INST_FAST_PERIOD = 15;
constexpr double INST_SLOW_PERIOD = 180;

/** Flown time after which the estimators start, s. */
constexpr double WARM_UP = 15;
/** Longest gap between samples of a distance estimator, s. */
constexpr double MAX_SAMPLE_GAP = 60;

/** Least spacing of window samples, s. */
constexpr double WINDOW_STEP = 59;
/** Longest forward step of the window clock, s. */
constexpr double WINDOW_MAX_GAP = 14400;
/** Longest backward step of the window clock that is ignored, s. */
constexpr double WINDOW_MAX_BACK = 180;

} // namespace

DistanceSpeedEstimator::DistanceSpeedEstimator(bool _negate) noexcept
  : last_time(-1), history{}, count(0), negate(_negate)
{
  diff_filter.Reset(0, 0);
  low_pass.Design(DISTANCE_PERIOD, LOW_PASS_VARIANT);
  low_pass.Reset(0);
}

void
DistanceSpeedEstimator::Reset(TaskDistanceStats &data) noexcept
{
  // a shrinking figure falls at its average speed
  const double slope = negate ? -data.speed : data.speed;
  diff_filter.Reset(data.distance, slope);
  low_pass.Reset(slope);
  data.speed_incremental = 0;
  count = 0;
  last_time = -1;
}

void
DistanceSpeedEstimator::Update(TaskDistanceStats &data, double time) noexcept
{
  if (data.distance < 0 || time < 0) {
    Reset(data);
    return;
  }

  if (last_time < 0) {
    last_time = time;
    return;
  }

  if (time < last_time || time > last_time + MAX_SAMPLE_GAP) {
    Reset(data);
    return;
  }

  // one filter step per elapsed second
  const unsigned n = unsigned(time + 0.5 - last_time);
  if (n == 0)
    return;

  history[count++] = data.distance;
  if (count < history.size())
    return;

  const double mean = (history[0] + history[1] + history[2]) / 3;
  double v = 0;
  for (unsigned i = 0; i < n; ++i)
    v = low_pass.Update(diff_filter.Update(mean));

  last_time += n;
  count = 0;
  data.speed_incremental = negate ? -v : v;
}

TaskVarioEstimator::TaskVarioEstimator() noexcept
{
  diff_filter.Reset(0, 0);
  low_pass.Design(VARIO_PERIOD, LOW_PASS_VARIANT);
  low_pass.Reset(0);
}

void
TaskVarioEstimator::Reset(double &vario, const GlideResult &solution) noexcept
{
  diff_filter.Reset(solution.altitude_difference, 0);
  low_pass.Reset(0);
  vario = 0;
}

void
TaskVarioEstimator::Update(double &vario, const GlideResult &solution) noexcept
{
  vario = low_pass.Update(diff_filter.Update(solution.altitude_difference));
}

TaskSpeedEstimator::TaskSpeedEstimator() noexcept
  : remaining_effective(true), remaining(true), planned(true), travelled(false),
    initialised(false)
{
}

void
TaskSpeedEstimator::ResetEstimators(TaskSegmentStats &data) noexcept
{
  remaining_effective.Reset(data.remaining_effective);
  remaining.Reset(data.remaining);
  planned.Reset(data.planned);
  travelled.Reset(data.travelled);
  vario.Reset(data.vario, data.solution_remaining);
}

void
TaskSpeedEstimator::Reset(TaskSegmentStats &data) noexcept
{
  initialised = false;
  ResetEstimators(data);
}

void
TaskSpeedEstimator::Update(TaskSegmentStats &data, double time) noexcept
{
  if (!initialised) {
    if (data.time_elapsed > WARM_UP)
      initialised = true;
    ResetEstimators(data);
    return;
  }

  remaining.Update(data.remaining, time);
  planned.Update(data.planned, time);
  travelled.Update(data.travelled, time);

  if (data.solution_remaining.IsOk()) {
    remaining_effective.Update(data.remaining_effective, time);
    vario.Update(data.vario, data.solution_remaining);
  } else {
    remaining_effective.Reset(data.remaining_effective);
    vario.Reset(data.vario, data.solution_remaining);
  }
}

TaskWindowSpeed::TaskWindowSpeed() noexcept
  : samples{}, head(0), size(0), clock(-1)
{
}

void
TaskWindowSpeed::Reset(TaskWindowStats &window) noexcept
{
  head = 0;
  size = 0;
  clock = -1;
  window.Reset();
}

void
TaskWindowSpeed::AddSample(TaskWindowStats &window, double time, double distance) noexcept
{
  if (size == samples.size()) {
    // drop the oldest
    samples[head] = {time, distance};
    head = (head + 1) % samples.size();
  } else {
    samples[(head + size) % samples.size()] = {time, distance};
    ++size;
  }

  const Sample &oldest = samples[head];
  const Sample &newest = samples[(head + size - 1) % samples.size()];
  window.duration = newest.time - oldest.time;
  if (window.duration > 0) {
    window.distance = newest.distance - oldest.distance;
    window.speed = window.distance / window.duration;
  }
}

void
TaskWindowSpeed::Update(TaskStats &stats, double time) noexcept
{
  if (time < 0)
    return;

  if (!stats.task_valid || !stats.start.HasStarted()) {
    Reset(stats.window);
    return;
  }

  const double distance = stats.total.travelled.distance;
  if (stats.task_finished || distance < 0)
    return;

  if (clock < 0) {
    clock = time;
    return;
  }

  const double delta = time - clock;
  if (delta >= WINDOW_STEP && delta <= WINDOW_MAX_GAP) {
    clock = time;
    AddSample(stats.window, time, distance);
  } else if (delta < 0 && delta >= -WINDOW_MAX_BACK) {
    // small clock jitter backwards
    clock = time;
  } else if (delta > WINDOW_MAX_GAP || delta < -WINDOW_MAX_BACK) {
    Reset(stats.window);
  }
}

TaskInstantSpeed::TaskInstantSpeed() noexcept
{
  fast.Design(INST_FAST_PERIOD, LOW_PASS_VARIANT);
  slow.Design(INST_SLOW_PERIOD, LOW_PASS_VARIANT);
  fast.Reset(0);
  slow.Reset(0);
}

void
TaskInstantSpeed::Reset(TaskStats &stats) noexcept
{
  slow.Design(INST_SLOW_PERIOD, LOW_PASS_VARIANT);
  fast.Design(INST_FAST_PERIOD, LOW_PASS_VARIANT);
  slow.Reset(0);
  fast.Reset(0);
  stats.inst_speed_slow = -1;
  stats.inst_speed_fast = -1;
}

void
TaskInstantSpeed::Update(TaskStats &stats, const AircraftState &state,
                         const GlidePolar &polar) noexcept
{
  const GlideResult &task_solution = stats.total.solution_remaining;
  const GlideResult &leg_solution = stats.current_leg.solution_remaining;
  if (!task_solution.IsOk() || !leg_solution.IsOk()) {
    stats.inst_speed_slow = -1;
    stats.inst_speed_fast = -1;
    return;
  }

  // speed made good along the leg
  const double v = state.ground_speed * (leg_solution.vector.bearing - state.track).cos();

  double x;
  const double mc = polar.GetMC();
  if (mc <= 0) {
    x = v;
  } else {
    const double w = state.vario;
    const double h = task_solution.head_wind;
    const double r = w / mc;
    double b, e;
    if (r > 0) {
      // climbing: the climb is worth a glide at v_opt
      b = w / (w + polar.GetSBestLD());
      e = 0;
    } else {
      b = 0;
      e = r / (r - 1);
    }
    x = (polar.GetVBestLD() - h) * b - h * e + (1 - e - b) * v;
  }

  stats.inst_speed_fast = fast.Update(x);
  stats.inst_speed_slow = slow.Update(x);
}

void
TaskStatsComputer::Reset(TaskStats &stats) noexcept
{
  stats.Reset();
  total.Reset(stats.total);
  leg.Reset(stats.current_leg);
  window.Reset(stats.window);
  inst_speed.Reset(stats);
}

void
TaskStatsComputer::ComputeSpeeds(TaskStats &stats, double time) noexcept
{
  stats.total.CalcSpeeds();
  stats.current_leg.CalcSpeeds();
  total.Update(stats.total, time);
  leg.Update(stats.current_leg, time);
  window.Update(stats, time);
}
