#pragma once

/**
 * Second-order low-pass filter, designed from a cutoff wavelength in
 * samples with a Bessel or a critically damped response; the gain at
 * zero frequency is exactly 1.
 */
class LowPassFilter {
  /* zero until designed: a filter whose design was refused passes
     nothing, rather than what the memory held */
  double a0 = 0, a1 = 0, a2 = 0, b1 = 0, b2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

public:
  /** Must be designed before use. */
  LowPassFilter() noexcept = default;

  /**
   * Returns false, leaving the filter unchanged, when the cutoff is out
   * of the range the design supports.
   */
  bool Design(double cutoff_wavelength, bool bessel) noexcept;

  /** As if the input had always been @p x; returns it. */
  double Reset(double x) noexcept {
    x1 = x2 = y1 = y2 = x;
    return x;
  }

  double Update(double x) noexcept {
    const double y = a0 * x + a1 * x1 + a2 * x2 + b1 * y1 + b2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};
