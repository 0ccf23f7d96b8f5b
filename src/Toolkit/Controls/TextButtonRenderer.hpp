#pragma once

#include "ButtonFrameRenderer.hpp"
#include "Toolkit/Text/TextRenderer.hpp"
#include "Foundation/Util/StaticString.hpp"

#include <memory>
#include <string_view>

/** A framed button with a centred caption. */
class TextButtonRenderer : public ButtonRenderer {
  ButtonFrameRenderer frame;
  TextRenderer text_renderer;
  /** cut at a character boundary */
  StaticString<64> caption;

public:
  explicit TextButtonRenderer(const ButtonLook &look,
                              std::string_view caption = {}) noexcept;

  static std::unique_ptr<TextButtonRenderer>
  Create(const ButtonLook &look, std::string_view caption) {
    return std::make_unique<TextButtonRenderer>(look, caption);
  }

  const ButtonLook &GetLook() const noexcept {
    return frame.GetLook();
  }

  std::string_view GetCaption() const noexcept {
    return caption;
  }

  void SetCaption(std::string_view caption) noexcept;

  /** 2 × text padding + 2 × frame width + the caption's width. */
  unsigned GetMinimumButtonWidth() const noexcept override;

  void DrawButton(Canvas &canvas, const PixelRect &rc,
                  ButtonState state) const noexcept override;
};

/**
 * A text button that its owner can make look pressed: while the flag is
 * set, the enabled and selected states are drawn as pressed.
 */
class PhaseButtonRenderer : public TextButtonRenderer {
  bool selected = false;

public:
  using TextButtonRenderer::TextButtonRenderer;

  bool IsSelected() const noexcept {
    return selected;
  }

  void SetSelected(bool value) noexcept {
    selected = value;
  }

  /** The state drawn for @p state. */
  [[gnu::pure]] ButtonState GetDrawState(ButtonState state) const noexcept;

  void DrawButton(Canvas &canvas, const PixelRect &rc,
                  ButtonState state) const noexcept override;
};
