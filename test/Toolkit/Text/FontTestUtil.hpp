#pragma once

#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Text/FontFiles.hpp"

/* Tests use only the Debian DejaVu fonts. */
inline constexpr const char *kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";
inline constexpr const char *kDejaVuRegular =
  "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf";
inline constexpr const char *kDejaVuBold =
  "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";
inline constexpr const char *kDejaVuMono =
  "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

/** The font library and the system's font files, set up once. */
inline void
SetUpFonts()
{
  InitialiseFonts();
}

/** A loaded regular font of @p height pixels. */
inline void
LoadTestFont(Font &font, unsigned height, bool bold = false)
{
  SetUpFonts();
  font.LoadFile(bold ? kDejaVuBold : kDejaVuRegular, height);
}
