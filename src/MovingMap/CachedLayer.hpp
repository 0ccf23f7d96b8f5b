#pragma once

#include "MovingMapProjection/WindowProjection.hpp"

#include <array>
#include <cstdint>
#include <memory>

class Canvas;
class BufferCanvas;

/** Folds whole values into a 64-bit FNV-1a style hash. */
struct LayerHash {
  std::uint64_t value = 14695981039346656037ull;

  void Add(std::uint64_t v) noexcept {
    value = (value ^ v) * 1099511628211ull;
  }
};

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
    /* a pan beyond the layer's reach: move what it holds, render only
       the strips that came in, then draw it (scrolling layers only) */
    SCROLL,
  };

private:
  std::unique_ptr<BufferCanvas> buffer;
  /* the target of a scroll, swapped with buffer after it */
  std::unique_ptr<BufferCanvas> back;

  WindowProjection previous;
  bool has_previous = false;

  WindowProjection layer_projection;
  std::uint64_t hash = 0;
  unsigned margin = 0;
  bool valid = false;
  const bool premultiplied;
  const bool scrolling;
  const bool opaque;

public:
  /**
   * @param _scrolling a pan beyond half the margin moves the texture
   * and renders the strips that came in (SCROLL) instead of rendering
   * it whole; the drawing must then give the same pixels for the same
   * place whatever part of the layer is rendered
   * @param _opaque the drawing covers every pixel: a texture without
   * alpha, like the map's own buffer
   */
  explicit CachedLayer(bool _premultiplied, bool _scrolling = false,
                       bool _opaque = false) noexcept;
  ~CachedLayer() noexcept;

  CachedLayer(const CachedLayer &) = delete;
  CachedLayer &operator=(const CachedLayer &) = delete;

  void Invalidate() noexcept { valid = false; }

  /** The content hash of the texture (after RENDER: the one decided on). */
  std::uint64_t GetHash() const noexcept { return hash; }

  /** The texture was rendered with other content of the same look. */
  void SetHash(std::uint64_t _hash) noexcept { hash = _hash; }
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
    if (scrolling && !warmed_up) {
      /* one pixel again as a scroll renders its strips: the driver
         prepares its scissored clears and draws now, not in a pan */
      draw(BeginWarmUp(), layer_projection);
      EndWarmUp();
    }
    EndRender();
  }

  /**
   * After SCROLL: the layer's projection moved by whole pixels to the
   * view of @p projection, the texture moved with it, and @p draw
   * (canvas, the layer's projection) called under a scissor for each
   * strip that came in.  Needs the GL context.
   */
  template<typename F>
  void Scroll(const WindowProjection &projection, F &&draw) {
    for (const PixelRect &strip : BeginScroll(projection)) {
      if (strip.IsEmpty())
        continue;
      draw(ScissorStrip(strip), layer_projection);
    }
    EndScroll();
  }

  /**
   * The layer's projection after a scroll to @p projection: moved by
   * whole pixels so that the view's centre lies at the layer's centre.
   */
  [[gnu::pure]] WindowProjection
  ScrolledProjection(const WindowProjection &projection) const noexcept;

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

  /* the strips to render, at most one per edge */
  std::array<PixelRect, 2> BeginScroll(const WindowProjection &projection);
  /* the canvas of the scroll, clipped to @p strip */
  Canvas &ScissorStrip(const PixelRect &strip) noexcept;
  void EndScroll() noexcept;

  Canvas &BeginWarmUp() noexcept;
  void EndWarmUp() noexcept;
  bool warmed_up = false;

  /* the scissor box of the canvas the scroll interrupts */
  std::array<int, 4> saved_scissor{};
};
