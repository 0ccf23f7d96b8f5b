#pragma once

#include "PixelTypes.hpp"
#include "Color.hpp"

#include <span>
#include <vector>

/** The look of a round line; the draw call picks one of the colours. */
struct RoundLineStyle {
  Color first, second;
  /** pixels */
  unsigned width = 1;
};

/**
 * Smooth, thick, anti-aliased polylines with rounded joins and ends,
 * drawn through the segment program, optionally with a soft shadow.
 * Translucent lines blend every pixel once, also where the capsules of
 * neighbouring segments overlap.
 */
class RoundLines {
public:
  /** The segment program's vertex: 28 bytes. */
  struct Vertex {
    float x, y;
    /** the segment: start x, y, end x, y */
    float sx, sy, ex, ey;
    float radius;
  };
  static_assert(sizeof(Vertex) == 28);

private:
  std::vector<Vertex> vertices;
  float min_coverage = 0;
  float softness = 1;

public:
  explicit RoundLines(float _softness = 1) noexcept :softness(_softness) {}

  const std::vector<Vertex> &GetVertices() const noexcept { return vertices; }
  float GetSoftness() const noexcept { return softness; }

  /**
   * Two triangles covering the capsule around a–b, reaching
   * softness / 2 + 1 + max(radius, 0) beyond it.  Throws on allocation
   * failure.
   */
  void AddSegment(FloatPoint2D a, FloatPoint2D b, float radius);

  void AddPolyline(std::span<const BulkPixelPoint> points, float radius);

  /** Writes the mesh into stencil bit 1 (no colour). */
  void MarkStencil() noexcept;

  /**
   * Blends the mesh in @p color; a translucent colour (or
   * @p exclude_marked) takes 16 stencil passes so that each pixel is
   * blended once, with its highest coverage, and marked pixels are
   * skipped when @p exclude_marked.  Without stencil bits: one pass.
   */
  void Render(const Color &color, bool exclude_marked) noexcept;

  /**
   * The whole operation: smooth and resample the points, draw the shadow
   * (unless the processor is slow) and the line in the first or the
   * second colour of @p style.
   */
  static void Draw(const RoundLineStyle &style,
                   std::span<const PixelPoint> points,
                   bool use_first) noexcept;

  /** Draw() with the shadow chosen by the caller. */
  static void Draw(const RoundLineStyle &style,
                   std::span<const PixelPoint> points, bool use_first,
                   bool shadow) noexcept;

private:
  void DrawTriangles() noexcept;
};

/**
 * Each inner point becomes (previous + 2 × current + next) / 4 (integer
 * division, from the values before the pass); the ends stay.
 */
std::vector<PixelPoint>
SmoothPolyline(std::span<const PixelPoint> points);

/**
 * Points every @p spacing pixels along the path (truncated), starting
 * with the first; the last input point is kept when it differs from the
 * last one taken.
 */
std::vector<PixelPoint>
ResamplePolyline(std::span<const PixelPoint> points, unsigned spacing);

/**
 * Steps 1 to 4 of a round line: empty when fewer than two points are
 * given or all lie within 2 pixels of the first; otherwise smoothed
 * twice, resampled every max(width, 6) pixels and smoothed twice more.
 */
std::vector<PixelPoint>
PrepareRoundLine(std::span<const PixelPoint> points, unsigned width);
