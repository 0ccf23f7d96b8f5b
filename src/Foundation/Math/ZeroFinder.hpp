#pragma once

#include <limits>

/**
 * Base of the one-dimensional searches: a subclass supplies f(); the base
 * finds a root or a local minimum within [xmin, xmax] with Brent's
 * methods.  Subclasses may keep state from the last evaluation: both
 * searches make sure that the last call of f() was at the argument they
 * return.
 */
class ZeroFinder {
protected:
  const double xmin;
  const double xmax;
  const double tolerance;

  /** Square root of the double machine epsilon (2^-26). */
  static constexpr double kEpsilon = 1.4901161193847656e-8;
  /** Twice the double machine epsilon (2^-51). */
  static constexpr double kTwiceMachineEpsilon = 4.440892098500626e-16;
  /** The golden-section ratio (3 - √5) / 2. */
  static constexpr double kGolden = 0.3819660112501051;

public:
  constexpr ZeroFinder(double _xmin, double _xmax, double _tolerance) noexcept
    : xmin(_xmin), xmax(_xmax), tolerance(_tolerance) {}

  /** The function of the search. */
  virtual double f(double x) = 0;

  /**
   * A root of f in [xmin, xmax]; f(xmin) and f(xmax) should differ in
   * sign.  A guess strictly inside the interval where |f| is already
   * below 2^-26 is returned without a search.
   */
  double FindZero(double guess);

  /**
   * The argument of a local minimum of f in [xmin, xmax].  A guess that
   * is already a minimum at the search's resolution is returned at once.
   */
  double FindMin(double guess);

protected:
  /* owned by the subclass, which is never deleted through this base */
  ~ZeroFinder() = default;

private:
  double SearchZero();
  double SearchMin();

  /** Calls f() and notes where the last evaluation was. */
  double Evaluate(double x) {
    last_evaluated = x;
    return f(x);
  }

  /** Makes sure the last evaluation of f() was at @p x. */
  void EvaluateAt(double x) {
    if (last_evaluated != x)
      Evaluate(x);
  }

  double last_evaluated = std::numeric_limits<double>::quiet_NaN();
};
