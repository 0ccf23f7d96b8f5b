#include "GridPager.hpp"

unsigned
GridPager::LastPage() const noexcept
{
  const unsigned s = PageSize();
  if (count == 0 || s == 0)
    return 0;
  return (count + s - 1) / s - 1;
}

unsigned
GridPager::RowsOn(unsigned page) const noexcept
{
  const unsigned s = PageSize();
  if (s == 0 || page * s >= count)
    return 0;
  const unsigned n = count - page * s < s ? count - page * s : s;
  return (n + columns - 1) / columns;
}

bool
GridPager::IsSelectable(int i) const noexcept
{
  return i >= 0 && unsigned(i) < count && (!is_enabled || is_enabled(i));
}

int
GridPager::FirstSelectableInRow(unsigned page, unsigned row) const noexcept
{
  for (unsigned c = 0; c < columns; ++c) {
    const unsigned i = Index(page, row, c);
    if (i >= count)
      break;
    if (IsSelectable(i))
      return i;
  }
  return -1;
}

int
GridPager::FirstSelectableOnPage(unsigned page) const noexcept
{
  const unsigned n = RowsOn(page);
  for (unsigned r = 0; r < n; ++r)
    if (const int i = FirstSelectableInRow(page, r); i >= 0)
      return i;
  return -1;
}

int
GridPager::FindInRow(unsigned page, unsigned row, unsigned direction) const noexcept
{
  int i;
  if (direction == NEXT)
    i = Index(page, row, 0);
  else {
    unsigned last = Index(page, row, columns - 1);
    if (last >= count)
      last = count - 1;
    i = last;
  }

  if (IsSelectable(i))
    return i;
  if (const int j = FirstSelectableInRow(page, row); j >= 0)
    return j;
  const unsigned n = RowsOn(page);
  return n > 0 ? FirstSelectableInRow(page, n - 1) : -1;
}

int
GridPager::ChangePage(unsigned direction, int focused) noexcept
{
  if (PageSize() == 0 || direction > NEXT || count == 0)
    return -1;

  const bool has_focus = focused >= 0 && unsigned(focused) < count;
  unsigned r = has_focus ? RowOf(focused) : 0;

  const unsigned last = LastPage();
  unsigned target;
  if (direction == PREVIOUS)
    target = current_page == 0 ? last : current_page - 1;
  else
    target = current_page >= last ? 0 : current_page + 1;

  /* coming back from a short page: return to the row the focus had
     before it was moved up there */
  bool used_remembered = false;
  if (has_focus && remembered_row != 0 &&
      r + 1 == RowsOn(current_page)) {
    target = previous_page;
    r = remembered_row;
    used_remembered = true;
  }

  const unsigned old_current = current_page, old_previous = previous_page,
    old_remembered = remembered_row;
  previous_page = current_page;
  current_page = target;

  unsigned target_row = r;
  const unsigned target_rows = RowsOn(target);
  if (r >= target_rows) {
    target_row = target_rows > 0 ? target_rows - 1 : 0;
    if (!used_remembered)
      remembered_row = r;
  } else if (!used_remembered)
    remembered_row = 0;

  int found = FindInRow(target, target_row, direction);
  if (found < 0)
    found = FirstSelectableOnPage(target);
  if (found < 0) {
    for (unsigned p = 0; p <= last; ++p) {
      found = FirstSelectableOnPage(p);
      if (found >= 0) {
        current_page = p;
        break;
      }
    }
  }

  if (found < 0) {
    current_page = old_current;
    previous_page = old_previous;
    remembered_row = old_remembered;
    return -1;
  }

  return found;
}

int
GridPager::FindHorizontalNeighbour(unsigned i, unsigned direction) const noexcept
{
  const unsigned page = PageOf(i), row = RowOf(i);
  int c = ColumnOf(i);
  const int step = direction == LEFT ? -1 : 1;
  for (c += step; c >= 0 && unsigned(c) < columns; c += step) {
    const unsigned j = Index(page, row, c);
    if (j >= count)
      break;
    if (IsSelectable(j))
      return j;
  }
  return -1;
}

bool
GridPager::IsRowEdge(unsigned i, unsigned direction) const noexcept
{
  if (direction == LEFT)
    return ColumnOf(i) == 0;
  return ColumnOf(i) + 1 == columns || i + 1 == count;
}

int
GridPager::FindVerticalNeighbour(unsigned i, unsigned direction) const noexcept
{
  const unsigned page = PageOf(i), column = ColumnOf(i);
  const int n = RowsOn(page);
  const int step = direction == UP ? -1 : 1;

  auto at = [&](int row) -> int {
    const unsigned j = Index(page, row, column);
    return j < count && IsSelectable(j) ? int(j) : -1;
  };

  for (int row = int(RowOf(i)) + step; row >= 0 && row < n; row += step)
    if (const int j = at(row); j >= 0)
      return j;

  /* wrap within the column of this page */
  if (direction == UP) {
    for (int row = n - 1; row >= 0; --row)
      if (const int j = at(row); j >= 0)
        return j;
  } else {
    for (int row = 0; row < n; ++row)
      if (const int j = at(row); j >= 0)
        return j;
  }
  return -1;
}

int
GridPager::MoveFocus(unsigned direction, int focused) noexcept
{
  if (PageSize() == 0 || direction > DOWN)
    return -1;

  if (focused < 0 || unsigned(focused) >= count)
    return direction <= RIGHT ? ChangePage(direction, -1) : -1;

  const unsigned i = focused;
  int found;
  if (direction <= RIGHT) {
    found = FindHorizontalNeighbour(i, direction);
    if (found < 0) {
      if (!IsRowEdge(i, direction))
        return -1;
      if (count > PageSize())
        return ChangePage(direction, focused);

      /* wrap within the row */
      const unsigned page = PageOf(i), row = RowOf(i);
      if (direction == RIGHT) {
        found = FirstSelectableInRow(page, row);
      } else {
        for (int c = columns - 1; c >= 0 && found < 0; --c) {
          const unsigned j = Index(page, row, c);
          if (j < count && IsSelectable(j))
            found = j;
        }
      }
    }
  } else
    found = FindVerticalNeighbour(i, direction);

  return found == focused ? -1 : found;
}
