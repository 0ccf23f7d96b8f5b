#include "Task/Shapes/FAITriangleRules.hpp"

#include <algorithm>

bool
FAITriangleRules::IsFAITriangle(double d1, double d2, double d3,
                                bool reduced_threshold) noexcept
{
  const double total = d1 + d2 + d3;
  const double shortest = std::min({d1, d2, d3});

  if (total >= GetLargeThreshold(reduced_threshold)) {
    if (shortest < kLargeMinLeg * total)
      return false;
    return std::max({d1, d2, d3}) <= kLargeMaxLeg * total;
  }

  return shortest >= kSmallMinLeg * total;
}

bool
FAITriangleRules::IsFAITriangleWithMinLegs(double d1, double d2, double d3,
                                           bool reduced_threshold) noexcept
{
  if (d1 < kMinLegLength || d2 < kMinLegLength || d3 < kMinLegLength)
    return false;
  return IsFAITriangle(d1, d2, d3, reduced_threshold);
}
