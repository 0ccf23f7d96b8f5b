#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"

#include <functional>
#include <string_view>

class Canvas;
class Font;

/** Paints the rows of a list control. */
class ListItemRenderer {
public:
  virtual ~ListItemRenderer() noexcept = default;

  virtual void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                           unsigned index) noexcept = 0;

  /** 0 = the font height plus padding. */
  virtual unsigned GetRowHeight() const noexcept {
    return 0;
  }
};

/** A row painter given as a function, with a fixed row height. */
class FunctionListItemRenderer final : public ListItemRenderer {
public:
  using Function =
    std::function<void(Canvas &canvas, const PixelRect &rc, unsigned index)>;

private:
  Function function;
  unsigned row_height;

public:
  FunctionListItemRenderer(Function _function, unsigned _row_height) noexcept
    :function(std::move(_function)), row_height(_row_height) {}

  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned index) noexcept override {
    if (function)
      function(canvas, rc, index);
  }

  unsigned GetRowHeight() const noexcept override {
    return row_height;
  }
};

/**
 * One line of text in a list row, with columns and right-aligned texts
 * that never overwrite the left ones.
 */
class TextRowRenderer {
  const Font *font = nullptr;
  int left_padding = 0;
  int text_top = 0;

public:
  /**
   * Takes the font and returns the row height: the text with its
   * padding, at least the maximum control height.
   */
  unsigned CalculateLayout(const Font &font) noexcept;

  int GetLeftPadding() const noexcept { return left_padding; }
  int GetTextTop() const noexcept { return text_top; }

  /** The text at the left, clipped to the row. */
  void DrawTextRow(Canvas &canvas, const PixelRect &rc,
                   std::string_view text) const noexcept;

  /** Where the column after @p text may start (at most rc.right). */
  int NextColumn(Canvas &canvas, const PixelRect &rc,
                               std::string_view text) const noexcept;

  /** DrawTextRow(), then NextColumn(). */
  int DrawColumn(Canvas &canvas, const PixelRect &rc,
                 std::string_view text) const noexcept;

  /**
   * The text right-aligned; nothing when it would start left of the
   * row (rc.right is returned).  Returns the right edge left for other
   * texts.
   */
  int DrawRightColumn(Canvas &canvas, const PixelRect &rc,
                      std::string_view text) const noexcept;

  /** Where DrawRightColumn() would leave the right edge, without drawing. */
  int PreviousRightColumn(Canvas &canvas, const PixelRect &rc,
                                        std::string_view text) const noexcept;

private:
  int TextWidth(Canvas &canvas,
                              std::string_view text) const noexcept;
};

/**
 * Texts in a list row of two lines: a title in the first font and
 * details in the second (small) font, each line with a right-aligned
 * text in the small font.  A right text that would reach the left text
 * drawn in its line of the same row is left out.
 */
class TwoTextRowsRenderer {
  const Font *first_font = nullptr, *second_font = nullptr;
  int padding = 0;
  int first_y = 0, second_y = 0;
  unsigned row_height = 0;

  /* the right ends of the left texts of the row at current_row_top
     (0 = none drawn yet) */
  int current_row_top = 0;
  int first_right = 0, second_right = 0;

public:
  /** Takes the fonts and computes the row height, which it returns. */
  unsigned CalculateLayout(const Font &first, const Font &second) noexcept;

  unsigned GetRowHeight() const noexcept { return row_height; }
  int GetFirstY() const noexcept { return first_y; }
  int GetSecondY() const noexcept { return second_y; }

  /** @return the right end of the text */
  int DrawFirstRow(Canvas &canvas, const PixelRect &rc,
                   std::string_view text) noexcept;
  int DrawSecondRow(Canvas &canvas, const PixelRect &rc,
                    std::string_view text) noexcept;

  /**
   * @return the left edge of the text less the padding, or rc.right
   * when it was left out
   */
  int DrawRightFirstRow(Canvas &canvas, const PixelRect &rc,
                        std::string_view text) noexcept;
  int DrawRightSecondRow(Canvas &canvas, const PixelRect &rc,
                         std::string_view text) noexcept;

private:
  /** A new row resets the extents. */
  void CheckRow(const PixelRect &rc) noexcept;

  int DrawLeft(Canvas &canvas, const PixelRect &rc, const Font *font, int y,
               std::string_view text) noexcept;
  int DrawRight(Canvas &canvas, const PixelRect &rc, int y, int left_right,
                std::string_view text) noexcept;
};
