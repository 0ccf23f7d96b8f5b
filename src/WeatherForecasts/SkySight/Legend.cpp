#include "Legend.hpp"

#include <cmath>

std::optional<SkySight::LegendColour>
LookupLegendColour(const SkySight::Legend &legend, float value) noexcept
{
  if (legend.empty() || !std::isfinite(value))
    return std::nullopt;

  /* the first threshold above the value */
  auto above = legend.upper_bound(value);
  if (above == legend.begin())
    return std::nullopt;

  const auto found = std::prev(above);

  /* values between the last non-positive and the first positive
     threshold are "nothing to show" */
  if (found->first <= 0 && legend.begin()->first <= 0 &&
      legend.rbegin()->first > 0) {
    const auto first_positive = legend.upper_bound(0.f);
    if (first_positive != legend.begin() &&
        std::prev(first_positive) == found)
      return std::nullopt;
  }

  return found->second;
}
