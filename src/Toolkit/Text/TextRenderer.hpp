#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"

#include <string_view>

class Canvas;

/** Draws word-wrapped text into a rectangle with a fixed alignment. */
class TextRenderer {
public:
  enum class Align : unsigned {
    LEFT = 0,
    CENTER = 1,
    RIGHT = 2,
  };

private:
  Align align = Align::LEFT;
  bool vcenter = false;

public:
  void SetAlign(Align _align) noexcept { align = _align; }
  void SetCenter() noexcept { align = Align::CENTER; }
  void SetRight() noexcept { align = Align::RIGHT; }
  void SetVCenter(bool _vcenter = true) noexcept { vcenter = _vcenter; }

  /** The TextFormat flags of Draw(). */
  constexpr unsigned GetFormat() const noexcept {
    return unsigned(align) | (vcenter ? 0x4u : 0u);
  }

  /** @return the height used */
  unsigned Draw(Canvas &canvas, const PixelRect &rc,
                std::string_view text) const noexcept;
};
