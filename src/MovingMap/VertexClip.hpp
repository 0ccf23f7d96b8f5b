#pragma once

#include "Toolkit/Canvas/Clip.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

#include <array>
#include <cstdint>
#include <vector>

/*
 * Every map layer stores its vertices as 16-bit integers for GL.  Far
 * off-screen points (a zoomed-in map, a raster larger than the view)
 * leave that range; narrowing them would wrap and draw garbage.  These
 * functions clip the 32-bit screen geometry to the enlarged screen box
 * first, and saturate at ±32767 whatever still lies outside.
 */
namespace MapVertexClip {

/** Narrows one coordinate, saturating at ±32767. */
constexpr int16_t
SaturateShort(int64_t v) noexcept
{
  return v < -32767 ? int16_t(-32767)
    : v > 32767 ? int16_t(32767)
    : int16_t(v);
}

constexpr BulkPixelPoint
Saturate(PixelPoint p) noexcept
{
  return {SaturateShort(p.x), SaturateShort(p.y)};
}

/** The box geometry of a map of @p screen_size is clipped to. */
[[gnu::const]] inline CanvasClip::Box
GetBox(PixelSize screen_size) noexcept
{
  return CanvasClip::GetClipBox(screen_size);
}

/**
 * Clips the closed polygon to @p box and stores it as 16-bit points in
 * @p out (replaced; empty when nothing is inside).
 */
void
ClipPolygonToShort(const PixelPoint *points, std::size_t n,
            const CanvasClip::Box &box,
            std::vector<BulkPixelPoint> &out) noexcept;

/**
 * Clips the open polyline to @p box: the pieces' 16-bit points go to
 * @p out and their lengths to @p lengths (both replaced).
 */
void
ClipPolylineToShort(const PixelPoint *points, std::size_t n,
             const CanvasClip::Box &box,
             std::vector<BulkPixelPoint> &out,
             std::vector<unsigned> &lengths) noexcept;

/** A screen position in full precision with its texture coordinate. */
struct TexturedPoint {
  double x, y;
  float u, v;
};

/** A stored vertex: 16-bit position, float texture coordinate. */
struct TexturedVertex {
  BulkPixelPoint position;
  float u, v;
};

/**
 * Clips a textured quad, given as a four-vertex triangle strip, to
 * @p box.  The texture coordinates are interpolated along with the
 * positions, so the visible part is drawn exactly as the whole quad
 * would be.  @p out (replaced) receives independent triangles (three
 * vertices each).
 */
void
ClipTexturedQuad(const std::array<TexturedPoint, 4> &strip,
                 const CanvasClip::Box &box,
                 std::vector<TexturedVertex> &out) noexcept;

} // namespace MapVertexClip
