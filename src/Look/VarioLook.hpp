#pragma once

#include "Toolkit/Canvas/Pen.hpp"
#include "Toolkit/Image/MaskedIcon.hpp"
#include "Toolkit/Text/Font.hpp"

/** The vario gauge. */
struct VarioLook {
  bool inverse = false, colors = false;

  Color background_color, text_color;
  Color dimmed_color;

  /** bars for climb and sink, each held twice (bar and its text) */
  Color sink_color, climb_color;
  Brush sink_brush, climb_brush;

  /** in the text colour */
  Pen thick_background_pen, thin_background_pen;

  Pen arc_pen;

  MaskedIcon climb_icon;

  /** the InfoBox value font */
  const Font *text_font = nullptr;

  Font scale_font, value_font, small_value_font, label_font;

  /** the size the fonts were fitted to (see ReinitialiseLayout()) */
  unsigned layout_size = 0;
  unsigned scale_percent = 100;

  /** Needs the GL context; throws when a font cannot be loaded. */
  void Initialise(bool inverse, bool colors, unsigned width,
                  const Font &text_font);

  /**
   * Pens and fonts for a gauge of @p width × @p height (0: unknown).
   * The fonts follow c = width, or height × 4 / 5 kept within width …
   * width × 4 / 3 when the height is known.
   */
  void ReinitialiseLayout(unsigned width, unsigned height = 0);
};
