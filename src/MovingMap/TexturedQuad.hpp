#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"

#include <array>

class GLTexture;
class WindowProjection;
struct GeoPoint;

/**
 * Draws the used part (@p used, from the texture's top left) of a layer
 * texture onto the quad of four screen corners (left top, left bottom,
 * right bottom, right top), clipped to the enlarged box of a
 * @p canvas_size canvas so that far corners neither wrap nor distort
 * the texture.  Blends premultiplied (one) or with source alpha.
 */
void
DrawTexturedQuad(const GLTexture &texture, PixelSize used,
                 const std::array<PixelPoint, 4> &corners,
                 PixelSize canvas_size, bool premultiplied) noexcept;

/**
 * The corners, in the order DrawTexturedQuad() takes, of a layer drawn
 * for @p layer_projection over @p layer_rect, on the screen of
 * @p projection.
 */
[[gnu::pure]] std::array<PixelPoint, 4>
ReprojectLayerCorners(const WindowProjection &layer_projection,
                      const PixelRect &layer_rect,
                      const WindowProjection &projection) noexcept;
