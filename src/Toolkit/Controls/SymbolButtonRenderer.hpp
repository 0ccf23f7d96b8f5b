#pragma once

#include "ButtonFrameRenderer.hpp"
#include "Foundation/Util/StaticString.hpp"

#include <memory>
#include <string_view>

/**
 * Whether a button caption names a symbol: one of "<", ">", "^", "v",
 * "+", "-", "h", "q", or one of "||", "<<", ">>", "|<", ">|", "T/O".
 */
[[gnu::pure]] bool
IsSymbolCaption(std::string_view caption) noexcept;

/** A framed button showing a vector symbol (see DrawButtonSymbol()). */
class SymbolButtonRenderer : public ButtonRenderer {
  ButtonFrameRenderer frame;
  StaticString<16> caption;
  /** size the symbol by the button font */
  bool scale_to_font;

public:
  SymbolButtonRenderer(const ButtonLook &look, std::string_view caption,
                       bool scale_to_font = false) noexcept;

  std::string_view GetCaption() const noexcept {
    return caption;
  }

  bool IsScaledToFont() const noexcept {
    return scale_to_font;
  }

  /** Layout::min_control_height */
  unsigned GetMinimumButtonWidth() const noexcept override;

  void DrawButton(Canvas &canvas, const PixelRect &rc,
                  ButtonState state) const noexcept override;
};

/** A symbol renderer of the automatic symbol size. */
std::unique_ptr<SymbolButtonRenderer>
MakeSymbolButtonRenderer(const ButtonLook &look, std::string_view caption);

/**
 * The renderer that a button's caption setter makes: a symbol renderer
 * sized by the font when the caption, or its part after a line feed, is
 * a symbol; otherwise a text renderer.
 */
std::unique_ptr<ButtonRenderer>
MakeCaptionRenderer(const ButtonLook &look, std::string_view caption);
