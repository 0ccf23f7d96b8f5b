#include "TaskGlide/GlidePolar.hpp"
#include "TaskGlide/AircraftState.hpp"
#include "TaskGlide/GlideResult.hpp"
#include "TaskGlide/GlideState.hpp"
#include "Foundation/Math/ZeroFinder.hpp"

#include <algorithm>
#include <cmath>

namespace {

constexpr PolarCoefficients DEFAULT_IDEAL_POLAR{0.00157, -0.0734, 1.48};

/** Minimises the cost (sink + mc) per metre over the relative speed x to the air mass. */
class GlidePolarSpeedToFly final : public ZeroFinder {
  const GlidePolar &polar;
  const double net_sink;
  const double head_wind;

public:
  GlidePolarSpeedToFly(const GlidePolar &_polar, double _net_sink, double _head_wind,
                       double v_min, double v_max) noexcept
    : ZeroFinder(std::max(v_min - _head_wind, 1.), v_max - _head_wind, 0.0001),
      polar(_polar), net_sink(_net_sink), head_wind(_head_wind) {}

  bool HasBracket() const noexcept { return xmin <= xmax; }

  double f(double x) noexcept override {
    return (polar.SinkRateAtSpeed(x + head_wind) + net_sink + polar.GetMC()) / x;
  }

  double Solve(double v_start) noexcept { return FindMin(v_start) + head_wind; }
};

} // namespace

GlidePolar::GlidePolar(double _mc, double _bugs, double _ballast) noexcept
  : mc(_mc), inv_mc(0), bugs(_bugs), ballast(_ballast),
    cruise_efficiency(1),
    ld_opt(0), v_opt(0), s_opt(0),
    v_max(75), limit_to_vmax(true), s_max(0),
    v_min(0), s_min(0),
    ideal_polar(DEFAULT_IDEAL_POLAR),
    polar(DEFAULT_IDEAL_POLAR),
    ballast_capacity(90), ballast_ratio(0.3),
    reference_mass(300), dry_mass(300), crew_mass(90),
    wing_area(0),
    true_airspeed_ratio(1)
{
  Update();
  SetMC(_mc);
}

GlidePolar
GlidePolar::Invalid() noexcept
{
  GlidePolar p(0, 1, 0);
  p.ideal_polar = {0, 0, 0};
  p.polar = {0, 0, 0};
  p.Update();
  return p;
}

void
GlidePolar::Update() noexcept
{
  const double total_mass = GetTotalMass();
  // a bugs factor of 0 or less would divide by zero: as unusable as a bad polar
  if (ideal_polar.a <= 0 || ideal_polar.b >= 0 || ideal_polar.c <= 0 ||
      reference_mass <= 0 || total_mass <= 0 || !(bugs > 0)) {
    v_max = 0;
    v_min = 0;
    return;
  }

  const double loading_factor = std::sqrt(total_mass / reference_mass);
  const double inv_bugs = 1 / bugs;
  polar.a = ideal_polar.a * inv_bugs / loading_factor;
  polar.b = ideal_polar.b * inv_bugs;
  polar.c = ideal_polar.c * inv_bugs * loading_factor;

  UpdateSMax();
  UpdateSMin();
  UpdateSOpt();
}

void
GlidePolar::UpdateSMax() noexcept
{
  s_max = SinkRateAtSpeed(v_max);
}

void
GlidePolar::UpdateSMin() noexcept
{
  const double r = true_airspeed_ratio;
  const double u = r * (-polar.b / (2 * polar.a));
  v_min = std::min(u, v_max);
  s_min = u < v_max ? SinkRateAtSpeed(u) : s_max;
}

void
GlidePolar::UpdateSOpt() noexcept
{
  const double r = true_airspeed_ratio;
  const double t = std::sqrt((r * polar.c + mc) * r / polar.a);
  v_opt = std::max(v_min, t);
  if (limit_to_vmax && v_max < v_opt) {
    v_opt = v_max;
    s_opt = s_max;
  } else {
    s_opt = SinkRateAtSpeed(v_opt);
  }
  ld_opt = v_opt / s_opt;
}

void
GlidePolar::SetMC(double _mc) noexcept
{
  mc = _mc;
  inv_mc = mc > 0 ? 1 / mc : 0;
  if (IsValid())
    UpdateSOpt();
}

void
GlidePolar::SetBugs(double _bugs) noexcept
{
  bugs = _bugs;
  Update();
}

void
GlidePolar::SetBallastLitres(double litres) noexcept
{
  ballast = litres;
  Update();
}

double
GlidePolar::GetBallastFraction() const noexcept
{
  if (ballast_capacity <= 0)
    return 0;
  return std::min(1., ballast / ballast_capacity);
}

void
GlidePolar::SetBallastFraction(double fraction) noexcept
{
  ballast = fraction * ballast_capacity;
  Update();
}

void
GlidePolar::SetBallastFromLoadingRatio(double ratio) noexcept
{
  // the total mass becomes max(ratio × reference_mass, dry + crew)
  ballast = std::max(0., ratio * reference_mass - (dry_mass + crew_mass));
  Update();
}

void
GlidePolar::SetLimitToVmax(bool limit) noexcept
{
  if (limit == limit_to_vmax)
    return;

  limit_to_vmax = limit;
  if (IsValid())
    UpdateSOpt();
}

void
GlidePolar::SetTrueAirspeedRatio(double ratio) noexcept
{
  if (!(ratio > 0) || !std::isfinite(ratio))
    ratio = 1;
  if (ratio == true_airspeed_ratio)
    return;

  true_airspeed_ratio = ratio;
  Update();
}

void
GlidePolar::SetVMax(double v) noexcept
{
  v_max = v;
  // through Update, so that an unusable polar stays invalid instead of gaining a speed range
  Update();
}

double
GlidePolar::GetWingLoading() const noexcept
{
  return wing_area > 0 ? GetTotalMass() / wing_area : 0;
}

double
GlidePolar::GetWingLoadingRatio() const noexcept
{
  return reference_mass > 0 ? GetTotalMass() / reference_mass : 1;
}

double
GlidePolar::SinkRateAtSpeed(double v) const noexcept
{
  const double r = true_airspeed_ratio;
  const double vi = v / r;
  return r * ((polar.a * vi + polar.b) * vi + polar.c);
}

double
GlidePolar::SinkRateUnderLoad(double v, double n) const noexcept
{
  const double w0 = SinkRateAtSpeed(v);
  const double ratio = v_opt / std::max(v, v_opt / 2);
  const double w = w0 + (n * n - 1) * ratio * ratio * v / (2 * ld_opt);
  return std::max(w, 0.);
}

double
GlidePolar::GetAverageSpeed() const noexcept
{
  if (mc <= 0)
    return 0;
  return v_opt / (s_opt / mc + 1);
}

double
GlidePolar::SpeedToFly(double net_sink, double head_wind) const noexcept
{
  GlidePolarSpeedToFly stf(*this, net_sink, head_wind, v_min, v_max);
  if (!stf.HasBracket())
    // no speed within the polar beats this head wind: fly as fast as allowed
    return v_max;
  return stf.Solve(v_max);
}

double
GlidePolar::SpeedToFlyForState(const AircraftState &state, const GlideResult &solution,
                               bool block_stf) const noexcept
{
  double n = 1;
  double net_sink = 0;
  if (!block_stf) {
    net_sink = -state.netto_vario;
    n = std::sqrt(std::fabs(state.g_load));
    if (state.netto_vario > s_min + mc)
      // strong lift: fly at minimum sink
      return std::max(v_min * n, v_min);
  }

  const double head_wind = mc <= 0 && solution.IsDefined() ? solution.head_wind : 0;
  const double v = SpeedToFly(net_sink, head_wind);
  return std::max(v * n, v_min);
}

double
GlidePolar::GetLDOverGround(Angle bearing, const SpeedVector &wind) const noexcept
{
  if (wind.IsZero())
    return ld_opt;

  const double k = wind.norm / s_opt;
  const double c = (wind.bearing.Reciprocal() - bearing).cos();
  const double discriminant = 4 * k * k * c * c - 4 * (k * k - ld_opt * ld_opt);
  if (discriminant < 0)
    return 0;

  const double root = (std::sqrt(discriminant) + 2 * k * c) / 2;
  return root > 0 ? root : 0;
}

bool
GlidePolar::IsReachable(const GlideState &state) const noexcept
{
  GlidePolar copy = *this;
  copy.SetMC(0);

  const double v = copy.v_opt;
  const double g = state.CalcAverageSpeed(v * cruise_efficiency);
  if (g <= 0)
    return false;

  return state.altitude_difference - state.vector.distance / g * copy.SinkRateAtSpeed(v) > 0;
}
