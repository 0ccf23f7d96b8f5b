#include "TerminalWindow.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Text/Font.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

void
TerminalGrid::Resize(unsigned new_columns, unsigned new_rows)
{
  if (new_columns == columns && new_rows == rows)
    return;

  std::vector<char> fresh(std::size_t(new_columns) * new_rows, ' ');
  const unsigned kept_rows = std::min(rows, new_rows);
  const unsigned kept_columns = std::min(columns, new_columns);
  for (unsigned r = 0; r < kept_rows; ++r)
    std::memcpy(fresh.data() + std::size_t(r) * new_columns,
                cells.data() + std::size_t(r) * columns, kept_columns);

  cells = std::move(fresh);
  columns = new_columns;
  rows = new_rows;
}

void
TerminalGrid::ScrollUp() noexcept
{
  if (rows == 0)
    return;

  std::memmove(cells.data(), cells.data() + columns,
               std::size_t(rows - 1) * columns);
  std::fill_n(GetRow(rows - 1), columns, ' ');
}

void
TerminalWindow::OnCreate()
{
  PaintWindow::OnCreate();

  const PixelSize w = font.TextSize("W");
  /* a font without a face still gives a usable grid */
  cell_size = {std::max(w.width, 1u), std::max(w.height, 1u)};
  cursor_column = cursor_row = 0;
  data.Resize(0, 0);
}

void
TerminalWindow::OnResize(PixelSize new_size)
{
  PaintWindow::OnResize(new_size);

  data.Resize(std::max(new_size.width / cell_size.width, 1u),
              std::max(new_size.height / cell_size.height, 1u));
  cursor_column = std::min(cursor_column, data.GetColumns() - 1);
  cursor_row = std::min(cursor_row, data.GetRows() - 1);
  Invalidate();
}

void
TerminalWindow::Write(const char *bytes, std::size_t length) noexcept
{
  /* not created yet: there is no grid to write into */
  if (data.IsEmpty())
    return;

  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char ch = bytes[i];
    if (ch == '\n') {
      NewLine();
    } else if (ch == '\r') {
      continue;
    } else {
      data.At(cursor_column, cursor_row) =
        ch < 0x20 || ch >= 0x80 ? '.' : char(ch);
      Advance();
    }
  }

  Invalidate();
}

void
TerminalGrid::Clear() noexcept
{
  std::fill(cells.begin(), cells.end(), ' ');
}

void
TerminalWindow::Clear() noexcept
{
  data.Clear();
  cursor_column = cursor_row = 0;
  Invalidate();
}

void
TerminalWindow::Advance() noexcept
{
  if (++cursor_column >= data.GetColumns())
    NewLine();
}

void
TerminalWindow::NewLine() noexcept
{
  cursor_column = 0;
  if (++cursor_row >= data.GetRows()) {
    cursor_row = data.GetRows() - 1;
    Scroll();
  }
}

void
TerminalWindow::Scroll() noexcept
{
  data.ScrollUp();
  Invalidate();
}

TerminalPaintRange
TerminalWindow::GetPaintRange(const PixelRect &region) const noexcept
{
  const unsigned cw = cell_size.width, ch = cell_size.height;
  const unsigned left = unsigned(std::max(region.left, 0));
  const unsigned top = unsigned(std::max(region.top, 0));
  const unsigned right = unsigned(std::max(region.right, 0));
  const unsigned bottom = unsigned(std::max(region.bottom, 0));

  /* right and bottom are exclusive: a region ending at a cell border
     does not reach into the next cell */
  TerminalPaintRange r;
  r.first_row = top / ch;
  r.end_row = std::max(r.first_row,
                       std::min(data.GetRows(), (bottom + ch - 1) / ch));
  r.first_column = left / cw;
  r.end_column = std::max(r.first_column,
                          std::min(data.GetColumns(), (right + cw - 1) / cw));
  r.fill_top = std::max(region.top, int(data.GetRows() * ch));
  return r;
}

void
TerminalWindow::OnPaint(Canvas &canvas)
{
  OnPaintRegion(canvas, GetClientRect());
}

void
TerminalWindow::OnPaintRegion(Canvas &canvas, const PixelRect &region)
{
  canvas.Select(font);
  canvas.SetTextColor(COLOR_WHITE);
  canvas.SetBackgroundTransparent();

  const auto range = GetPaintRange(region);
  const int cw = int(cell_size.width), ch = int(cell_size.height);

  for (unsigned row = range.first_row; row < range.end_row; ++row) {
    const int y = int(row) * ch;
    canvas.DrawFilledRectangle({region.left, y, region.right, y + ch},
                               COLOR_BLACK);
    if (range.first_column < range.end_column)
      canvas.DrawText({int(range.first_column) * cw, y},
                      std::as_const(data).GetRow(row).substr(range.first_column,
                                              range.end_column -
                                              range.first_column));
  }

  if (range.fill_top < region.bottom)
    canvas.DrawFilledRectangle({region.left, range.fill_top,
                                region.right, region.bottom},
                               COLOR_BLACK);
}
