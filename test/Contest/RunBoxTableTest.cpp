#include "Contest/RunBoxTable.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct Span {
  int lo, hi;

  static Span Merge(const Span &a, const Span &b) noexcept {
    return {std::min(a.lo, b.lo), std::max(a.hi, b.hi)};
  }
};

} // namespace

/* Points appended in batches of every size, across powers of two, give
   the boxes of a plain scan over every range. */
TEST(RunBoxTable, BatchedAppendsMatchAScan)
{
  for (unsigned batch : {1u, 3u, 8u, 33u, 70u}) {
    RunBoxTable<Span> table;
    std::vector<int> values;
    for (unsigned round = 0; round < 3; ++round) {
      table.clear();
      values.clear();
      while (values.size() < 70) {
        for (unsigned k = 0; k < batch && values.size() < 70; ++k) {
          const int v = int((values.size() * 37 + round * 11) % 101) - 50;
          values.push_back(v);
          table.push_back({v, v});
        }
        table.Extend();

        const unsigned n = unsigned(values.size());
        for (unsigned lo = 0; lo < n; ++lo)
          for (unsigned hi = lo + 1; hi <= n; ++hi) {
            const auto [min, max] = std::minmax_element(values.begin() + lo,
                                                        values.begin() + hi);
            const Span s = table.Query(lo, hi);
            ASSERT_EQ(s.lo, *min) << batch << ' ' << lo << ' ' << hi;
            ASSERT_EQ(s.hi, *max) << batch << ' ' << lo << ' ' << hi;
          }
      }
    }
  }
}
