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

  virtual unsigned GetRowHeight() const noexcept = 0;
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
 * Texts in a list row of two lines: a first-row text, a right-aligned
 * first-row text and a second-row text, each in its font, in the
 * canvas's text colour.
 */
class TwoTextRowsRenderer {
  const Font *first_font = nullptr, *second_font = nullptr;
  unsigned padding = 0;
  unsigned first_y = 0, second_y = 0;
  unsigned row_height = 0;

public:
  /** Takes the fonts and computes the row height, which it returns. */
  unsigned CalculateLayout(const Font &first, const Font &second) noexcept;

  unsigned GetRowHeight() const noexcept { return row_height; }

  void DrawFirstRow(Canvas &canvas, const PixelRect &rc,
                    std::string_view text) const noexcept;
  void DrawSecondRow(Canvas &canvas, const PixelRect &rc,
                     std::string_view text) const noexcept;

  /** @return the left edge of the text (for a first-row text left of it) */
  int DrawRightFirstRow(Canvas &canvas, const PixelRect &rc,
                        std::string_view text) const noexcept;
};
