#include "LeastSquares.hpp"

#include <algorithm>
#include <cmath>

void
XYDataStore::StoreReset() noexcept
{
  sum_xw = sum_yw = sum_weights = 0;
  y_max = y_min = x_min = x_max = 0;
  sum_n = 0;
  slots.clear();
}

bool
XYDataStore::StoreAdd(double x, double y, double weight) noexcept
{
  if (sum_n == 0) {
    y_max = y_min = y;
    x_min = x_max = x;
  } else {
    y_max = std::max(y_max, y);
    y_min = std::min(y_min, y);
    x_min = std::min(x_min, x);
    x_max = std::max(x_max, x);
  }

  bool slotted = false;
  if (slots.size() < MAX_SLOTS) {
    slots.push_back({x, y, weight});
    slotted = true;
  }

  ++sum_n;
  sum_weights += weight;
  sum_xw += x * weight;
  sum_yw += y * weight;
  return slotted;
}

void
XYDataStore::StoreRemove(unsigned i) noexcept
{
  const Slot &s = slots[i];
  sum_weights -= s.weight;
  sum_xw -= s.x * s.weight;
  sum_yw -= s.y * s.weight;
  slots.erase(slots.begin() + i);
  --sum_n;
}

void
LeastSquares::Reset() noexcept
{
  StoreReset();
  sum_xxw = sum_xyw = 0;
  m = b = 0;
  sum_error = max_error = 0;
  y_mean = 0;
  x_run = y_run = 0;
  xx_dev = yy_dev = xy_dev = 0;
  var_x = var_y = cov_xy = 0;
}

double
LeastSquares::GetStandardDeviationY() const noexcept
{
  return std::sqrt(std::max(var_y, 0.));
}

void
LeastSquares::Compute() noexcept
{
  if (!(sum_weights != 0)) {
    m = b = y_mean = 0;
    return;
  }

  const double d = sum_xxw * sum_weights - sum_xw * sum_xw;
  m = d != 0 ? (sum_xyw * sum_weights - sum_xw * sum_yw) / d : 0;
  b = (sum_yw - sum_xw * m) / sum_weights;
  y_mean = sum_yw / sum_weights;

  if (sum_n > 1) {
    var_x = xx_dev / (sum_n - 1);
    var_y = yy_dev / (sum_n - 1);
    cov_xy = xy_dev / (sum_n - 1);
  } else
    var_x = var_y = cov_xy = 0;
}

void
LeastSquares::Update(double x, double y, double weight) noexcept
{
  StoreAdd(x, y, weight);
  sum_xxw += weight * x * x;
  sum_xyw += weight * x * y;

  const unsigned n = sum_n;
  if (n == 1) {
    x_run = x;
    y_run = y;
  } else {
    const double x_new = x_run + (x - x_run) / n;
    const double y_new = y_run + (y - y_run) / n;
    xx_dev += (x - x_new) * (x - x_run);
    yy_dev += (y - y_new) * (y - y_run);
    xy_dev += (y - y_new) * (x - x_run);
    x_run = x_new;
    y_run = y_new;
  }

  Compute();

  const double r = y - m * x - b;
  sum_error += weight * r * r;
  max_error = std::max(max_error, std::fabs(r));
}

void
LeastSquares::Remove(unsigned i) noexcept
{
  const Slot s = slots[i];
  sum_xxw -= s.weight * s.x * s.x;
  sum_xyw -= s.weight * s.x * s.y;
  StoreRemove(i);

  /* undo the sample's step of the running means and deviations, so the
     spread describes the samples that are left */
  const unsigned n = sum_n;
  if (n == 0) {
    x_run = y_run = 0;
    xx_dev = yy_dev = xy_dev = 0;
  } else {
    const double x_old = (x_run * (n + 1) - s.x) / n;
    const double y_old = (y_run * (n + 1) - s.y) / n;
    xx_dev -= (s.x - x_run) * (s.x - x_old);
    yy_dev -= (s.y - y_run) * (s.y - y_old);
    xy_dev -= (s.y - y_run) * (s.x - x_old);
    x_run = x_old;
    y_run = y_old;
    if (n == 1)
      xx_dev = yy_dev = xy_dev = 0;
  }

  Compute();
}

void
LeastSquares::AddHullPoint(double x, double y, int side) noexcept
{
  if (!IsEmpty() && x <= x_max)
    return;

  const bool slotted = slots.size() < MAX_SLOTS;
  if (!slotted) {
    /* no slot: the sums count it, the hull does not */
    Update(x, y, 1);
    return;
  }

  Update(x, y, 1);

  while (slots.size() > 2) {
    const std::size_t k = slots.size();
    const Slot &p0 = slots[k - 3], &p1 = slots[k - 2], &p2 = slots[k - 1];
    const double chord = p0.y + (p2.y - p0.y) * (p1.x - p0.x) / (p2.x - p0.x);
    if ((p1.y - chord) * side > 0)
      break;
    Remove(unsigned(k - 2));
  }
}
