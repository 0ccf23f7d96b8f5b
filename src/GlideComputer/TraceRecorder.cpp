#include "TraceRecorder.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/OS/DisplayCapabilities.hpp"

#include <algorithm>
#include <cmath>

TraceRecorder::TraceRecorder(bool slow_cpu) noexcept
  :full(120, Trace::NO_MAX_TIME, slow_cpu ? FULL_SIZE_SLOW_CPU : FULL_SIZE),
   contest(0, Trace::NO_MAX_TIME, 256),
   sprint(0, 7200, 128)
{
}

TraceRecorder::TraceRecorder() noexcept
  :TraceRecorder(IsSlowCPU())
{
}

void
TraceRecorder::Reset() noexcept
{
  {
    const std::lock_guard<std::mutex> lock{mutex};
    full.Clear();
    head = tail = 0;
    archive.clear();
  }

  contest.Clear();
  sprint.Clear();
}

/** Whether @p v differs enough from the newest sample @p v0 to keep it. */
static bool
IsSignificant(double v, double v0) noexcept
{
  constexpr double band = 0.05;
  if (std::fabs(v - v0) >= band)
    return true;
  if ((v < 0) != (v0 < 0))
    return true;
  return (std::fabs(v) <= band) != (std::fabs(v0) <= band);
}

void
TraceRecorder::AddVarioSample(unsigned time, double vario) noexcept
{
  const std::lock_guard<std::mutex> lock{mutex};

  if (!RingEmpty()) {
    const TrailVarioSample &newest = RingNewest();
    if (time < newest.time) {
      /* the clock went back */
      head = tail = 0;
      archive.clear();
    } else if (!IsSignificant(vario, newest.vario))
      return;
  }

  ring[tail] = {time, float(vario)};
  tail = (tail + 1) % RING_SIZE;
  if (tail == head)
    head = (head + 1) % RING_SIZE;
}

void
TraceRecorder::Update(const ContestSettings &settings, const MoreData &basic,
                      const DerivedInfo &calculated)
{
  if (!basic.time_available || !basic.location_available ||
      !basic.HasAltitude() || !calculated.flight.flying)
    return;

  TracePoint p{};
  p.location = basic.location;
  p.flat_location = {0, 0};
  p.time = std::uint32_t(std::max(basic.time, 0.));
  p.altitude = std::int16_t(std::clamp(std::round(basic.nav_altitude),
                                       -32768., 32767.));
  p.vario = std::int16_t(std::clamp(basic.netto_vario * 256, -32768., 32767.));
  p.engine_noise_level = basic.engine_noise_level_available
    ? std::int16_t(std::min(basic.engine_noise_level, 32767u))
    : 0;
  p.drift_factor = CalculateDriftFactor(basic.nav_altitude);

  {
    const std::lock_guard<std::mutex> lock{mutex};
    const bool had_points = !full.empty();
    const unsigned noted = had_points ? full.back().time : 0;
    full.Append(p);

    if (had_points) {
      for (unsigned i = head; i != tail; i = (i + 1) % RING_SIZE)
        if (ring[i].time >= noted && ring[i].time < p.time)
          archive.push_back(ring[i]);

      const std::size_t capacity = full.GetMaxSize();
      if (archive.size() > capacity)
        archive.erase(archive.begin(),
                      archive.begin() + std::ptrdiff_t(archive.size() - capacity));
    }
  }

  if (settings.enable || settings.predict) {
    sprint.Append(p);
    contest.Append(p);
  }
}

void
TraceRecorder::CopySamplesSince(unsigned time,
                                std::vector<TrailVarioSample> &dest) const
{
  dest.reserve(dest.size() + archive.size() + RING_SIZE);

  const std::size_t first = dest.size();
  for (const auto &s : archive)
    if (s.time >= time)
      dest.push_back(s);

  const unsigned from = archive.empty()
    ? time
    : std::max(time, archive.back().time);

  for (unsigned i = head; i != tail; i = (i + 1) % RING_SIZE) {
    const TrailVarioSample &s = ring[i];
    if (s.time < from)
      continue;

    /* the archive may already hold this sample */
    bool duplicate = false;
    for (std::size_t k = dest.size(); k > first && dest[k - 1].time == s.time; --k) {
      if (dest[k - 1].vario == s.vario) {
        duplicate = true;
        break;
      }
    }
    if (!duplicate)
      dest.push_back(s);
  }
}

std::vector<TrailVarioSample>
TraceRecorder::GetRingSamples() const
{
  std::vector<TrailVarioSample> v;
  for (unsigned i = head; i != tail; i = (i + 1) % RING_SIZE)
    v.push_back(ring[i]);
  return v;
}

static unsigned
DecimationStep(unsigned n, unsigned m, unsigned k) noexcept
{
  unsigned s = k == 0 ? 1 : k;
  if (1 < m && m < n)
    s = std::max(s, (n + m - 3) / (m - 1));
  return s;
}

static void
Decimate(std::vector<TracePoint> &points, unsigned step) noexcept
{
  const std::size_t n = points.size();
  if (step < 2 || n < 3)
    return;

  std::vector<TracePoint> kept;
  kept.reserve(n / step + 2);
  for (std::size_t i = 0; i < n - 1; i += step)
    kept.push_back(points[i]);
  if (points.back().time != kept.back().time)
    kept.push_back(points.back());
  points = std::move(kept);
}

void
LimitTraceCount(std::vector<TracePoint> &points, unsigned m,
                unsigned k) noexcept
{
  const unsigned n = unsigned(points.size());
  if (m < 2 || n <= m)
    return;

  const unsigned c = std::min({3 * m / 4, 512u, n - 2});
  if (c < 2 || c + 1 >= m) {
    Decimate(points, DecimationStep(n, m, k));
    return;
  }

  std::vector<TracePoint> newest(points.end() - c, points.end());
  points.resize(n - c);
  Decimate(points, DecimationStep(n - c, m - c, k));

  auto first = newest.begin();
  if (!points.empty() && first->time == points.back().time)
    ++first;
  points.insert(points.end(), first, newest.end());
}
