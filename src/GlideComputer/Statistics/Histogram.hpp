#pragma once

#include <array>

/** Samples spread over 61 bins of a range, each sample 1 in all. */
class Histogram {
public:
  static constexpr unsigned NUM_SLOTS = 61;

private:
  double a = 0, range = 1;
  std::array<double, NUM_SLOTS> bins{};
  unsigned n = 0;
  double x_min = 0, x_max = 0;
  double y_max = 0;

public:
  /** Empty, over [@p a, @p b]. */
  void Reset(double a, double b) noexcept;

  /** Empty, over the same range. */
  void Clear() noexcept;

  void Add(double x) noexcept;

  /** The value below which @p q of the samples lie; the middle of the
      range when empty. */
  [[gnu::pure]] double Quantile(double q) const noexcept;

  double GetX(unsigned k) const noexcept {
    return a + k * range / (NUM_SLOTS - 1);
  }

  double GetBin(unsigned k) const noexcept {
    return bins[k];
  }

  unsigned GetCount() const noexcept {
    return n;
  }

  bool IsEmpty() const noexcept {
    return n == 0;
  }

  double GetMinX() const noexcept { return x_min; }
  double GetMaxX() const noexcept { return x_max; }
  double GetMaxY() const noexcept { return y_max; }
};
