#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/** A link: a byte range of the text and where it leads. */
struct MarkdownLink {
  std::size_t begin, end;
  /** a URL or an internal link */
  std::string target;
  /** a radio link's own label ('[label](vhf:...)'), else empty */
  std::string vhf_label = {};
};

/** A byte range of the text drawn in a style of its own. */
struct StyledSpan {
  enum class Kind : uint8_t {
    BOLD = 1,
    HEADING1 = 2,
    HEADING2 = 3,
    /** drawn bold */
    HEADING3 = 4,
    BULLET = 5,
    CHECKBOX = 6,
    CHECKBOX_CHECKED = 7,
  };

  std::size_t begin, end;
  Kind kind;

  constexpr bool IsHeading() const noexcept {
    return kind == Kind::HEADING1 || kind == Kind::HEADING2 ||
      kind == Kind::HEADING3;
  }

  constexpr bool IsCheckBox() const noexcept {
    return kind == Kind::CHECKBOX || kind == Kind::CHECKBOX_CHECKED;
  }

  /** A list item: bullet or check box. */
  constexpr bool IsListMarker() const noexcept {
    return kind == Kind::BULLET || IsCheckBox();
  }
};

/** Colours the heading whose text starts at most 4 bytes after it. */
struct Admonition {
  enum class Type : uint8_t {
    WARNING = 0,
    NOTE = 1,
    IMPORTANT = 2,
    TIP = 3,
    CAUTION = 4,
  };

  std::size_t position;
  Type type;
};

/** An image at a position of the text (where the parser put a space). */
struct MarkdownImage {
  std::size_t position;
  std::string source;
  /** stands on a line of its own (side by side with the other block
      images of that line) rather than flowing with the text */
  bool block = false;
  /** its column among the block images of its line, and their number */
  unsigned column = 0, column_count = 1;
};

/**
 * A formatted document: a UTF-8 text and, by byte positions in it, its
 * links (numbered in order), styled spans, admonitions and images.
 */
struct RichTextDocument {
  std::string text;
  std::vector<MarkdownLink> links;
  std::vector<StyledSpan> spans;
  std::vector<Admonition> admonitions;
  std::vector<MarkdownImage> images;
};
