#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"

#include <cstdint>

class Window;

/**
 * Blending with separate functions: colour source alpha, one minus
 * source alpha; alpha one, one minus source alpha.
 */
void
EnableAlphaBlending() noexcept;

namespace Layout {

/** @p v × the point scale / 1024 (32-bit product shifted right by 10). */
[[gnu::pure]] uint32_t
PtScale(uint32_t v) noexcept;

/** PtScale() of |v| with v's sign restored (rounds toward zero). */
[[gnu::pure]] int
PtScaleSigned(int v) noexcept;

/** The same with an explicit point scale. */
[[gnu::const]] constexpr uint32_t
PtScale(uint32_t v, uint32_t pt_scale) noexcept
{
  return uint32_t(v * pt_scale) >> 10;
}

[[gnu::const]] constexpr int
PtScaleSigned(int v, uint32_t pt_scale) noexcept
{
  const uint32_t magnitude = v < 0 ? 0u - uint32_t(v) : uint32_t(v);
  const int scaled = int(PtScale(magnitude, pt_scale));
  return v < 0 ? -scaled : scaled;
}

} // namespace Layout

/** The client rectangle (origin 0, 0) of @p window's parent. */
[[gnu::pure]] PixelRect
GetParentClientRect(const Window &window) noexcept;
