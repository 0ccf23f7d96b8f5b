#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"

#include <memory>

class Window;
class SwipeRecognizer;

/**
 * The pointer and key handling of the full-screen gauge pages: a drag is
 * a gesture for the input events, a double click shows the menu, keys go
 * to the input events.
 */
class GaugePageInput {
  std::unique_ptr<SwipeRecognizer> tracker;
  bool dragging = false;

public:
  GaugePageInput() noexcept;
  ~GaugePageInput() noexcept;

  bool IsDragging() const noexcept {
    return dragging;
  }

  bool OnMouseDown(Window &w, PixelPoint p);
  bool OnMouseMove(PixelPoint p) noexcept;

  /** True when a recognised gesture ran its event. */
  bool OnMouseUp(Window &w);

  bool OnMouseDouble(Window &w);
  static bool OnKeyDown(unsigned key_code);

  /** Ends a drag without an event. */
  void Cancel(Window &w) noexcept;
};
