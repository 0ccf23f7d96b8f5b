#pragma once

/* Internal to the text code: the FreeType headers and the library handle. */

#include <ft2build.h>
#include FT_FREETYPE_H

/** The process-wide library of InitialiseFonts(); null before it. */
FT_Library
GetFreeTypeLibrary() noexcept;

/** FreeType's text for an error code. */
const char *
GetFreeTypeErrorString(FT_Error error) noexcept;
