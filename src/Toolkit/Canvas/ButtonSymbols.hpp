#pragma once

#include "PixelTypes.hpp"
#include "Color.hpp"

#include <cstdint>
#include <string_view>

class Canvas;
class Font;

/** The vector symbols that symbol buttons draw instead of text. */
enum class ButtonSymbol : uint8_t {
  NONE,
  PAUSE,
  REWIND,
  FAST_FORWARD,
  SKIP_BACK,
  SKIP_FORWARD,
  TAKE_OFF,
  ARROW_LEFT,
  ARROW_RIGHT,
  ARROW_UP,
  ARROW_DOWN,
  PLUS,
  MINUS,
  THREE_BARS,
  LIGHTNING,
};

/**
 * The symbol of a caption: "||", "<<", ">>", "|<", ">|" and "T/O" as
 * they are; otherwise the first character ("<", ">", "^", "v", "+", "-",
 * "h", "q").  NONE for any other caption.
 */
[[gnu::pure]] ButtonSymbol
GetButtonSymbol(std::string_view caption) noexcept;

/**
 * The symbol size in @p rc: automatic = 1 when the shorter side is
 * below 10, else a fifth of it; @p size when 0 < size < automatic.
 */
[[gnu::pure]] unsigned
GetSymbolSize(const PixelRect &rc, unsigned size) noexcept;

/**
 * The size of symbols scaled to a button font: half the smaller side of
 * the text "+" (1 below 4 pixels).
 */
unsigned
GetSymbolSizeForFont(const Font &font) noexcept;

/**
 * Draws the caption's symbol centred in @p rc, filled with @p color and
 * no pen (both stay selected).  @p size 0 is automatic.
 * @return false when the caption is no symbol (nothing drawn)
 */
bool
DrawButtonSymbol(Canvas &canvas, const PixelRect &rc, std::string_view caption,
                 const Color &color, unsigned size = 0) noexcept;
