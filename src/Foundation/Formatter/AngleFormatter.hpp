#pragma once

#include <cstddef>

class Angle;

/**
 * A bearing in whole degrees, "%u°" or "%u° %s" with @p suffix; one that
 * rounds up to 360 is written as 360°.  An angle that is not a number
 * gives an empty text.
 */
void
FormatBearing(char *buffer, std::size_t size, Angle value,
              const char *suffix = nullptr) noexcept;

/**
 * The turn towards a direction: "%u°»" to the right, "«%u°" to the left,
 * "«»" within one degree.  An angle that is not a number gives an empty
 * text.
 */
void
FormatAngleDelta(char *buffer, std::size_t size, Angle value) noexcept;
