#include "WaveDetector.hpp"
#include "FlightData/FlyingState.hpp"
#include "FlightData/MoreData.hpp"

#include <algorithm>
#include <cmath>

void
WaveDetector::Reset() noexcept
{
  tracker.Reset();
  last_location_available.Clear();
  last_vertical_available.Clear();
  sink_timer = 0;
  fit.Reset();
  waves.clear();
}

static Validity
VerticalStamp(const MoreData &basic) noexcept
{
  for (const Validity v : {basic.netto_vario_available,
                           basic.total_energy_vario_available,
                           basic.noncomp_vario_available,
                           basic.pressure_altitude_available,
                           basic.baro_altitude_available,
                           basic.gps_altitude_available})
    if (v)
      return v;
  return Validity::Invalid();
}

WaveInfo
WaveDetector::GetWave(double time) const noexcept
{
  WaveInfo w;
  const double x0 = fit.GetMinX(), x1 = fit.GetMaxX();
  const double y_mean = fit.GetMeanY();
  w.location = projection.UnprojectDouble(FlatPoint{(x0 + x1) / 2, y_mean});
  w.a = projection.UnprojectDouble(FlatPoint{x0, fit.GetYAt(x0)});
  w.b = projection.UnprojectDouble(FlatPoint{x1, fit.GetYAt(x1)});
  w.normal = (w.a.Bearing(w.b) + Angle::QuarterCircle()).AsBearing();
  w.time = time;
  return w;
}

namespace {

/** The parameter along a segment and the squared distance of the
    closest point. */
struct Projection {
  double t, d2;
};

Projection
ProjectOnto(FlatPoint a, FlatPoint b, FlatPoint p) noexcept
{
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double l2 = dx * dx + dy * dy;
  const double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
  const double tc = std::clamp(t, 0., 1.);
  const double cx = a.x + tc * dx - p.x, cy = a.y + tc * dy - p.y;
  return {t, cx * cx + cy * cy};
}

double
FoldedDifference(Angle a, Angle b) noexcept
{
  /* lines have no direction: fold to ±90° */
  double d = (a - b).AsDelta().Degrees();
  if (d > 90)
    d -= 180;
  else if (d < -90)
    d += 180;
  return std::fabs(d);
}

} // namespace

void
WaveDetector::Merge(const WaveInfo &w) noexcept
{
  const double new_length = w.GetLength();

  for (WaveInfo &o : waves) {
    if (FoldedDifference(w.normal, o.normal) > 20)
      continue;

    const double old_length = o.GetLength();
    const double longer = std::max(new_length, old_length);
    if (w.a.Distance(o.a) > longer && w.a.Distance(o.b) > longer &&
        w.b.Distance(o.a) > longer)
      continue;

    const FlatProjection p(w.location);
    FlatPoint na = p.ProjectDouble(w.a), nb = p.ProjectDouble(w.b);
    FlatPoint oa = p.ProjectDouble(o.a), ob = p.ProjectDouble(o.b);
    if (na.x > nb.x)
      std::swap(na, nb);
    if (oa.x > ob.x)
      std::swap(oa, ob);

    const auto l2 = [](FlatPoint a, FlatPoint b) {
      return (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
    };
    const double ln = l2(na, nb), lo = l2(oa, ob);
    const double limit = 0.004 * (2 * std::min(ln, lo) + std::max(ln, lo));

    const Projection new_on_old[2] = {ProjectOnto(oa, ob, na), ProjectOnto(oa, ob, nb)};
    const Projection old_on_new[2] = {ProjectOnto(na, nb, oa), ProjectOnto(na, nb, ob)};

    unsigned close = 0;
    bool overlaps = false;
    for (const auto &q : new_on_old) {
      if (q.d2 <= limit)
        ++close;
      if (q.t > -0.1 && q.t < 1.1)
        overlaps = true;
    }
    for (const auto &q : old_on_new) {
      if (q.d2 <= limit)
        ++close;
      if (q.t > -0.1 && q.t < 1.1)
        overlaps = true;
    }
    if (close < 2 || !overlaps)
      continue;

    /* extend the stored segment to the new one's ends */
    if (new_on_old[0].t < 0)
      oa = na;
    if (new_on_old[1].t > 1)
      ob = nb;

    o.a = p.UnprojectDouble(oa);
    o.b = p.UnprojectDouble(ob);
    o.location = p.UnprojectDouble(FlatPoint{(oa.x + ob.x) / 2, (oa.y + ob.y) / 2});
    o.normal = (o.a.Bearing(o.b) + Angle::QuarterCircle()).AsBearing();
    o.time = w.time;
    return;
  }

  waves.push_back(w);
}

void
WaveDetector::Output(const MoreData &basic, WaveResult &output) const noexcept
{
  output.count = 0;
  if (fit.GetCount() >= 2) {
    const WaveInfo w = GetWave(basic.time_available ? basic.time : -1);
    if (w.location.IsValid())
      output.waves[output.count++] = w;
  }

  for (const WaveInfo &w : waves) {
    if (output.count >= WaveResult::MAX)
      break;
    output.waves[output.count++] = w;
  }
}

void
WaveDetector::Compute(const MoreData &basic, const FlyingState &flight,
                      WaveResult &output, bool _enabled) noexcept
{
  if (_enabled != enabled) {
    enabled = _enabled;
    if (!enabled) {
      output.Clear();
      return;
    }
    Reset();
  }

  if (!enabled)
    return;

  if (!flight.flying || flight.powered || flight.release_time < 0) {
    fit.Reset();
    last_location_available.Clear();
    last_vertical_available.Clear();
    return;
  }

  const Validity vertical = VerticalStamp(basic);
  if (!basic.location_available || !vertical ||
      !basic.location_available.IsNewerThan(last_location_available) ||
      !vertical.IsNewerThan(last_vertical_available))
    return;

  if (!basic.time_available)
    return;

  const double dt = tracker.Update(basic.time, 0.5, 20);
  if (dt < 0) {
    enabled = false;
    return;
  }
  if (dt == 0)
    return;

  const double v = basic.netto_vario;
  if (v > 0.5) {
    if (fit.IsEmpty())
      projection.SetCenter(basic.location);
    const FlatPoint p = projection.ProjectDouble(basic.location);
    fit.Update(p.x, p.y, v - 0.25);
    sink_timer = std::max(sink_timer - std::min(dt, 5.), 0.);
  } else if (v < 0) {
    sink_timer = std::min(sink_timer + std::min(dt, 5.), 20.);
  } else {
    sink_timer = std::max(sink_timer - std::min(dt, 5.), 0.);
  }

  if (sink_timer >= dt + 1) {
    if (fit.GetCount() >= MIN_SAMPLES) {
      const WaveInfo w = GetWave(basic.time);
      if (w.location.IsValid())
        Merge(w);
    }
    fit.Reset();
  }

  waves.remove_if([&](const WaveInfo &w) {
    return w.time >= 0 && basic.time - w.time > 28800;
  });

  Output(basic, output);

  last_location_available = basic.location_available;
  last_vertical_available = vertical;
}
