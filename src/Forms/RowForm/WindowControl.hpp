#pragma once

#include "Forms/DataField/DataField.hpp"
#include "Foundation/Units/Unit.hpp"
#include "Toolkit/Window/PaintWindow.hpp"
#include "Toolkit/Canvas/Color.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

struct DialogLook;

/** A control with a caption and a help text. */
class WindowControl : public PaintWindow {
  /* at most 253 bytes, cut at a whole character */
  char caption[254] = "";

protected:
  /** negative: the caption stands above the value */
  int caption_width = 0;
  const char *help_text = nullptr;

public:
  /** Copies the caption (cut to 253 bytes) and creates the window. */
  void Create(ContainerWindow &parent, const PixelRect &rc,
              const char *caption, int caption_width,
              const WindowStyle style = WindowStyle());

  const char *GetCaption() const noexcept { return caption; }

  /** Null counts as empty; repaints only on change. */
  void SetCaption(const char *text) noexcept;

  const char *GetHelpText() const noexcept { return help_text; }
  void SetHelpText(const char *text) noexcept { help_text = text; }

  /** Shows the help text under the caption; false without one. */
  bool OnHelp();
};

/**
 * A caption beside (or above) a framed value box that shows a data
 * field's display string and edits it with keys, taps and the field's
 * editor.
 */
class WndProperty : public WindowControl {
public:
  using EditCallback = std::function<bool(const char *caption, DataField &df,
                                          const char *help_text)>;

private:
  const DialogLook &look;
  PixelRect edit_rc{0, 0, 0, 0};
  std::string value;
  std::unique_ptr<DataField> data_field;
  EditCallback edit_callback;
  bool read_only = false;
  unsigned alignment = 0;
  bool warning = false;
  /* the value's text colour instead of the look's */
  std::optional<Color> value_color;
  bool dragging = false;
  bool pressed = false;

public:
  explicit WndProperty(const DialogLook &look) noexcept;
  WndProperty(ContainerWindow &parent, const DialogLook &look,
              const char *caption, const PixelRect &rc, int caption_width,
              const WindowStyle style);
  ~WndProperty() noexcept override;

  const DialogLook &GetLook() const noexcept { return look; }

  DataField *GetDataField() const noexcept { return data_field.get(); }

  /** Takes ownership, lays out, refreshes. */
  void SetDataField(DataField *df) noexcept;
  void SetDataField(std::unique_ptr<DataField> df) noexcept {
    SetDataField(df.release());
  }

  void RefreshDisplay() noexcept;

  const std::string &GetText() const noexcept { return value; }
  void SetText(const char *text) noexcept;

  /** For a float field: the value converted to the group's user unit. */
  void SetValueUserUnit(double system_value, UnitGroup group) noexcept;

  bool IsReadOnly() const noexcept { return read_only; }
  void SetReadOnly(bool value = true) noexcept { read_only = value; }
  void SetEditCallback(EditCallback c) noexcept {
    edit_callback = std::move(c);
  }
  void SetAlignment(unsigned a) noexcept { alignment = a; }
  void SetWarning(bool value) noexcept;
  bool HasWarning() const noexcept { return warning; }
  /** Paints the value in @p color (none: the look's colour). */
  void SetValueColor(std::optional<Color> color) noexcept;
  const std::optional<Color> &GetValueColor() const noexcept {
    return value_color;
  }

  int GetCaptionWidth() const noexcept { return caption_width; }
  void SetCaptionWidth(int width) noexcept;
  /** The caption's text width plus two paddings. */
  unsigned GetRecommendedCaptionWidth() const noexcept;

  const PixelRect &GetEditRect() const noexcept { return edit_rc; }
  bool IsPressed() const noexcept { return pressed; }

  /** Whether the value fits its box (less four paddings). */
  bool TextFits() const noexcept;

  /** Edits the value (or shows the whole read-only text, or the help). */
  bool BeginEditing();

  void OnResize(PixelSize new_size) override;
  bool OnMouseDown(PixelPoint p) override;
  bool OnMouseMove(PixelPoint p, unsigned keys) override;
  bool OnMouseUp(PixelPoint p) override;
  void OnCancelMode() noexcept override;
  bool OnKeyCheck(unsigned key_code) const override;
  bool OnKeyDown(unsigned key_code) override;
  void OnSetFocus() noexcept override;
  void OnKillFocus() noexcept override;
  void OnPaint(Canvas &canvas) override;

private:
  void UpdateLayout() noexcept;
  void ShowFullText();
};
