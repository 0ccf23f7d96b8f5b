#pragma once

#include <bit>
#include <cassert>
#include <vector>

/**
 * Bounding boxes of a growing list of points over runs of 2^level
 * points, level by level: the box of any index range in constant time.
 * Appended points only join the first level until Extend() adds their
 * runs, one pass a level: reading memory in order, where point by point
 * each level would reach 2^level entries back.  @p Box provides a
 * static Merge(a, b).
 */
template<typename Box>
class RunBoxTable {
  /* level l holds the runs [i, i + 2^l) that lie inside the list */
  std::vector<std::vector<Box>> levels{1};
  /** the points the upper levels cover */
  unsigned extended = 0;

public:
  unsigned size() const noexcept { return unsigned(levels[0].size()); }

  /** Empties the table; the memory is kept for the next fill. */
  void clear() noexcept {
    for (auto &level : levels)
      level.clear();
    extended = 0;
  }

  /** Room for @p count points, so that a long fill copies no level. */
  void reserve(unsigned count) {
    const unsigned wanted = count > 0 ? unsigned(std::bit_width(count)) : 1;
    if (levels.size() < wanted)
      levels.resize(wanted);
    for (unsigned level = 0; level < wanted; ++level)
      levels[level].reserve(count - (1u << level) + 1);
  }

  void push_back(const Box &box) {
    levels[0].push_back(box);
  }

  /** The box of the points [lo, hi), once extended over them. */
  Box Query(unsigned lo, unsigned hi) const noexcept {
    assert(lo < hi && hi <= extended);
    const unsigned level = std::bit_width(hi - lo) - 1;
    const std::vector<Box> &row = levels[level];
    return Box::Merge(row[lo], row[hi - (1u << level)]);
  }

  /** The runs of the points appended since the last call. */
  void Extend() {
    const unsigned n = size();
    for (unsigned level = 1; (1u << level) <= n; ++level) {
      if (levels.size() <= level)
        levels.emplace_back();
      const std::vector<Box> &below = levels[level - 1];
      std::vector<Box> &row = levels[level];
      const unsigned from = unsigned(row.size()), half = 1u << (level - 1);
      row.resize(n - (1u << level) + 1);
      const Box *b = below.data();
      Box *r = row.data();
      for (unsigned i = from; i < row.size(); ++i)
        r[i] = Box::Merge(b[i], b[i + half]);
    }
    extended = n;
  }
};
