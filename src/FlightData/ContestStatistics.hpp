#pragma once

#include "Foundation/Geo/GeoPoint.hpp"

#include <array>
#include <cassert>
#include <cstdint>

/** One point of a contest path. */
struct ContestTracePoint {
  /** whole seconds of the day */
  std::uint32_t time;
  GeoPoint location;
};

/** A contest path: start, turn points, finish. */
struct ContestTraceVector {
  static constexpr unsigned MAX_SIZE = 10;

  unsigned count;
  std::array<ContestTracePoint, MAX_SIZE> points;

  void clear() noexcept { count = 0; }
  bool empty() const noexcept { return count == 0; }
  unsigned size() const noexcept { return count; }

  void push_back(const ContestTracePoint &p) noexcept {
    assert(count < MAX_SIZE);
    points[count++] = p;
  }

  const ContestTracePoint &operator[](unsigned i) const noexcept {
    assert(i < count);
    return points[i];
  }

  ContestTracePoint &operator[](unsigned i) noexcept {
    assert(i < count);
    return points[i];
  }

  const ContestTracePoint *begin() const noexcept { return points.data(); }
  const ContestTracePoint *end() const noexcept { return points.data() + count; }
};

/** One contest result; all zero means none. */
struct ContestResult {
  double score;
  /** metres */
  double distance;
  /** seconds from the path's first to its last point */
  double time;

  void Reset() noexcept {
    score = distance = time = 0;
  }

  /** Metres per second; 0 without a time. */
  double GetSpeed() const noexcept {
    return time > 0 ? distance / time : 0;
  }
};

/**
 * Of four results, the index of the greatest score above 0 (the first on
 * ties); 0 when no score is above 0.
 */
constexpr unsigned
IndexOfMaximum(const std::array<ContestResult, 4> &results) noexcept
{
  unsigned best = 0;
  double best_score = 0;
  for (unsigned i = 0; i < results.size(); ++i) {
    if (results[i].score > best_score) {
      best = i;
      best_score = results[i].score;
    }
  }
  return best;
}

/** The published contest results and their paths. */
struct ContestStatistics {
  std::array<ContestResult, 4> result;
  std::array<ContestTraceVector, 4> solution;

  void Reset() noexcept {
    for (auto &r : result)
      r.Reset();
    for (auto &s : solution)
      s.clear();
  }

  /** A negative index selects the best result. */
  const ContestResult &GetResult(int index = -1) const noexcept {
    return result[Resolve(index)];
  }

  const ContestTraceVector &GetSolution(int index = -1) const noexcept {
    return solution[Resolve(index)];
  }

private:
  unsigned Resolve(int index) const noexcept {
    assert(index < 4);
    return index < 0 ? IndexOfMaximum(result) : unsigned(index);
  }
};
