#pragma once

#include "Toolkit/Canvas/Pen.hpp"
#include "Toolkit/Image/MaskedIcon.hpp"

class Font;

/** The map overlays: map scale and contour spacing. */
struct OverlayLook {
  MaskedIcon map_scale_left_icon, map_scale_right_icon, contour_spacing_icon;

  /** the bold shared font */
  const Font *font = nullptr;

  /** dark grey, and white for the halo */
  Pen overlay_pen, overlay_halo_pen;

  /** Needs the GL context; throws on a damaged resource. */
  void Initialise(const Font &font);
};
