#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"
#include "Foundation/OS/Path.hpp"

#include <cstdint>
#include <string_view>

struct FT_FaceRec_;

/** What a look asks for; the file is chosen by Font::Load(). */
struct FontDescription {
  /** pixels */
  unsigned height = 0;
  bool bold = false;
  bool italic = false;
  bool monospace = false;

  constexpr FontDescription() noexcept = default;
  constexpr explicit FontDescription(unsigned _height, bool _bold = false,
                                     bool _italic = false,
                                     bool _monospace = false) noexcept
    :height(_height), bold(_bold), italic(_italic), monospace(_monospace) {}
};

/**
 * One FreeType face of one font file at one pixel height.  The face owns
 * the whole file, read into memory.  Destroying or reloading a font drops
 * its entries from the text caches, so a later font at the same address
 * never finds them.  UI thread only.
 */
class Font {
  FT_FaceRec_ *face = nullptr;

  /* faces of the fallback files at this font's height, opened when a
     text first needs a glyph the face lacks */
  static constexpr unsigned kMaxFallbacks = 4;
  mutable FT_FaceRec_ *fallbacks[kMaxFallbacks]{};
  mutable bool fallbacks_opened = false;

  /** line height: ceil(face height × vertical scale) */
  unsigned height = 0;
  unsigned ascent_height = 0;
  /** rendered height of "M"; the line height without one */
  unsigned capital_height = 0;

public:
  Font() noexcept = default;
  ~Font() noexcept {
    Destroy();
  }

  Font(const Font &) = delete;
  Font &operator=(const Font &) = delete;

  bool IsDefined() const noexcept {
    return face != nullptr;
  }

  /**
   * Chooses the file for @p description among the files found by
   * InitialiseFonts() and loads it.  Throws on failure, leaving the font
   * without a face.
   */
  void Load(const FontDescription &description);

  /** Loads @p path at @p height pixels (face index 0). */
  void LoadFile(Path path, unsigned height);

  void Destroy() noexcept;

  unsigned GetHeight() const noexcept { return height; }
  unsigned GetLineSpacing() const noexcept { return height; }
  unsigned GetAscentHeight() const noexcept { return ascent_height; }
  unsigned GetCapitalHeight() const noexcept { return capital_height; }

  /** Whether the face maps @p ch to a glyph; false without a face. */
  bool HasGlyph(char32_t ch) const noexcept;

  /**
   * Width and height (the line height) of the UTF-8 text; code points
   * without a glyph are skipped.
   */
  PixelSize TextSize(std::string_view text) const noexcept;

  /**
   * Renders the text as 8-bit coverage into @p buffer of
   * @p size.width × @p size.height bytes (cleared first), baseline at
   * the ascent height; glyphs are clipped to the buffer.
   */
  void Render(std::string_view text, PixelSize size,
              uint8_t *buffer) const noexcept;

  /** The face that has a glyph for @p ch (this font's first, then the
      fallbacks), its glyph index in @p index; null when none has. */
  FT_FaceRec_ *FindGlyph(char32_t ch, unsigned &index) const noexcept;

private:
  void OpenFallbacks() const noexcept;
  void CloseFallbacks() noexcept;

  /** Sets a new pixel height on the loaded face. */
  void Resize(unsigned new_height);
  void UpdateMetrics() noexcept;

  friend void FitFontToWidth(FontDescription &, unsigned, std::string_view);
};

/**
 * Chooses the height at which @p text fills @p width and stores it in
 * @p description.  An empty text takes the start height.  The doubling
 * search stops once the height exceeds the width or reaches
 * kMaxFitFontHeight, so it ends for every text.  Throws when the font
 * cannot be loaded.
 */
void
FitFontToWidth(FontDescription &description, unsigned width,
               std::string_view text);

inline constexpr unsigned kMaxFitFontHeight = 1024;
