#pragma once

#include <bit>
#include <cassert>
#include <vector>

/**
 * Bounding boxes of a growing list of points over runs of 2^level
 * points, level by level: the box of any index range in constant time,
 * an appended point in logarithmic time.  @p Box provides a static
 * Merge(a, b).
 */
template<typename Box>
class RunBoxTable {
  /* level l holds the runs [i, i + 2^l) that lie inside the list */
  std::vector<std::vector<Box>> levels;
  unsigned n = 0;

public:
  unsigned size() const noexcept { return n; }

  /** Empties the table; the memory is kept for the next fill. */
  void clear() noexcept {
    for (auto &level : levels)
      level.clear();
    n = 0;
  }

  void push_back(const Box &box) {
    ++n;
    if (levels.empty())
      levels.emplace_back();
    levels[0].push_back(box);
    for (unsigned level = 1; (1u << level) <= n; ++level) {
      if (levels.size() <= level)
        levels.emplace_back();
      const std::vector<Box> &below = levels[level - 1];
      const unsigned i = n - (1u << level);
      levels[level].push_back(Box::Merge(below[i], below[i + (1u << (level - 1))]));
    }
  }

  /** The box of the points [lo, hi). */
  Box Query(unsigned lo, unsigned hi) const noexcept {
    assert(lo < hi && hi <= n);
    const unsigned level = std::bit_width(hi - lo) - 1;
    const std::vector<Box> &row = levels[level];
    return Box::Merge(row[lo], row[hi - (1u << level)]);
  }
};
