#pragma once

namespace FAITriangleRules {

/** From this total a triangle is large. */
constexpr double kLargeThreshold = 750000;
/** ... or from this one when the task's threshold flag is set. */
constexpr double kLargeThresholdReduced = 500000;

/** Each leg of a small triangle at least this fraction of the total. */
constexpr double kSmallMinLeg = 0.28;
/** Each leg of a large triangle at least / at most these fractions. */
constexpr double kLargeMinLeg = 0.25;
constexpr double kLargeMaxLeg = 0.45;

/** Shorter legs make no triangle for the editor's filter, metres. */
constexpr double kMinLegLength = 2000;

constexpr double GetLargeThreshold(bool reduced_threshold) noexcept {
  return reduced_threshold ? kLargeThresholdReduced : kLargeThreshold;
}

/** Are the three leg lengths (metres) balanced as the FAI rules demand? */
[[gnu::const]] bool IsFAITriangle(double d1, double d2, double d3,
                                  bool reduced_threshold) noexcept;

/** As IsFAITriangle(), but no leg may be shorter than 2000 m. */
[[gnu::const]] bool IsFAITriangleWithMinLegs(double d1, double d2, double d3,
                                             bool reduced_threshold) noexcept;

} // namespace FAITriangleRules
