#pragma once

#include "Toolkit/Window/PaintWindow.hpp"
#include "Toolkit/Canvas/Color.hpp"
#include "Toolkit/Text/TextRenderer.hpp"

#include <string>

class Font;

/**
 * A multi-line text that may be longer than the window, scrolled line by
 * line with the keyboard.
 */
class LargeTextWindow : public PaintWindow {
  const Font *font = nullptr;
  std::string value;
  /** the first visible line */
  unsigned origin = 0;
  TextRenderer renderer;
  Color background_color = COLOR_WHITE, text_color = COLOR_BLACK,
    border_color = COLOR_BLACK;

public:
  void Create(ContainerWindow *parent, const PixelRect &rc,
              const WindowStyle style = WindowStyle()) {
    origin = 0;
    PaintWindow::Create(parent, rc, style);
  }

  void SetFont(const Font &_font) noexcept;
  void SetColors(const Color &background, const Color &text,
                 const Color &border) noexcept;

  /** Null means empty; the origin is kept. */
  void SetText(const char *text);

  const std::string &GetText() const noexcept { return value; }

  /** The line feeds plus one. */
  [[gnu::pure]] unsigned GetLineCount() const noexcept;

  /** How many lines the window shows. */
  [[gnu::pure]] unsigned GetVisibleLines() const noexcept;

  unsigned GetOrigin() const noexcept { return origin; }

  /** Nothing when every line fits; else clamped to the last full page. */
  void ScrollBy(int lines) noexcept;

  void SetOrigin(unsigned line) noexcept;

  /* PaintWindow */
  void OnPaint(Canvas &canvas) override;

  /* Window */
  void OnResize(PixelSize new_size) override;
  bool OnKeyCheck(unsigned key_code) const override;
  bool OnKeyDown(unsigned key_code) override;
  bool OnMouseDown(PixelPoint p) override;
  void OnSetFocus() noexcept override;
  void OnKillFocus() noexcept override;
};
