#pragma once

#include "PixelTypes.hpp"

#include <array>
#include <cstdint>

class Canvas;

/**
 * One layer of a soft drop shadow, in points (scaled to pixels with
 * Layout::font_scale).
 */
struct ShadowLayer {
  /** the rectangle grows by this much on every side (negative shrinks) */
  int offset = 0;
  /** the distance over which the shadow fades out */
  unsigned spread = 0;
  /** opacity at the inner edge; 0 = no layer */
  uint8_t alpha = 0;
};

/** A shadow is two layers. */
using ShadowLayers = std::array<ShadowLayer, 2>;

/** The shadow of map labels and thick lines, at opacity @p alpha. */
constexpr ShadowLayers
MakeLabelShadow(uint8_t alpha) noexcept
{
  return {ShadowLayer{-3, 30, alpha}, ShadowLayer{-4, 14, alpha}};
}

/** |offset| × font_scale >> 10, the sign kept. */
[[gnu::const]] int
ScaleShadowOffset(int offset, unsigned font_scale) noexcept;

/** spread × font_scale >> 10 */
[[gnu::const]] unsigned
ScaleShadowSpread(unsigned spread, unsigned font_scale) noexcept;

/** The triangles of one shadow layer: 33 rings of 36 points at most. */
struct ShadowMesh {
  static constexpr unsigned RING_POINTS = 36;
  static constexpr unsigned MAX_RINGS = 33;
  static constexpr unsigned MAX_VERTICES = RING_POINTS * MAX_RINGS;
  static constexpr unsigned MAX_INDICES =
    3 * (RING_POINTS - 2) + 6 * RING_POINTS * (MAX_RINGS - 1);

  std::array<FloatPoint2D, MAX_VERTICES> points;
  /** black with the ring's opacity, R G B A per vertex */
  std::array<std::array<uint8_t, 4>, MAX_VERTICES> colors;
  std::array<uint16_t, MAX_INDICES> indices;

  unsigned n_vertices = 0, n_indices = 0;
  /** rings stored, innermost first */
  unsigned n_rings = 0;

  /** The opacity of a ring (0..255). */
  uint8_t GetRingAlpha(unsigned ring) const noexcept {
    return colors[ring * RING_POINTS][3];
  }
  FloatPoint2D GetRingPoint(unsigned ring, unsigned i) const noexcept {
    return points[ring * RING_POINTS + i];
  }
};

/**
 * Builds the mesh of one layer around @p rc with the offset and spread
 * already in pixels.
 */
void
BuildShadowMesh(ShadowMesh &mesh, const PixelRect &rc, int offset,
                unsigned spread, uint8_t alpha,
                unsigned corner_radius) noexcept;

/** Each layer whose alpha is not 0, first then second. */
void
DrawShadowLayers(Canvas &canvas, const PixelRect &rc,
                 const ShadowLayers &layers, unsigned corner_radius) noexcept;

/**
 * The label background: a white pill with the label shadow, or, when
 * @p shadow is false or the frame buffer has no stencil, a thin black
 * outline of opacity @p alpha instead of the shadow.
 * Canvas::DrawShadowedPill() passes !IsSlowCPU().
 */
void
DrawShadowedPill(Canvas &canvas, const PixelRect &rc, uint8_t alpha,
                 bool shadow) noexcept;

/** Stencil bits of the bound frame buffer. */
unsigned
GetStencilBits() noexcept;
