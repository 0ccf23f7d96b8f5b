#include "ThermalBand.hpp"

#include <algorithm>
#include <cmath>

void
ThermalSlice::Merge(const ThermalSlice &o) noexcept
{
  const double n_sum = n + o.n;
  const double dt_sum = dt + o.dt;
  w_n = n_sum > 0 ? (w_n * n + o.w_n * o.n) / n_sum : 0;
  w_t = dt_sum > 0 ? (w_t * dt + o.w_t * o.dt) / dt_sum : 0;
  n = n_sum;
  dt = dt_sum;
}

void
ThermalSlice::UpdateAverage(const ThermalSlice &neighbour, double dh) noexcept
{
  const double delta = (neighbour.time - time) * n;
  if (delta == 0)
    w_t = w_n = neighbour.w_n;
  else
    w_t = w_n = dh * n / delta;
  dt = std::fabs(delta);
}

void
ThermalBand::Reset() noexcept
{
  h0 = 0;
  dh = INITIAL_DH;
  size = 0;
  start_time = -1;
  for (auto &s : slices)
    s.Clear();
}

void
ThermalBand::Resize(unsigned n) noexcept
{
  n = std::min(n, MAX_SLICES);
  for (unsigned i = size; i < n; ++i)
    slices[i].Clear();
  size = n;
}

void
ThermalBand::UpdateSlice(unsigned s) noexcept
{
  if (size < 2)
    return;
  if (s + 1 == size)
    slices[s].UpdateAverage(slices[s - 1], -dh);
  else
    slices[s].UpdateAverage(slices[s + 1], dh);
}

void
ThermalBand::Decimate(bool adding) noexcept
{
  dh *= 2;
  const unsigned n = (size + 1) / 2;
  for (unsigned i = 0; i < n; ++i) {
    ThermalSlice merged = slices[2 * i];
    if (2 * i + 1 < size)
      merged.Merge(slices[2 * i + 1]);
    slices[i] = merged;
  }
  for (unsigned i = n; i < size; ++i)
    slices[i].Clear();
  size = n;
  for (unsigned i = 0; i < size; ++i)
    slices[i].n /= 2;

  if (adding)
    for (unsigned i = 0; i < size; ++i)
      UpdateSlice(i);
}

void
ThermalBand::Add(double t, double h) noexcept
{
  if (size == 0 || h <= h0 || t <= start_time) {
    Reset();
    start_time = t;
    h0 = h;
    size = 1;
    slices[0].n = 1;
    slices[0].time = 0;
    return;
  }

  unsigned k = unsigned((h - h0) / dh);
  while (k + 2 > MAX_SLICES - 1) {
    Decimate(true);
    k = unsigned((h - h0) / dh);
  }
  Resize(k + 2);

  const double elapsed = t - start_time;
  unsigned i = 0;
  for (; i < k; ++i) {
    const bool next_crossed = i + 2 < size && slices[i + 2].n >= 1;
    if (!next_crossed || !(elapsed > slices[i + 1].time))
      break;
  }

  /* an altitude exactly on a slice border with nothing above the base
     slice would divide by zero: leave the crossing times as they are */
  const double divisor = h - h0 - i * dh;
  if (divisor > 0) {
    const double r = (elapsed - slices[i].time) * dh / divisor;
    for (unsigned j = i + 1; j <= k + 1; ++j) {
      slices[j].n = 1;
      slices[j].time = slices[j - 1].time + r;
      UpdateSlice(j - 1);
    }
  }

  slices[k + 1].n = (h - h0 - k * dh) / dh;
  UpdateSlice(k + 1);
}

void
ThermalBand::Merge(const ThermalBand &current) noexcept
{
  if (current.size < 2 || !(current.slices[current.size - 1].time > 30))
    return;

  if (size == 0) {
    *this = current;
    return;
  }

  if (current.h0 < h0) {
    unsigned extra = unsigned(std::ceil((h0 - current.h0) / dh));
    while (size + extra > MAX_SLICES) {
      Decimate(false);
      extra = unsigned(std::ceil((h0 - current.h0) / dh));
    }
    std::copy_backward(slices.begin(), slices.begin() + size,
                       slices.begin() + size + extra);
    for (unsigned i = 0; i < extra; ++i)
      slices[i].Clear();
    size += extra;
    h0 -= extra * dh;
  }

  auto needed = [&]{
    return unsigned(std::ceil((current.GetCeiling() - h0) / dh));
  };
  while (needed() > MAX_SLICES - 1)
    Decimate(false);
  if (needed() > size)
    Resize(needed());

  for (unsigned s = 0; s < current.size; ++s) {
    const ThermalSlice &src = current.slices[s];
    const double bottom = current.h0 + s * current.dh;
    const double top = bottom + current.dh;
    const unsigned first = unsigned(std::max(0., std::floor((bottom - h0) / dh)));
    for (unsigned j = first; j < size; ++j) {
      const double b = h0 + j * dh, e = b + dh;
      if (b >= top)
        break;
      const double overlap = std::min(e, top) - std::max(b, bottom);
      if (overlap <= 0)
        continue;
      ThermalSlice part = src;
      part.n = src.n * overlap / dh;
      part.dt = src.dt * overlap / current.dh;
      slices[j].Merge(part);
    }
  }

  double t = 0;
  for (unsigned j = 0; j < size; ++j) {
    slices[j].time = t;
    t += slices[j].dt;
  }
}
