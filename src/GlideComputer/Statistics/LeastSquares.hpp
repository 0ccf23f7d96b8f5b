#pragma once

#include <vector>

/**
 * Running sums and extremes of weighted (x, y) samples, with up to
 * MAX_SLOTS samples kept; samples beyond still count in the sums.
 */
class XYDataStore {
public:
  static constexpr unsigned MAX_SLOTS = 1000;

  struct Slot {
    double x, y, weight;
  };

protected:
  double sum_xw = 0, sum_yw = 0, sum_weights = 0;
  double y_max = 0, y_min = 0, x_min = 0, x_max = 0;
  unsigned sum_n = 0;
  std::vector<Slot> slots;

public:
  void StoreReset() noexcept;

  /** @return whether the sample got a slot */
  bool StoreAdd(double x, double y, double weight) noexcept;

  void StoreRemove(unsigned i) noexcept;

  bool IsEmpty() const noexcept {
    return sum_n == 0;
  }

  unsigned GetCount() const noexcept {
    return sum_n;
  }

  const std::vector<Slot> &GetSlots() const noexcept {
    return slots;
  }

  double GetMinX() const noexcept { return x_min; }
  double GetMaxX() const noexcept { return x_max; }
  double GetMinY() const noexcept { return y_min; }
  double GetMaxY() const noexcept { return y_max; }

  /** The last slot's sample; the store must have a slot. */
  const Slot &GetLastSlot() const noexcept {
    return slots.back();
  }
};

/** A weighted least-squares line through the samples, with the running
    means and (unweighted) variances. */
class LeastSquares : public XYDataStore {
  double sum_xxw = 0, sum_xyw = 0;
  double m = 0, b = 0;
  double sum_error = 0, max_error = 0;
  double y_mean = 0;

  /* running, unweighted */
  double x_run = 0, y_run = 0;
  double xx_dev = 0, yy_dev = 0, xy_dev = 0;
  double var_x = 0, var_y = 0, cov_xy = 0;

public:
  void Reset() noexcept;

  void Update(double x, double y, double weight = 1) noexcept;

  /** Removes slot @p i with its part of every sum, deviations included. */
  void Remove(unsigned i) noexcept;

  /**
   * Adds a point of a convex hull: +1 keeps the upper hull (ceiling), -1
   * the lower (base).  A point not after the last is ignored; a point
   * that finds no slot counts in the sums only.
   */
  void AddHullPoint(double x, double y, int side) noexcept;

  double GetGradient() const noexcept { return m; }
  double GetYAt0() const noexcept { return b; }
  double GetYAt(double x) const noexcept { return m * x + b; }
  double GetMeanY() const noexcept { return y_mean; }
  double GetVarianceX() const noexcept { return var_x; }
  double GetVarianceY() const noexcept { return var_y; }
  double GetCovariance() const noexcept { return cov_xy; }
  double GetStandardDeviationY() const noexcept;
  double GetSumError() const noexcept { return sum_error; }
  double GetMaxError() const noexcept { return max_error; }

private:
  void Compute() noexcept;
};
