#pragma once

#include "Toolkit/Window/PaintWindow.hpp"

#include <cstddef>
#include <string_view>
#include <vector>

class Font;

/**
 * A grid of one byte per cell, row after row, that keeps its characters
 * at their column and row when resized.
 */
class TerminalGrid {
  std::vector<char> cells;
  unsigned columns = 0, rows = 0;

public:
  unsigned GetColumns() const noexcept { return columns; }
  unsigned GetRows() const noexcept { return rows; }
  bool IsEmpty() const noexcept { return cells.empty(); }

  /** Keeps the top-left block that fits; new cells are spaces. */
  void Resize(unsigned new_columns, unsigned new_rows);

  char *GetRow(unsigned row) noexcept {
    return cells.data() + std::size_t(row) * columns;
  }

  std::string_view GetRow(unsigned row) const noexcept {
    return {cells.data() + std::size_t(row) * columns, columns};
  }

  char &At(unsigned column, unsigned row) noexcept {
    return cells[std::size_t(row) * columns + column];
  }

  /** Every row up by one; the last row becomes spaces. */
  void ScrollUp() noexcept;

  /** Every cell a space. */
  void Clear() noexcept;
};

/** The part of the grid that a region repaints. */
struct TerminalPaintRange {
  unsigned first_row, end_row;
  unsigned first_column, end_column;
  /** where the area below the grid starts; bottom of the region = none */
  int fill_top;
};

/**
 * A fixed-pitch character grid, white on black, written by the port
 * monitor.  Bytes outside printable ASCII show as ".".  Only the cells
 * inside a repainted region are drawn.
 */
class TerminalWindow : public PaintWindow {
  const Font &font;

  unsigned cursor_column = 0, cursor_row = 0;

  /** the size of "W" in the font */
  PixelSize cell_size{1, 1};

  TerminalGrid data;

public:
  explicit TerminalWindow(const Font &_font) noexcept :font(_font) {}

  /** Takes the bytes in order: a line feed starts a new line, a carriage
      return is skipped, every other byte fills the cell at the cursor. */
  void Write(const char *bytes, std::size_t length) noexcept;

  /** Spaces everywhere, the cursor home. */
  void Clear() noexcept;

  const TerminalGrid &GetGrid() const noexcept { return data; }
  unsigned GetCursorColumn() const noexcept { return cursor_column; }
  unsigned GetCursorRow() const noexcept { return cursor_row; }
  PixelSize GetCellSize() const noexcept { return cell_size; }

  /** Rows and columns that OnPaintRegion() draws for @p region. */
  [[gnu::pure]] TerminalPaintRange
  GetPaintRange(const PixelRect &region) const noexcept;

  /* PaintWindow */
  void OnPaint(Canvas &canvas) override;
  void OnPaintRegion(Canvas &canvas, const PixelRect &region) override;

  /* Window */
  void OnCreate() override;
  void OnResize(PixelSize new_size) override;

private:
  void Advance() noexcept;
  void NewLine() noexcept;
  void Scroll() noexcept;
};
