#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"

#include <optional>
#include <string_view>

class Font;
class GLTexture;

/**
 * One process-wide alpha texture of 1024 × 1024 texels holding rendered
 * texts side by side in rows, so that many texts draw in one call.  An
 * entry is the texture's image of the text exactly, a texel apart from
 * its neighbours.  When a text no longer fits, the caller draws what it
 * holds, calls Clear() and asks again.  At most MAX_ENTRIES entries;
 * UI thread only, emptied with the text cache.
 */
namespace TextAtlas {

inline constexpr unsigned SIZE = 1024;
inline constexpr unsigned MAX_ENTRIES = 2048;

/**
 * Where the text lies in the texture, rendered and stored on a miss;
 * nothing for an empty text, one of no pixels, or one that does not fit
 * now (after Clear() only one wider or taller than the texture).
 */
std::optional<PixelRect>
Get(const Font &font, std::string_view text) noexcept;

/** The texture (null before the first entry or without memory). */
const GLTexture *
GetTexture() noexcept;

/** Drops every entry; the texture stays allocated. */
void
Clear() noexcept;

/** Drops every entry and the texture (needs the GL context). */
void
Flush() noexcept;

/** Drops the entries of @p font (addresses compared only). */
void
Forget(const Font &font) noexcept;

[[gnu::pure]] unsigned
CountEntries() noexcept;

} // namespace TextAtlas
