#pragma once

#include <cstdint>
#include <map>
#include <optional>

namespace SkySight {

struct LegendColour {
  std::uint8_t red, green, blue;

  constexpr bool operator==(const LegendColour &) const noexcept = default;
};

/** Threshold (finite) to colour, ascending. */
using Legend = std::map<float, LegendColour>;

} // namespace SkySight

/**
 * The colour of the greatest threshold not above @p value; none for an
 * empty legend, a non-finite value or a value below the lowest
 * threshold.  Where the legend spans zero, the band of the greatest
 * non-positive threshold is transparent too.
 */
[[gnu::pure]] std::optional<SkySight::LegendColour>
LookupLegendColour(const SkySight::Legend &legend, float value) noexcept;
