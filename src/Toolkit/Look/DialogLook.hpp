#pragma once

#include "ButtonLook.hpp"
#include "Toolkit/Canvas/Pen.hpp"
#include "Toolkit/Image/Bitmap.hpp"
#include "Toolkit/Text/Font.hpp"

/** How dialogs, their controls and lists are drawn. */
struct DialogLook {
  bool dark_mode = false;

  struct {
    Color text_color;
    /** caption background of the topmost dialog when no bitmap is drawn */
    Color background_color;
    /** caption background of a dialog that is not the topmost one */
    Color inactive_background_color;
    /** stretched behind the topmost dialog's caption, with white text */
    Bitmap background_bitmap;
    Font font;
  } caption;

  /** the graded background of a dialog's client area: bottom, top */
  Color background_color, background_gradient_top_color;

  /** text of dialogs */
  Color text_color;

  Brush background_brush;

  struct {
    Color background_color, text_color;
    Pen border_pen;
  } focused;

  struct {
    Color background_color, text_color;

    struct {
      Color background_color, text_color;
    } selected, focused, pressed;
  } list;

  /** The face of check boxes in one state (DrawCheckBox()). */
  struct CheckBoxState {
    /** not drawn when fully transparent */
    Brush box_brush;
    Pen box_pen;
    Brush check_brush;
    Color text_color;
  };

  struct {
    CheckBoxState normal, focused, pressed, disabled;
    Color focus_color;
  } check_box;

  Font text_font, small_font, bold_small_font, bold_font, large_font;

  ButtonLook button;

  /** Builds everything; throws when a font cannot be loaded. */
  void Initialise(bool dark);

  /** Only the fonts, for a new screen size. */
  void ReinitialiseLayout();

  /** The text height m = min(short side / 20, 12 points). */
  [[gnu::pure]] static unsigned GetTextHeight() noexcept;

private:
  void InitialiseFonts();
};
