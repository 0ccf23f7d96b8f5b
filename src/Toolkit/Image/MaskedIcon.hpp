#pragma once

#include "Bitmap.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

class Canvas;

/**
 * An icon with a display size and a hot spot, chosen among up to four
 * density variants.  Grey icons are drawn inverted on dark backgrounds
 * when scaled or centred.
 */
class MaskedIcon {
  Bitmap bitmap;
  /** the display size */
  PixelSize size{0, 0};
  /** the hot spot, subtracted from the drawing position */
  PixelPoint origin{0, 0};
  bool keep_colours = false;

public:
  bool IsDefined() const noexcept { return bitmap.IsDefined(); }
  PixelSize GetSize() const noexcept { return size; }
  PixelPoint GetOrigin() const noexcept { return origin; }
  bool KeepsColours() const noexcept { return keep_colours; }

  /**
   * Loads the variant that suits the screen density (the base is for
   * 96 dpi, then 160, 320, 480; a missing one falls back to the next
   * smaller) and scales it to the layout.  With @p center the hot spot
   * is the middle.  Throws on a damaged resource.
   */
  void LoadResource(BitmapResourceId base, BitmapResourceId v160,
                    BitmapResourceId v320, BitmapResourceId v480,
                    bool center = false);

  /** The same by resource name with the "_MDPI", "_XHDPI" and "_XXHDPI" variants. */
  void LoadResource(const char *name, bool center = false);

  /**
   * As LoadResource() by name, but the picture is the largest variant
   * (the size stays the one the density gives): for an icon drawn well
   * above its size.
   */
  void LoadSharpResource(const char *name, bool center = false);

  /** The size at @p height, keeping the aspect; the own size for 0. */
  [[gnu::pure]] PixelSize GetScaledSize(unsigned height) const noexcept;

  void Draw(Canvas &canvas, PixelPoint pos) const noexcept;
  void DrawScaled(Canvas &canvas, PixelPoint pos,
                  unsigned height) const noexcept;
  void DrawCentered(Canvas &canvas, const PixelRect &rc) const noexcept;

private:
  void DrawTexture(Canvas &canvas, const PixelRect &dest,
                   bool invert) const noexcept;
  bool IsInverted(const Canvas &canvas) const noexcept;
};

/**
 * The density (96, 160, 320 or 480) of the variant chosen for @p dpi
 * among those present (the base is always taken as present).
 */
[[gnu::const]] unsigned
ChooseIconDensity(unsigned dpi, bool has160, bool has320,
                  bool has480) noexcept;

/**
 * The density of the screen as icons see it: Layout::font_dpi, × 3 / 2
 * on a small screen.
 */
[[gnu::pure]] unsigned
GetIconDpi() noexcept;

/**
 * The scale (1024 = 1.0) of an icon of @p density:
 * ((font_scale × 110592) >> 10) / (3 × density).
 */
[[gnu::const]] unsigned
GetIconScale(unsigned font_scale, unsigned density) noexcept;
