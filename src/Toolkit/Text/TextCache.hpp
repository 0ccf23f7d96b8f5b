#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"

#include <optional>
#include <string_view>

class Font;
class GLTexture;

/**
 * Two process-wide least-recently-used caches keyed by font and text:
 * measured sizes (1024 entries) and rendered alpha textures (256
 * entries).  All entries exist from the start; a hit allocates nothing.
 * UI thread only, not locked.
 */
namespace TextCache {

inline constexpr unsigned SIZE_ENTRIES = 1024;
inline constexpr unsigned SIZE_BUCKETS = 701;
inline constexpr unsigned RENDERED_ENTRIES = 256;
inline constexpr unsigned RENDERED_BUCKETS = 211;

/** h = h × 5 + byte (taken signed), unsigned 32-bit. */
[[gnu::pure]] uint32_t
HashText(std::string_view text) noexcept;

/** (font address XOR HashText) modulo @p buckets. */
[[gnu::pure]] unsigned
GetBucket(const Font &font, std::string_view text, unsigned buckets) noexcept;

/** The text's size from the size cache, measured and stored on a miss. */
PixelSize
GetSize(const Font &font, std::string_view text) noexcept;

/** The size of an already rendered texture (a hit counts as use). */
std::optional<PixelSize>
LookupSize(const Font &font, std::string_view text) noexcept;

/**
 * The rendered texture, rendered and stored on a miss.  Null for an
 * empty text, a text of no pixels or when memory runs out.  The pointer
 * stays valid until the entry is evicted: use it at once.
 */
const GLTexture *
Get(const Font &font, std::string_view text) noexcept;

/** Empties both caches, deleting every texture (needs the GL context). */
void
Flush() noexcept;

/**
 * Drops every entry of @p font from both caches.  Called when a font is
 * destroyed or reloaded.
 */
void
Forget(const Font &font) noexcept;

/* inspection, for tests and statistics */

/** Whether the size cache holds the text (not counted as use). */
bool
HasSize(const Font &font, std::string_view text) noexcept;

/** Whether the rendered cache holds the text (not counted as use). */
bool
HasRendered(const Font &font, std::string_view text) noexcept;

unsigned
CountSizes() noexcept;

unsigned
CountRendered() noexcept;

} // namespace TextCache
