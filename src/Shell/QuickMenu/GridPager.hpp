#pragma once

#include <functional>

/**
 * The keyboard rules of a paged grid of items: which item gets the
 * focus after a cursor key or a page turn.  Items are numbered row by
 * row and split into pages of columns × rows; the owner says which
 * items can take the focus.
 */
class GridPager {
public:
  enum Direction : unsigned { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3 };
  enum PageDirection : unsigned { PREVIOUS = 0, NEXT = 1 };

  unsigned count = 0, columns = 0, rows = 0;
  unsigned current_page = 0, previous_page = 0;
  /** the row the focus came from before a page turn put it higher;
      0 = none */
  unsigned remembered_row = 0;

  /** whether item i (< count) is enabled */
  std::function<bool(unsigned)> is_enabled;

  unsigned PageSize() const noexcept { return columns * rows; }
  unsigned PageOf(unsigned i) const noexcept { return i / PageSize(); }
  unsigned RowOf(unsigned i) const noexcept { return i % PageSize() / columns; }
  unsigned ColumnOf(unsigned i) const noexcept { return i % PageSize() % columns; }
  unsigned LastPage() const noexcept;
  /** rows used on @p page */
  unsigned RowsOn(unsigned page) const noexcept;

  bool IsSelectable(int i) const noexcept;

  /**
   * Turns the page (0 previous, 1 next) from the focused item
   * @p focused (-1 for none).  Returns the item to focus, or -1 when
   * nothing changes.
   */
  int ChangePage(unsigned direction, int focused) noexcept;

  /** The item to focus after a cursor key, or -1 for no change. */
  int MoveFocus(unsigned direction, int focused) noexcept;

private:
  /** The first item (from the start of @p row on @p page, or -1). */
  int FirstSelectableInRow(unsigned page, unsigned row) const noexcept;
  int FirstSelectableOnPage(unsigned page) const noexcept;
  int FindInRow(unsigned page, unsigned row, unsigned direction) const noexcept;
  int FindHorizontalNeighbour(unsigned i, unsigned direction) const noexcept;
  int FindVerticalNeighbour(unsigned i, unsigned direction) const noexcept;
  bool IsRowEdge(unsigned i, unsigned direction) const noexcept;
  unsigned Index(unsigned page, unsigned row, unsigned column) const noexcept {
    return page * PageSize() + row * columns + column;
  }
};
