#pragma once

/**
 * Whether a glide ratio means something: 999 and beyond stand for "no
 * descent" or "not computed".  Not a number is not valid either.
 */
constexpr bool
IsValidGlideRatio(double gr) noexcept
{
  return gr < 999 && gr > -999;
}
