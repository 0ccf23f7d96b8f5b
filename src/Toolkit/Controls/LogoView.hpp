#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"
#include "Toolkit/Image/Bitmap.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Foundation/Util/Hook.hpp"

#include <string>

class Canvas;

/**
 * The program's full version text that logo views print in their
 * corner.  Default: empty, nothing is printed; the shell installs the
 * real one.
 */
inline Hook<std::string()> logo_version_text{[] { return std::string(); }};

/**
 * The program's logo and title, drawn scaled to fit a rectangle in one
 * of three sizes.  The bitmaps are loaded when the view is constructed
 * (needs the GL context); one that fails to load is skipped.
 */
class LogoView {
public:
  /** normal, HD and UHD bitmaps */
  enum class SizeClass { SMALL, MEDIUM, LARGE };

  enum class Shape { LANDSCAPE, PORTRAIT, SQUARE };

  /** Where logo and title go; the title rectangle is empty for a square. */
  struct Placement {
    PixelRect logo, title;
  };

private:
  Bitmap logo, big_logo, huge_logo;
  Bitmap title, big_title, huge_title;
  Bitmap logo_rgba, big_logo_rgba, huge_logo_rgba;
  Bitmap title_rgba, big_title_rgba, huge_title_rgba;
  Bitmap big_white_title, huge_white_title;

  /** for the version text */
  Font font;

public:
  /** Throws on a damaged resource. */
  LogoView();
  ~LogoView() noexcept;

  LogoView(const LogoView &) = delete;
  LogoView &operator=(const LogoView &) = delete;

  [[gnu::const]] static Shape GetShape(PixelSize size) noexcept;

  /** The size class of a rectangle, before the loaded bitmaps count. */
  [[gnu::const]] static SizeClass GetSizeClass(PixelSize size) noexcept;

  /**
   * Logo and title (@p logo_size, @p title_size) in @p rc: side by side
   * in landscape, logo over title in portrait, the logo alone in a
   * square; enlarged by a whole factor when that still leaves a margin
   * of 8 pixels.
   */
  [[gnu::pure]] static Placement
  Place(const PixelRect &rc, PixelSize logo_size,
        PixelSize title_size) noexcept;

  /** The size class used for @p size with the bitmaps that loaded. */
  [[gnu::pure]] SizeClass GetUsedSizeClass(PixelSize size) const noexcept;

  /**
   * Draws logo and title into @p rc (nothing when no bitmap loaded).
   * @param white the white title variant and a white version text, for
   * dark backgrounds
   */
  void Draw(Canvas &canvas, const PixelRect &rc, bool white) const noexcept;
};
