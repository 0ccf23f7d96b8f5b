#pragma once

#include "MovingMap/Projection/WindowProjection.hpp"

#include <cstdint>
#include <memory>

class Canvas;
class BufferCanvas;

/**
 * A map layer rendered into a texture a margin larger than the screen,
 * drawn again while the view stays near the projection it was made for
 * and its content hash is unchanged.  A still or panning view renders
 * into the layer; a zooming or turning one draws directly.  UI thread
 * only.
 */
class CachedLayer {
public:
  enum class Action : std::uint8_t {
    /* render into the layer, then draw it */
    RENDER,
    /* draw the layer as it is */
    REUSE,
    /* the view is moving: draw straight onto the canvas */
    DIRECT,
  };

private:
  std::unique_ptr<BufferCanvas> buffer;

  WindowProjection previous;
  bool has_previous = false;

  WindowProjection layer_projection;
  std::uint64_t hash = 0;
  unsigned margin = 0;
  bool valid = false;
  const bool premultiplied;

public:
  explicit CachedLayer(bool _premultiplied) noexcept;
  ~CachedLayer() noexcept;

  CachedLayer(const CachedLayer &) = delete;
  CachedLayer &operator=(const CachedLayer &) = delete;

  void Invalidate() noexcept { valid = false; }
  bool IsValid() const noexcept { return valid; }

  /** Decides what this frame does; stores the hash when it renders. */
  Action Decide(const WindowProjection &projection,
                std::uint64_t content_hash) noexcept;

  /**
   * The projection a render into the layer uses for @p projection: the
   * screen grown by the margin on every side.
   */
  [[gnu::pure]] static WindowProjection
  MakeLayerProjection(const WindowProjection &projection,
                      unsigned margin) noexcept;

  [[gnu::pure]] static unsigned
  GetMargin(const WindowProjection &projection) noexcept;

  /**
   * Renders @p draw (taking the canvas and the layer's projection) into
   * the texture, cleared to transparent black first.  Needs the GL
   * context.
   */
  template<typename F>
  void Render(const WindowProjection &projection, F &&draw) {
    Canvas &canvas = BeginRender(projection);
    draw(canvas, layer_projection);
    EndRender();
  }

  /**
   * Records that the texture now holds the layer for @p projection
   * (Render() does this; tests of the decisions call it alone).
   */
  void SetRenderedFor(const WindowProjection &projection) noexcept;

  /** Draws the texture for the current @p projection. */
  void Draw(Canvas &canvas, const WindowProjection &projection) const noexcept;

  const WindowProjection &GetLayerProjection() const noexcept {
    return layer_projection;
  }

private:
  Canvas &BeginRender(const WindowProjection &projection);
  void EndRender() noexcept;
};
