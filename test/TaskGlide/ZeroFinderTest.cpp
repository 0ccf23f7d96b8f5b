#include "Foundation/Math/ZeroFinder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

/** Records every evaluation, as the solvers' functions keep their last solution. */
class Traced final : public ZeroFinder {
  std::function<double(double)> function;

public:
  std::vector<double> calls;

  Traced(double xmin, double xmax, double tolerance, std::function<double(double)> _function)
    : ZeroFinder(xmin, xmax, tolerance), function(std::move(_function)) {}

  double f(double x) override {
    calls.push_back(x);
    return function(x);
  }
};

constexpr double EPSILON = 1.4901161193847656e-8;

} // namespace

TEST(FindZero, SecantLandsOnTheRoot)
{
  Traced t(0, 1, 0.001, [](double x) { return x - 0.3; });
  const double x = t.FindZero(0);
  EXPECT_NEAR(x, 0.3, 1e-12);
  ASSERT_EQ(t.calls.size(), 3u);
  EXPECT_EQ(t.calls[0], 0);
  EXPECT_EQ(t.calls[1], 1);
  EXPECT_EQ(t.calls.back(), x);
}

TEST(FindZero, GuessTest)
{
  // a guess inside the bracket that is already a root costs one evaluation
  Traced inside(0, 1, 0.001, [](double x) { return x - 0.5 + EPSILON / 2; });
  EXPECT_EQ(inside.FindZero(0.5), 0.5);
  EXPECT_EQ(inside.calls.size(), 1u);

  // just above the threshold: the full search from the bracket ends
  Traced above(0, 1, 0.001, [](double x) { return x - 0.5 + 2 * EPSILON; });
  const double x = above.FindZero(0.5);
  ASSERT_GE(above.calls.size(), 3u);
  EXPECT_EQ(above.calls[0], 0.5);
  EXPECT_EQ(above.calls[1], 0);
  EXPECT_EQ(above.calls[2], 1);
  EXPECT_NEAR(x, 0.5, 0.001);
  EXPECT_EQ(above.calls.back(), x);

  // the magnitude counts: a large negative value is no root
  Traced negative(0, 1, 0.001, [](double x) { return x - 0.9; });
  EXPECT_NEAR(negative.FindZero(0.2), 0.9, 0.001);
  EXPECT_GT(negative.calls.size(), 1u);

  // at or outside the bracket the guess is not even evaluated
  for (double guess : {0., 1., -3., 7.}) {
    Traced edge(0, 1, 0.001, [](double x) { return x; });
    edge.FindZero(guess);
    ASSERT_GE(edge.calls.size(), 2u) << guess;
    EXPECT_EQ(edge.calls[0], 0) << guess;
    EXPECT_EQ(edge.calls[1], 1) << guess;
  }
}

TEST(FindZero, NoSignChangeEndsAtTheSmallerEnd)
{
  // x + 5 on [0, 1]: the roles of b and c are exchanged along the way; the search must end,
  // and f must be evaluated again at the point returned
  Traced t(0, 1, 0.001, [](double x) { return x + 5; });
  const double x = t.FindZero(0);
  EXPECT_NEAR(x, 0, 1e-12);
  ASSERT_GE(t.calls.size(), 3u);
  EXPECT_EQ(t.calls.back(), x);
  EXPECT_LT(t.calls.size(), 100u);
}

TEST(FindZero, RootsOfSmoothFunctions)
{
  struct Case {
    double xmin, xmax, tolerance;
    std::function<double(double)> f;
    double root;
  };
  const Case cases[] = {
    {0, 10, 0.001, [](double x) { return x - 2; }, 2},
    {0, 3, 1e-6, [](double x) { return x * x * x - 2; }, std::cbrt(2.)},
    {-1, 1, 1e-6, [](double x) { return std::exp(x) - 1.5; }, std::log(1.5)},
    {0, 4, 1e-6, [](double x) { return std::cos(x); }, std::numbers::pi / 2},
    {0, 1, 1e-6, [](double x) { return x < 0.7 ? -1. : 999999.; }, 0.7},
  };

  for (const auto &c : cases) {
    Traced t(c.xmin, c.xmax, c.tolerance, c.f);
    const double x = t.FindZero(c.xmin);
    EXPECT_NEAR(x, c.root, 2 * c.tolerance) << c.root;
    EXPECT_EQ(t.calls.back(), x) << c.root;
  }
}

TEST(FindMin, LastEvaluationAtTheResult)
{
  // the speed-to-fly shape: cost per metre of a polar
  const auto cost = [](double v) { return (0.001377 * v * v - 0.0734 * v + 1.6875) / v; };

  Traced search(20, 75, 0.0001, cost);
  const double x = search.FindMin(75);
  EXPECT_NEAR(x, 35.007, 0.001);
  EXPECT_EQ(search.calls.back(), x);
  // the first trial point is the golden section, not the guess
  EXPECT_NEAR(search.calls.front(), 20 + 0.3819660112501051 * 55, 1e-12);

  // a guess that is already the minimum: f(x), f(x + t1), f(x − t1) and f(x) again
  Traced guess(0, 10, 0.001, [](double x) { return (x - 2) * (x - 2); });
  EXPECT_EQ(guess.FindMin(2), 2);
  ASSERT_EQ(guess.calls.size(), 4u);
  EXPECT_EQ(guess.calls.back(), 2);

  // a minimum at the end of the bracket is approached, not passed
  Traced edge(0, 1, 0.001, [](double x) { return -x; });
  const double e = edge.FindMin(0);
  EXPECT_LE(e, 1);
  EXPECT_NEAR(e, 1, 0.001);
  EXPECT_EQ(edge.calls.back(), e);
}
