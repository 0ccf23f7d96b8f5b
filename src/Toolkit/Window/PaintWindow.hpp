#pragma once

#include "Window.hpp"

class Canvas;

/** A window that draws itself on a canvas. */
class PaintWindow : public Window {
public:
  void Create(ContainerWindow *parent, const PixelRect &rc,
              const WindowStyle style = WindowStyle()) {
    Window::Create(parent, rc, style);
  }

  /**
   * Draws the window; the canvas origin is the window's top-left corner
   * and its size the window's size.
   */
  virtual void OnPaint(Canvas &canvas) = 0;

  /** Draws a part of the window; by default the whole window. */
  virtual void OnPaintRegion(Canvas &canvas, const PixelRect &rc);
};
