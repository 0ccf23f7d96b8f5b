#pragma once

#include "Toolkit/Canvas/Color.hpp"
#include "Toolkit/Text/TextRenderer.hpp"
#include "Toolkit/Window/ContainerWindow.hpp"
#include "Toolkit/Window/PaintWindow.hpp"

#include <functional>
#include <string>
#include <string_view>

struct DialogLook;
class Font;

/**
 * The height of @p text word-wrapped to @p width pixels in @p font:
 * the number of lines times the font height (0 for an empty text).
 */
unsigned
CalcWrappedTextHeight(const Font &font, std::string_view text,
                      unsigned width) noexcept;

/** A window that shows a wrapped text. */
class WndFrame : public PaintWindow {
  const DialogLook &look;
  Color text_color;
  const Font *font;
  TextRenderer text_renderer;
  std::string text;
  Color background_color;
  bool has_background = false;
  bool top_rule = false;

public:
  explicit WndFrame(const DialogLook &look) noexcept;
  WndFrame(ContainerWindow &parent, const DialogLook &look,
           const PixelRect &rc, WindowStyle style = {});
  ~WndFrame() noexcept override;

  const DialogLook &GetLook() const noexcept {
    return look;
  }

  TextRenderer &GetTextRenderer() noexcept {
    return text_renderer;
  }

  void SetAlignCenter() noexcept {
    text_renderer.SetCenter();
    Invalidate();
  }

  void SetVAlignCenter() noexcept {
    text_renderer.SetVCenter();
    Invalidate();
  }

  void SetFont(const Font &_font) noexcept {
    font = &_font;
    Invalidate();
  }

  const std::string &GetText() const noexcept {
    return text;
  }

  void SetText(std::string_view _text) noexcept {
    text.assign(_text);
    Invalidate();
  }

  /** Stored; no repaint. */
  void SetTextColor(const Color &color) noexcept {
    text_color = color;
  }

  const Color &GetTextColor() const noexcept {
    return text_color;
  }

  void SetBackgroundColor(const Color &color) noexcept {
    background_color = color;
    has_background = true;
    Invalidate();
  }

  /** A thin rule along the top edge. */
  void SetTopRule(bool value) noexcept {
    top_rule = value;
    Invalidate();
  }

  /** The height of the text wrapped to the client width less padding. */
  unsigned GetTextHeight() const noexcept;

  void OnPaint(Canvas &canvas) override;
};

/** A window painted by a function object. */
class WndOwnerDrawFrame : public PaintWindow {
public:
  using PaintFunction = std::function<void(Canvas &, const PixelRect &)>;

private:
  PaintFunction paint;

public:
  WndOwnerDrawFrame() noexcept = default;
  WndOwnerDrawFrame(ContainerWindow &parent, const PixelRect &rc,
                    WindowStyle style, PaintFunction _paint)
    :paint(std::move(_paint)) {
    Create(&parent, rc, style);
  }

  ~WndOwnerDrawFrame() noexcept override {
    Destroy();
  }

  void SetPaintFunction(PaintFunction _paint) noexcept {
    paint = std::move(_paint);
    Invalidate();
  }

  void OnPaint(Canvas &canvas) override {
    if (paint)
      paint(canvas, GetClientRect());
  }
};

/** The plain container that holds a form's rows. */
class PanelControl : public ContainerWindow {
public:
  PanelControl() noexcept = default;
  PanelControl(ContainerWindow &parent, const PixelRect &rc,
               WindowStyle style = {}) {
    Create(&parent, rc, style);
  }

  ~PanelControl() noexcept override {
    Destroy();
  }
};

/**
 * The panel that holds the menu buttons in pages of a grid; the menus
 * give it its layout, which runs again after every resize.
 */
class GridView : public PanelControl {
public:
  using PanelControl::PanelControl;

  void OnResize(PixelSize new_size) override {
    PanelControl::OnResize(new_size);
    UpdateLayout();
  }

protected:
  /** Lays the buttons out for the current size. */
  virtual void UpdateLayout() noexcept {}
};
