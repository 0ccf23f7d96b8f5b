#pragma once

#include "Foundation/OS/Path.hpp"

#include <array>
#include <span>
#include <vector>

struct FontDescription;

/** The five styles for which a font file is chosen. */
enum class FontStyle : unsigned {
  REGULAR,
  BOLD,
  ITALIC,
  BOLD_ITALIC,
  MONOSPACE,
};

inline constexpr unsigned kFontStyleCount = 5;

/** One chosen file per style; a null path where none was found. */
struct FontFileSet {
  std::array<AllocatedPath, kFontStyleCount> files;

  Path Get(FontStyle style) const noexcept {
    return files[unsigned(style)];
  }
};

/** The fixed candidate file names of a style, in search order. */
[[gnu::const]] std::span<const char *const>
GetFontCandidates(FontStyle style) noexcept;

/**
 * The folders searched for fonts, in order: "fonts" beside the program,
 * the user's font folder ($XDG_DATA_HOME/fonts, default
 * ~/.local/share/fonts), "/usr/share/fonts/truetype",
 * "/usr/share/fonts/TTF", "/usr/share/fonts".  The first two are
 * determined once; a folder that cannot be determined is left out.
 */
std::vector<AllocatedPath>
GetFontFolders();

/** "fonts" beside @p program (a path without separator gives "fonts"). */
AllocatedPath
GetProgramFontFolder(Path program);

/**
 * The first candidate that is an existing regular file: an absolute
 * candidate as it is, a relative one joined to each folder in order.
 * A null path when none exists.
 */
AllocatedPath
FindFontFile(std::span<const char *const> candidates,
             std::span<const AllocatedPath> folders);

/** FindFontFile() for each style. */
FontFileSet
FindFontFiles(std::span<const AllocatedPath> folders);

/**
 * The file for a description: bold italic, then italic, then (when
 * still none) monospace, then bold, and finally regular; each step
 * skipped when its file was not found.  Null when nothing fits.
 */
[[gnu::pure]] Path
ChooseFontFile(const FontFileSet &files,
               const FontDescription &description) noexcept;

/**
 * Initialises the process-wide FreeType library (once), then finds the
 * five files in the font folders and keeps them.  Throws
 * "FT_Init_FreeType() failed".
 */
void
InitialiseFonts();

/** Replaces the chosen files (start-up and tests). */
void
SetFontFiles(FontFileSet &&files) noexcept;

const FontFileSet &
GetFontFiles() noexcept;

/**
 * The fonts found by InitialiseFonts() for scripts the style fonts
 * lack (CJK, Telugu), in the order they are tried.
 */
[[gnu::pure]] std::span<const AllocatedPath>
GetFallbackFontFiles() noexcept;
