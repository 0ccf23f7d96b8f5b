#include "WeatherForecasts/SkySight/Legend.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using SkySight::Legend;
using SkySight::LegendColour;

namespace {

/** Each threshold t gets the colour (index, 0, 0) in ascending order. */
Legend
MakeLegend(std::vector<float> thresholds)
{
  Legend legend;
  std::uint8_t i = 1;
  for (float t : thresholds)
    legend.emplace(t, LegendColour{i++, 0, 0});
  return legend;
}

/** 0 = no colour, else the index of the threshold. */
int
Lookup(const Legend &legend, float value)
{
  const auto c = LookupLegendColour(legend, value);
  return c ? c->red : 0;
}

} // namespace

TEST(LookupLegendColour, Bands)
{
  struct Case {
    std::vector<float> thresholds;
    float value;
    int expected;
  };
  const Case cases[] = {
    /* -1, 0, 5: the band of 0 is transparent */
    {{-1, 0, 5}, -2, 0},
    {{-1, 0, 5}, -0.5f, 1},
    {{-1, 0, 5}, 0, 0},
    {{-1, 0, 5}, 3, 0},
    {{-1, 0, 5}, 5, 3},
    {{-1, 0, 5}, 9, 3},
    {{0, 5}, 0, 0},
    {{0, 5}, 3, 0},
    {{0, 5}, 6, 2},
    {{1, 5}, 3, 1},
    {{1, 5}, 0.5f, 0},
    /* no positive threshold: nothing is cut out */
    {{-5, 0}, 2, 2},
    {{-5, 0}, -3, 1},
    {{}, 1, 0},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Lookup(MakeLegend(c.thresholds), c.value), c.expected)
      << "value " << c.value << " thresholds " << c.thresholds.size();

  const auto legend = MakeLegend({1, 5});
  EXPECT_EQ(Lookup(legend, std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(Lookup(legend, std::numeric_limits<float>::infinity()), 0);
}
