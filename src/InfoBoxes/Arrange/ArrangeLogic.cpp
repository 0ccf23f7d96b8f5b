#include "ArrangeLogic.hpp"
#include "InfoBoxes/InfoBoxLayout.hpp"
#include "InfoBoxes/InfoBoxWindow.hpp"

#include <cmath>
#include <limits>
#include <utility>

InfoBoxLabels
MakeInfoBoxLabels() noexcept
{
  InfoBoxLabels labels;
  for (unsigned i = 0; i < labels.size(); ++i)
    labels[i] = i + 1;
  return labels;
}

void
SwapInfoBoxes(InfoBoxSettings::Panel &set, InfoBoxLabels &labels,
              unsigned a, unsigned b) noexcept
{
  if (a >= InfoBoxSettings::MAX_CONTENTS || b >= InfoBoxSettings::MAX_CONTENTS)
    return;
  std::swap(set.contents[a], set.contents[b]);
  std::swap(set.texts[a], set.texts[b]);
  std::swap(labels[a], labels[b]);
}

PixelPoint
GetBoxCentre(const PixelRect &rc) noexcept
{
  return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

int
FindInfoBoxAt(const InfoBoxLayout::Layout &layout, PixelPoint p) noexcept
{
  for (unsigned i = 0; i < layout.count; ++i) {
    const PixelRect &rc = layout.positions[i];
    if (p.x >= rc.left && p.x < rc.right && p.y >= rc.top && p.y < rc.bottom)
      return int(i);
  }
  return -1;
}

/** The coordinate that names the line of a box, and that along it. */
static std::pair<int, int>
LineAndPosition(const PixelRect &rc, bool columns) noexcept
{
  const PixelPoint c = GetBoxCentre(rc);
  return columns ? std::pair{c.x, c.y} : std::pair{c.y, c.x};
}

double
GetKeyboardFraction(const InfoBoxLayout::Layout &layout, bool columns,
                    unsigned i) noexcept
{
  if (i >= layout.count)
    return 0.5;

  const auto [line, position] = LineAndPosition(layout.positions[i], columns);
  unsigned before = 0, n = 0;
  for (unsigned j = 0; j < layout.count; ++j) {
    const auto [l, p] = LineAndPosition(layout.positions[j], columns);
    if (l != line)
      continue;
    ++n;
    if (p < position)
      ++before;
  }
  return (before + 0.5) / n;
}

int
FindInfoBoxAcrossLines(const InfoBoxLayout::Layout &layout, bool columns,
                       unsigned cursor, int sign, double fraction) noexcept
{
  if (cursor >= layout.count)
    return -1;

  const int line = LineAndPosition(layout.positions[cursor], columns).first;

  /* the nearest line beyond */
  bool found = false;
  int next = 0;
  for (unsigned j = 0; j < layout.count; ++j) {
    const int l = LineAndPosition(layout.positions[j], columns).first;
    if ((l - line) * sign <= 0)
      continue;
    if (!found || std::abs(l - line) < std::abs(next - line)) {
      next = l;
      found = true;
    }
  }
  if (!found)
    return -1;

  int best = -1;
  double best_distance = std::numeric_limits<double>::max();
  for (unsigned j = 0; j < layout.count; ++j) {
    if (LineAndPosition(layout.positions[j], columns).first != next)
      continue;
    const double d =
      std::fabs(GetKeyboardFraction(layout, columns, j) - fraction);
    if (d < best_distance) {
      best_distance = d;
      best = int(j);
    }
  }
  return best;
}

ArrangeMove
MoveArrangeCursor(const InfoBoxLayout::Layout &layout, bool columns,
                  unsigned cursor, int dx, int dy, double fraction,
                  bool leave_left) noexcept
{
  ArrangeMove move;
  if (cursor >= layout.count)
    return move;

  const bool along = columns ? dy != 0 : dx != 0;
  if (along) {
    move.target = FindInfoBoxInDirection(layout.positions.data(),
                                         layout.count,
                                         GetBoxCentre(layout.positions[cursor]),
                                         dx, dy);
    move.update_fraction = move.target >= 0;
  } else {
    move.target = FindInfoBoxAcrossLines(layout, columns, cursor,
                                         columns ? dx : dy, fraction);
  }

  if (move.target < 0) {
    const bool leaves = leave_left ? dx < 0 : dy > 0;
    if (leaves)
      move.leave = dx + dy > 0 ? 1 : -1;
  }
  return move;
}

PixelPoint
GetSlideOffset(PixelPoint offset, std::chrono::steady_clock::duration t) noexcept
{
  if (t >= SLIDE_DURATION || t.count() < 0)
    return {0, 0};

  const double u = std::chrono::duration<double>(t) /
    std::chrono::duration<double>(SLIDE_DURATION);
  const double e = u < 0.5 ? 4 * u * u * u
    : 1 - 4 * (1 - u) * (1 - u) * (1 - u);
  return {int(offset.x * (1 - e)), int(offset.y * (1 - e))};
}
