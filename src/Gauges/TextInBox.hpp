#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"

#include <array>
#include <cstdint>
#include <string_view>

class Canvas;

/**
 * The collision map of one frame's labels: 32 bands of 128 rows, each
 * remembering at most 64 boxes.  Labels placed earlier win.
 */
class LabelBlock {
public:
  static constexpr unsigned BANDS = 32;
  static constexpr unsigned BAND_CAPACITY = 64;

private:
  struct Band {
    unsigned count = 0;
    std::array<PixelRect, BAND_CAPACITY> boxes;

    [[gnu::pure]] bool Overlaps(const PixelRect &rc) const noexcept;
    void Add(const PixelRect &rc) noexcept {
      /* a full band drops the box; the label is still drawn */
      if (count < BAND_CAPACITY)
        boxes[count++] = rc;
    }
  };

  std::array<Band, BANDS> bands;

public:
  void Reset() noexcept {
    for (auto &band : bands)
      band.count = 0;
  }

  /** False when @p rc overlaps a recorded box, else records it. */
  bool Check(const PixelRect &rc) noexcept;
};

/** How TextInBox() places and draws a text. */
struct TextInBoxMode {
  enum Shape : std::uint8_t {
    PLAIN = 0,
    WHITE_BOX = 1,
    OUTLINED = 2,
    OUTLINED_INVERTED = 3,
    ROUNDED_WHITE = 4,
    ROUNDED_BLACK = 5,
    PILL = 6,
  };

  enum Align : std::uint8_t { LEFT = 0, CENTER = 1, RIGHT = 2 };
  enum Vertical : std::uint8_t { ABOVE = 0, MIDDLE = 1, BELOW = 2 };

  std::uint8_t shape = PLAIN;
  std::uint8_t align = LEFT;
  std::uint8_t vertical = ABOVE;
  /* keep the box inside the given rectangle */
  std::uint8_t move_in_view = 0;

  /** From the packed form: byte 0 shape, 1 alignment, 2 vertical, 3 keep. */
  static constexpr TextInBoxMode FromPacked(std::uint32_t v) noexcept {
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
            std::uint8_t(v >> 24)};
  }
};

struct TextInBoxPlacement {
  /* the box drawn around the text (and checked against the label block) */
  PixelRect box;
  /* where the text's top left goes */
  PixelPoint text;
};

/**
 * Where a text of @p size goes for @p mode at @p p, with the layout
 * padding @p padding, kept inside @p map_rect when the mode asks.
 */
[[gnu::pure]] TextInBoxPlacement
PlaceTextInBox(PixelSize size, PixelPoint p, TextInBoxMode mode,
               const PixelRect &map_rect, unsigned padding) noexcept;

/** @p text, or "?" when it is empty or not valid UTF-8. */
[[gnu::pure]] std::string_view
TextInBoxText(const char *text) noexcept;

/**
 * Draws @p text at @p p in the canvas font.  False when @p label_block
 * rejected the box (nothing drawn).
 */
bool
TextInBox(Canvas &canvas, const char *text, PixelPoint p, TextInBoxMode mode,
          const PixelRect &map_rect, LabelBlock *label_block) noexcept;

/** The text over a halo: black on white, or white on black (@p inverse). */
void
DrawOutlinedText(Canvas &canvas, std::string_view text, PixelPoint p,
                 bool inverse) noexcept;

/** The halo radius of outlined text in a font @p font_height high. */
[[gnu::const]] unsigned
OutlineRadius(unsigned font_height, bool epaper) noexcept;
