#pragma once

#include "PaintWindow.hpp"
#include "Toolkit/Canvas/BufferCanvas.hpp"

#include <cstdint>
#include <optional>

/**
 * A window whose content is expensive to draw.  OnPaintBuffer() draws it
 * into an off-screen buffer only when it changed (Invalidate(), a resize,
 * a new display orientation); every other repaint copies the buffer.
 */
class BufferWindow : public PaintWindow {
  /** empty until the first paint and after a resize */
  BufferCanvas buffer;

  /** the buffer's content must be drawn again */
  bool dirty = true;

  /** the top window's orientation count seen at the last paint */
  std::optional<uint32_t> orientation_count;

  /** content that changes on every frame is drawn onto the screen */
  bool direct_when_changing = false;

  /** the last paint drew changed content (into the buffer or not) */
  bool last_paint_drew = false;

  /** the buffer does not hold what the screen showed last */
  bool buffer_stale = false;

public:
  /** Marks the content for redrawing, then asks for a repaint. */
  void Invalidate() noexcept override;

  /** Drops the buffer; the next paint makes one of the new size. */
  void OnResize(PixelSize new_size) override;

  /** Redraws the buffer if needed, then copies it onto @p canvas. */
  void OnPaint(Canvas &canvas) override;

protected:
  /**
   * While the content changes on every paint, a copy through the buffer
   * would be shown once only: OnPaintBuffer() then draws straight onto
   * the screen, and the buffer is drawn again at the first paint that
   * would copy it.
   */
  void SetDirectWhenChanging(bool value) noexcept {
    direct_when_changing = value;
  }

  /** Draws the window's content into the buffer. */
  virtual void OnPaintBuffer(Canvas &canvas) = 0;

private:
  void PaintDirect(Canvas &canvas);
};

/** A buffered window for content that changes rarely (InfoBoxes). */
class LazyPaintWindow : public BufferWindow {
};

/**
 * The interface of BufferWindow without a buffer: OnPaintBuffer() draws
 * straight onto the screen on every repaint.
 */
class FakeBufferWindow : public PaintWindow {
public:
  void OnPaint(Canvas &canvas) override {
    OnPaintBuffer(canvas);
  }

protected:
  virtual void OnPaintBuffer(Canvas &canvas) = 0;
};

/** For gauges that redraw on every repaint anyway. */
class AntiFlickerWindow : public FakeBufferWindow {
};
