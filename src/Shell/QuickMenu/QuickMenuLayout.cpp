#include "QuickMenuLayout.hpp"

#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace QuickMenuLayout {

unsigned
CalculateColumns(unsigned width, unsigned column_width) noexcept
{
  const unsigned n = column_width > 0 ? width / column_width : 0;
  if (n > 7)
    return 7;
  if (n <= 3)
    return 3;
  return n % 2 == 0 ? n - 1 : n;
}

unsigned
GetColumnWidth() noexcept
{
  return Layout::pt_scale * 110 / 1024;
}

std::vector<Cell>
Arrange(std::span<const Place> places, unsigned columns)
{
  const int c = int(columns);
  struct Want {
    std::size_t index;
    int cell;
  };
  std::vector<Want> placed, overflow;
  int max_row = -1;

  for (std::size_t i = 0; i < places.size(); ++i) {
    const int w = places[i].grid_width != 0 ? places[i].grid_width : c;
    const int k = places[i].position > 0 ? places[i].position - 1 : 0;
    const int x = k % w + (c - w) / 2;
    const int y = k / w;
    if (x >= 0 && x < c) {
      placed.push_back({i, x + c * y});
      max_row = std::max(max_row, y);
    } else
      overflow.push_back({i, c * y});
  }

  auto by_cell = [](const Want &a, const Want &b) { return a.cell < b.cell; };
  std::stable_sort(placed.begin(), placed.end(), by_cell);
  std::stable_sort(overflow.begin(), overflow.end(), by_cell);

  std::vector<bool> taken;
  auto take = [&](int from) {
    int n = from;
    while (n < int(taken.size()) && taken[n])
      ++n;
    if (n >= int(taken.size()))
      taken.resize(n + 1, false);
    taken[n] = true;
    return n;
  };

  std::vector<Cell> cells(places.size());
  for (const auto &p : placed) {
    const int n = take(p.cell);
    cells[p.index] = {n % c, n / c};
  }
  const int overflow_start = c * (max_row + 1);
  for (const auto &p : overflow) {
    const int n = take(overflow_start);
    cells[p.index] = {n % c, n / c};
  }
  return cells;
}

/* Chinese and Japanese text wraps between any two characters */
static bool
BreaksBetweenCharacters(std::string_view word) noexcept
{
  for (std::size_t i = 0; i < word.size();) {
    const unsigned char lead = word[i];
    const std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4
      : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    char32_t c = n == 1 ? lead : lead & (0x7F >> n);
    for (std::size_t k = 1; k < n && i + k < word.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(word[i + k]) & 0x3F);
    if ((c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
        (c >= 0xFF00 && c <= 0xFF60) || (c >= 0x20000 && c <= 0x2FFFF))
      return true;
    i += n;
  }
  return false;
}

bool
WordsFit(const Font &font, std::string_view caption, unsigned width) noexcept
{
  while (!caption.empty()) {
    const auto end = caption.find_first_of(" \n");
    const std::string_view word = caption.substr(0, end);
    if (!word.empty() && !BreaksBetweenCharacters(word) &&
        font.TextSize(word).width > width)
      return false;
    if (end == caption.npos)
      break;
    caption.remove_prefix(end + 1);
  }
  return true;
}

unsigned
CalculateVisibleRows(unsigned height, unsigned row_height,
                     unsigned rows) noexcept
{
  unsigned v;
  if (row_height == 0)
    v = 5;
  else if (height < row_height)
    v = 1;
  else
    v = height / row_height;
  return std::min(v, std::max(rows, 5u));
}

unsigned
ScrollToShow(unsigned first, unsigned visible, unsigned rows,
             unsigned f) noexcept
{
  if (visible >= rows)
    return 0;
  const unsigned m = visible > 2 ? 1 : 0;
  unsigned result;
  if (f < first + m)
    result = f < m ? 0 : f - m;
  else if (f + m >= first + visible)
    result = f + m - visible + 1;
  else
    result = first;
  return std::min(result, rows - visible);
}

unsigned
ScrollToCentre(unsigned visible, unsigned rows, unsigned f) noexcept
{
  if (visible >= rows)
    return 0;
  const unsigned result = f < visible / 2 ? 0 : f - visible / 2;
  return std::min(result, rows - visible);
}

int
FindNeighbour(std::span<const Cell> cells, int from,
              unsigned direction) noexcept
{
  if (from < 0 || std::size_t(from) >= cells.size() || direction > 3)
    return -1;

  const Cell f = cells[from];
  int best = -1, best_cost = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (int(i) == from)
      continue;
    const Cell &c = cells[i];
    int along, across;
    switch (direction) {
    case 0: along = f.column - c.column; across = c.row - f.row; break;
    case 1: along = c.column - f.column; across = c.row - f.row; break;
    case 2: along = f.row - c.row; across = c.column - f.column; break;
    default: along = c.row - f.row; across = c.column - f.column; break;
    }
    if (along <= 0)
      continue;
    const int cost = along + 3 * std::abs(across);
    if (best < 0 || cost < best_cost) {
      best = int(i);
      best_cost = cost;
    }
  }
  return best;
}

} // namespace QuickMenuLayout
