#pragma once

#include <span>
#include <string_view>
#include <vector>

class Font;

/** Where the buttons of the dynamic quick menu go. */
namespace QuickMenuLayout {

struct Place {
  /** 0 = the real column count */
  int grid_width = 0;
  /** 1-based cell counted row by row in grid_width; 0 = none */
  int position = 0;
};

struct Cell {
  int column = 0, row = 0;

  bool operator==(const Cell &) const noexcept = default;
};

/** 3, 5 or 7 columns for a field @p width pixels wide with columns of
    @p column_width pixels. */
[[gnu::const]] unsigned
CalculateColumns(unsigned width, unsigned column_width) noexcept;

/** The width of one column: 110 points in pixels. */
[[gnu::pure]] unsigned
GetColumnWidth() noexcept;

std::vector<Cell>
Arrange(std::span<const Place> places, unsigned columns);

/** Whether each word of @p caption (split at blanks and line breaks)
    is at most @p width pixels wide in @p font, so that wrapping never
    breaks inside a word; Chinese and Japanese words, which wrap between
    their characters, always fit. */
bool
WordsFit(const Font &font, std::string_view caption, unsigned width) noexcept;

[[gnu::const]] unsigned
CalculateVisibleRows(unsigned height, unsigned row_height,
                     unsigned rows) noexcept;

/** The first row that keeps row @p f visible (with a margin). */
[[gnu::const]] unsigned
ScrollToShow(unsigned first, unsigned visible, unsigned rows,
             unsigned f) noexcept;

/** The first row that puts row @p f in the middle. */
[[gnu::const]] unsigned
ScrollToCentre(unsigned visible, unsigned rows, unsigned f) noexcept;

/** The nearest cell from cell @p from in @p direction (0 left, 1 right,
    2 up, 3 down), preferring the same row or column; -1 for none. */
[[gnu::pure]] int
FindNeighbour(std::span<const Cell> cells, int from,
              unsigned direction) noexcept;

} // namespace QuickMenuLayout
