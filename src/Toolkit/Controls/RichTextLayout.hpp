#pragma once

#include "RichTextDocument.hpp"
#include "Toolkit/Canvas/Color.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"
#include "Foundation/Resources/Resources.hpp"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Font;

/*
 * Laying out a rich text document for a width: word wrap, segments,
 * line heights, image sizes and the band of the off-screen cache.  Plain
 * code without a GL context; RichTextWindow paints what it computes.
 */

/** One wrapped line: a byte range of the document's text. */
struct WrappedTextLine {
  std::size_t offset, length;

  constexpr bool operator==(const WrappedTextLine &) const noexcept = default;
};

/** A piece of a line in one style. */
struct RichTextSegment {
  std::size_t begin, end;
  /** the link number, or -1 */
  int link = -1;
  /** the index of the styled span, or -1 */
  int span = -1;
};

struct SegmentedLine {
  std::vector<RichTextSegment> segments;
  /** where the continuation lines of this list item start, right of the
      margin */
  unsigned hanging_indent = 0;
  /** where this line starts, right of the margin */
  unsigned x_offset = 0;
};

/** The document's fonts; resolve them before use. */
struct RichTextFonts {
  const Font *normal = nullptr, *bold = nullptr;
  const Font *heading1 = nullptr, *heading2 = nullptr;

  /** A missing heading or bold font replaced by bold, then normal. */
  [[gnu::pure]] RichTextFonts Resolved() const noexcept;

  /** The font of a span kind (0 = plain text); resolved fonts only. */
  [[gnu::pure]] const Font &ForKind(unsigned kind) const noexcept;
};

/** Sizes that derive from the layout values and the normal font. */
struct RichTextMetrics {
  /** m: left, right, top and bottom */
  unsigned margin;
  unsigned space_width;
  unsigned normal_height;
  unsigned checkbox_size, checkbox_indent;
  /** e: added to every line height with enlarged controls */
  unsigned line_extra;
  bool enlarged;

  static RichTextMetrics Compute(const Font *normal) noexcept;
};

/** The side of a check box drawn next to text of @p font_height. */
[[gnu::pure]] unsigned
GetCheckBoxSize(unsigned font_height) noexcept;

/** The room a check box takes: its side and a gap. */
[[gnu::pure]] unsigned
GetCheckBoxIndent(unsigned font_height) noexcept;

/**
 * Makes the text of every check-box span exactly @p n spaces (cutting or
 * padding at its end) and moves every later position (spans, links,
 * images and admonitions) by the same amount.
 */
void
ApplyCheckBoxPlaceholders(RichTextDocument &doc, unsigned n);

/**
 * Cuts @p text into lines of at most @p width pixels in @p font: at line
 * feeds, then after the last word that fits; a word wider than the line
 * is cut after the longest fitting prefix of whole UTF-8 characters (at
 * least one character).
 */
std::vector<WrappedTextLine>
WrapText(std::string_view text, const Font &font, unsigned width);

/** The size of an image by its source ({0, 0} when it does not load). */
using RichTextImageSize = std::function<PixelSize(const std::string &source)>;

/**
 * The built-in bitmap for an image source: only "resource:NAME" loads,
 * from "NAME_RGBA" when that exists, else "NAME".
 */
[[gnu::pure]] BitmapResourceId
FindRichTextImage(std::string_view source) noexcept;

/** A block image of @p bitmap size in a column, capped in height by
    the window height. */
[[gnu::pure]] PixelSize
ScaleBlockImage(PixelSize bitmap, unsigned column,
                unsigned window_height) noexcept;

/** An inline image drawn @p height pixels high. */
[[gnu::pure]] PixelSize
ScaleInlineImage(PixelSize bitmap, unsigned height) noexcept;

/** The gap after an inline image. */
[[gnu::pure]] unsigned
GetInlineImageGap() noexcept;

struct RichTextColors {
  Color text, link, bullet, checkbox_outline, checkbox_tick, focus;

  static RichTextColors Get(bool dark_mode) noexcept;

  /** The heading colour after an admonition (or none). */
  static Color Heading(bool dark_mode, const Admonition *admonition) noexcept;
};

/** The admonition that colours a heading starting at @p position. */
[[gnu::pure]] const Admonition *
FindAdmonition(const RichTextDocument &doc, std::size_t position) noexcept;

struct RichTextLine {
  WrappedTextLine wrapped;
  SegmentedLine segmented;
  /** below the top margin */
  unsigned y;
  unsigned height;
  /** images placed on this line (indexes into the document's images) */
  std::vector<unsigned> images;
  bool block_images;
};

/**
 * The layout of one document for one window width.
 */
class RichTextLayout {
  std::vector<RichTextLine> lines;
  unsigned window_width = 0;
  unsigned text_width = 0;
  unsigned content_height = 0;
  bool valid = false;

public:
  void Clear() noexcept {
    lines.clear();
    content_height = 0;
    text_width = 0;
    valid = false;
  }

  bool IsValidFor(unsigned width) const noexcept {
    return valid && width == window_width;
  }

  /**
   * Lays the document out for a window of @p width: wrap, segments,
   * heights.  Nothing is laid out without a normal font or when the
   * width leaves no room inside the margins.
   *
   * @param window_height caps the height of block images
   */
  void Build(const RichTextDocument &doc, const RichTextFonts &fonts,
             const RichTextMetrics &metrics, unsigned width,
             unsigned window_height, const RichTextImageSize &image_size);

  const std::vector<RichTextLine> &GetLines() const noexcept {
    return lines;
  }

  /** The width available to text. */
  unsigned GetTextWidth() const noexcept { return text_width; }

  /** Last offset + last height + both margins; 0 when nothing is laid
      out. */
  unsigned GetContentHeight() const noexcept { return content_height; }

  /** The first line that reaches below @p top (content coordinates,
      margin included), by bisection. */
  [[gnu::pure]] std::size_t
  FindFirstLine(int top, unsigned margin) const noexcept;
};

/**
 * Which part of the content the off-screen band holds, and when it must
 * be repainted.
 */
class RichTextBand {
  int origin = 0;
  unsigned height = 0;
  bool dirty = true;

public:
  int GetOrigin() const noexcept { return origin; }
  unsigned GetHeight() const noexcept { return height; }
  bool IsDirty() const noexcept { return dirty; }

  void MarkDirty() noexcept { dirty = true; }
  void MarkClean() noexcept { dirty = false; }

  /** The band height for a visible height and the content height. */
  [[gnu::pure]] static unsigned
  CalculateHeight(unsigned visible, unsigned content) noexcept;

  /**
   * Fits the band to the visible range [@p top, @p top + @p visible) of
   * a content of @p content pixels.  A new band height marks it dirty
   * (the buffer is made anew).
   *
   * @return true when the band must be repainted (its origin may have
   * moved to centre the visible range)
   */
  bool Update(int top, unsigned visible, unsigned content) noexcept;
};
