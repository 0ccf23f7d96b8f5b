#include "Foundation/Math/ZeroFinder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

/** Records every evaluation, like a solver that stores its last solution. */
class Recorder final : public ZeroFinder {
  std::function<double(double)> function;

public:
  std::vector<double> calls;

  Recorder(double xmin, double xmax, double tolerance,
           std::function<double(double)> _function)
    : ZeroFinder(xmin, xmax, tolerance), function(std::move(_function)) {}

  double f(double x) override {
    calls.push_back(x);
    return function(x);
  }
};

} // namespace

TEST(ZeroFinder, FindZero)
{
  Recorder r(0, 10, 0.001, [](double x) { return x - 2; });
  const double x = r.FindZero(-1); // outside: no guess test
  EXPECT_NEAR(x, 2, 0.001);
  ASSERT_FALSE(r.calls.empty());
  EXPECT_EQ(r.calls[0], 0.);
  EXPECT_EQ(r.calls[1], 10.);
  EXPECT_EQ(r.calls.back(), x);

  Recorder cubic(-2, 3, 1e-6, [](double x) { return x * x * x - x - 1; });
  const double root = cubic.FindZero(3);
  EXPECT_NEAR(root, 1.324717957, 1e-6);
  EXPECT_EQ(cubic.calls.back(), root);
}

TEST(ZeroFinder, GuessAcceptedOnlyWhenNearRoot)
{
  // a guess where f is small is returned after one evaluation
  Recorder good(0, 10, 0.001, [](double x) { return x - 2; });
  EXPECT_EQ(good.FindZero(2 + 1e-9), 2 + 1e-9);
  EXPECT_EQ(good.calls.size(), 1u);

  // a large negative value is not a root
  Recorder neg(0, 20, 0.001, [](double x) { return x - 12; });
  const double x = neg.FindZero(2); // f(2) = -10
  EXPECT_NEAR(x, 12, 0.001);
  EXPECT_GT(neg.calls.size(), 1u);
  EXPECT_EQ(neg.calls.back(), x);
}

TEST(ZeroFinder, MinimumAtGuess)
{
  const double tolerance = 0.003;
  Recorder r(0, 10, tolerance, [](double x) { return (x - 4) * (x - 4); });
  EXPECT_EQ(r.FindMin(4), 4.);
  // f(x), f(x + t1), f(x - t1), then once more at the returned x so that
  // what the subclass stores belongs to the result
  ASSERT_EQ(r.calls.size(), 4u);
  const double t1 = 1.4901161193847656e-8 * 4 + tolerance / 3;
  EXPECT_EQ(r.calls[0], 4.);
  EXPECT_EQ(r.calls[1], 4 + t1);
  EXPECT_EQ(r.calls[2], 4 - t1);
  EXPECT_EQ(r.calls[3], 4.);
}

TEST(ZeroFinder, FindMinSearches)
{
  struct Case {
    const char *name;
    double xmin, xmax, guess, expected;
    std::function<double(double)> function;
  };
  const Case cases[] = {
    {"parabola, guess off", 0, 10, 9, 3, [](double x) { return (x - 3) * (x - 3) + 1; }},
    {"guess on the edge", 0, 10, 0, 3, [](double x) { return (x - 3) * (x - 3); }},
    {"guess outside", 0, 10, 20, 7, [](double x) { return std::fabs(x - 7); }},
    {"minimum at lower end", 1, 5, 3, 1, [](double x) { return x; }},
    {"minimum at upper end", 1, 5, 3, 5, [](double x) { return -x; }},
    // derivative (v - 40) / 400 + 1 / 1000 is 0 at 39.6
    {"polar-like", 20, 70, 30, 39.6, [](double v) { return 0.5 + (v - 40) * (v - 40) / 800 + v / 1000; }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const double tolerance = 0.001;
    Recorder r(c.xmin, c.xmax, tolerance, c.function);
    const double x = r.FindMin(c.guess);
    EXPECT_NEAR(x, c.expected, 0.01);
    EXPECT_GE(x, c.xmin);
    EXPECT_LE(x, c.xmax);
    ASSERT_FALSE(r.calls.empty());
    EXPECT_EQ(r.calls.back(), x);
  }
}

TEST(ZeroFinder, NaNFunctionEnds)
{
  Recorder r(0, 10, 0.001, [](double) { return NAN; });
  (void)r.FindMin(5);
  (void)r.FindZero(5);
  EXPECT_LT(r.calls.size(), 3000u);
}
