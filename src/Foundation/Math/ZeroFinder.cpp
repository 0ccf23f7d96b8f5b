#include "Foundation/Math/ZeroFinder.hpp"

#include <cmath>

/* Both searches end on their own in a few dozen steps; the bound only
   keeps a function that returns NaN from spinning for ever. */
static constexpr unsigned kMaxIterations = 1000;

double
ZeroFinder::FindZero(double x)
{
  if (xmin < x && x < xmax) {
    /* the magnitude counts: a guess with a large negative value is not a
       root */
    if (std::fabs(Evaluate(x)) <= kEpsilon)
      return x;
  }

  return SearchZero();
}

double
ZeroFinder::FindMin(double x)
{
  const double t1 = kEpsilon * std::fabs(x) + tolerance / 3;
  if (xmin < x - t1 && x + t1 < xmax) {
    const double fx = Evaluate(x);
    if (fx <= Evaluate(x + t1) && fx <= Evaluate(x - t1)) {
      /* the subclass may keep state of the last evaluation: leave it at
         the returned argument */
      EvaluateAt(x);
      return x;
    }
  }

  return SearchMin();
}

/* Brent's root search: bisection combined with the secant step and
   inverse quadratic interpolation. */
double
ZeroFinder::SearchZero()
{
  double a = xmin, b = xmax;
  double fa = Evaluate(a);
  double fb = Evaluate(b);

  double c = a, fc = fa;
  double e = b - a, d = e;

  for (unsigned i = 0; i < kMaxIterations; ++i) {
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }

    const double t1 = kTwiceMachineEpsilon * std::fabs(b) + tolerance / 2;
    const double m = (c - b) / 2;
    if (std::fabs(m) <= t1 || std::fabs(fb) < kEpsilon)
      break;

    if (std::fabs(e) < t1 || std::fabs(fa) <= std::fabs(fb)) {
      /* bisection */
      e = m;
      d = e;
    } else {
      double s = fb / fa;
      double p, q;
      if (a == c) {
        /* secant */
        p = 2 * m * s;
        q = 1 - s;
      } else {
        /* inverse quadratic interpolation */
        q = fa / fc;
        const double r = fb / fc;
        p = s * (2 * m * q * (q - r) - (b - a) * (r - 1));
        q = (q - 1) * (r - 1) * (s - 1);
      }

      if (p > 0)
        q = -q;
      else
        p = -p;

      s = e;
      e = d;
      if (2 * p < 3 * m * q - std::fabs(t1 * q) && p < std::fabs(0.5 * s * q)) {
        d = p / q;
      } else {
        e = m;
        d = e;
      }
    }

    a = b;
    fa = fb;
    if (t1 < std::fabs(d))
      b += d;
    else if (m > 0)
      b += t1;
    else
      b -= t1;

    fb = Evaluate(b);
    if ((fb > 0 && fc > 0) || (fb <= 0 && fc <= 0)) {
      c = a;
      fc = fa;
      e = b - a;
      d = e;
    }
  }

  EvaluateAt(b);
  return b;
}

/* Brent's minimisation without derivatives: golden-section steps
   combined with parabolic interpolation. */
double
ZeroFinder::SearchMin()
{
  double a = xmin, b = xmax;
  double x = a + kGolden * (b - a);
  double v = x, w = x;
  double fx = Evaluate(x);
  double fv = fx, fw = fx;
  double d = 0, e = 0;

  for (unsigned i = 0; i < kMaxIterations; ++i) {
    const double m = (a + b) / 2;
    const double t1 = kEpsilon * std::fabs(x) + tolerance / 3;
    const double t2 = 2 * t1;

    if (std::fabs(x - m) <= t2 - (b - a) / 2)
      break;

    double p = 0, q = 0, r = 0;
    if (std::fabs(e) > t1) {
      /* fit a parabola through x, v and w */
      r = (x - w) * (fx - fv);
      q = (x - v) * (fx - fw);
      p = (x - v) * q - (x - w) * r;
      q = 2 * (q - r);
      if (q > 0)
        p = -p;
      else
        q = -q;
      r = e;
      e = d;
    }

    if (std::fabs(p) < std::fabs(0.5 * q * r) &&
        q * (a - x) < p && p < q * (b - x)) {
      /* parabolic step; not too close to the bracket's ends */
      d = p / q;
      const double u = x + d;
      if (u - a < t2 || b - u < t2)
        d = x < m ? t1 : -t1;
    } else {
      /* golden-section step into the larger part */
      e = x < m ? b - x : a - x;
      d = kGolden * e;
    }

    const double u = std::fabs(d) >= t1
      ? x + d
      : (d > 0 ? x + t1 : x - t1);
    const double fu = Evaluate(u);

    if (fu <= fx) {
      if (u < x)
        b = x;
      else
        a = x;
      v = w;
      fv = fw;
      w = x;
      fw = fx;
      x = u;
      fx = fu;
    } else {
      if (u < x)
        a = u;
      else
        b = u;

      if (fu <= fw || w == x) {
        v = w;
        fv = fw;
        w = u;
        fw = fu;
      } else if (fu <= fv || v == x || v == w) {
        v = u;
        fv = fu;
      }
    }
  }

  EvaluateAt(x);
  return x;
}
