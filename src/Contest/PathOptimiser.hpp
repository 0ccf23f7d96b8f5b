#pragma once

#include "Foundation/Geo/GeoPoint.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

/**
 * The exact longest path of a fixed number of legs through time-ordered
 * points of the flat plane, with its start at most a given height above
 * its finish.
 *
 * A forward programme over (legs flown, point): the best path of s legs
 * ending at point j is the best over earlier points i of the best path of
 * s - 1 legs ending at i plus the leg i→j.  That maximum is a branch and
 * bound in a binary tree of index ranges with their flat boxes, so a
 * flight costs about (points × legs × log points), not (points² × legs).
 *
 * The finish height rule couples start and finish.  A programme that
 * admits the starts up to height S + D and the finishes from height H on
 * bounds every path whose finish height lies in [H, S]; a bound that is
 * itself valid is the optimum of its band, otherwise the band is split at
 * the offending finish's height, which removes that start from the lower
 * part and that finish from the upper part.
 *
 * A minimum leg (ellipsoid metres) excludes the predecessors closer than
 * it, except those at the same flat place (a leg of length 0).
 *
 * Points may be appended: the programme without height limits extends
 * in place, and every finish whose best path breaks the height rule and
 * could beat the best valid path so far is remembered until the next
 * exact solve.
 */
class PathOptimiser {
public:
  static constexpr unsigned MAX_LEGS = 9;
  /** the finish index of a path to the extra finish point */
  static constexpr unsigned EXTRA_FINISH = 0xFFFFFFFF;

  struct Point {
    std::int32_t x, y;
    int altitude;
    /** needed only with a minimum leg */
    GeoPoint location = GeoPoint::Invalid();
  };

  struct Path {
    /** the sum of the legs' truncated flat lengths */
    std::uint64_t value = 0;
    /** point per stage, start to finish */
    std::array<unsigned, MAX_LEGS + 1> indices{};
  };

private:
  struct Box {
    std::int32_t min_x, min_y, max_x, max_y;
  };

  /** earth-centred, metres from the first point */
  struct SpaceBox {
    float min[3], max[3];
  };

  /** the two best values at one flat place, for legs of length 0 */
  struct CellBest {
    std::int64_t value[2]{-1, -1};
    unsigned index[2]{0, 0};
  };

  /** One forward programme: per stage the leaf values and tree maxima. */
  struct Programme {
    /** the highest start admitted */
    int start_ceiling;
    /** the lowest finish height admitted */
    int finish_floor;
    std::array<std::vector<std::int64_t>, MAX_LEGS> maxima;
    std::array<std::vector<std::uint32_t>, MAX_LEGS> parents;
    std::array<unsigned, MAX_LEGS + 1> hints{};
    /** with a minimum leg: per stage the best values by flat place */
    std::array<std::unordered_map<std::uint64_t, CellBest>, MAX_LEGS> cells;
    unsigned done = 0;
    std::optional<Path> best;
  };

  unsigned legs = 1;
  /** the best path of one leg less is kept too */
  bool shorter = false;
  int finish_alt_diff = 0;
  double min_leg = 0;
  /** beyond this squared flat distance a node is never within min_leg */
  double min_leg_flat_squared = 0;

  std::vector<Point> points;
  /** earth-centred coordinates of the points, with a minimum leg */
  std::vector<std::array<double, 3>> space;
  std::vector<SpaceBox> space_boxes;
  /** leaf count of the tree: a power of two */
  unsigned capacity = 0;
  std::vector<Box> boxes;

  Programme live, scratch;

  /** The best path of a number of legs. */
  struct Answer {
    /** the best path that keeps the height rule */
    std::optional<Path> best;
    /** a finish beyond #first_unchecked may beat #best but broke the
        height rule */
    bool pending = false;
    unsigned first_unchecked = 0;
  };

  /** all legs, and one leg less */
  std::array<Answer, 2> answers;

public:
  PathOptimiser() noexcept = default;

  /**
   * Forgets every point; @p legs ≤ MAX_LEGS.  With @p shorter the best
   * path of one leg less is found as well (the argument
   * @p one_leg_less below).
   */
  void Reset(unsigned legs, int finish_alt_diff, double min_leg = 0,
             bool shorter = false);

  void Append(const Point &p);

  unsigned size() const noexcept { return unsigned(points.size()); }

  /** The points the programme went through. */
  unsigned GetAdvanced() const noexcept { return live.done; }

  /**
   * Extends the programme without height limits over at most
   * @p max_points new points; returns whether every point is done.
   */
  bool Advance(unsigned max_points);

  /** Whether an exact solve may find more than GetBest(). */
  bool IsPending(bool one_leg_less = false) const noexcept {
    return answers[one_leg_less].pending;
  }

  /** The index of the first finish not yet checked by an exact solve. */
  unsigned GetFirstUnchecked(bool one_leg_less = false) const noexcept {
    return answers[one_leg_less].first_unchecked;
  }

  /**
   * The exact optimum over the points advanced so far; clears the
   * pending mark.
   */
  void SolveExact(bool one_leg_less = false);

  /**
   * The best path to a finish at @p extra (no height rule), after
   * Advance; does not change GetBest().
   */
  std::optional<Path> BestToExtra(const Point &extra,
                                  bool one_leg_less = false) const;

  const std::optional<Path> &GetBest(bool one_leg_less = false) const noexcept {
    return answers[one_leg_less].best;
  }

  /**
   * The height that admits point @p f as a finish after the last turn
   * point @p last: its own, or its predecessor's when that is higher and
   * lies after the turn point (a finish counts when the candidate just
   * before it was high enough).
   */
  int FinishAltitude(unsigned f, unsigned last) const noexcept {
    const int a = points[f].altitude;
    return f > 0 && last < f ? std::max(a, points[f - 1].altitude) : a;
  }

private:
  void Grow(unsigned min_capacity);
  void ResetProgramme(Programme &p, int start_ceiling, int finish_floor) const;
  void Resize(Programme &p) const;

  /**
   * Advances @p p by one point; returns its finish candidate of @p n
   * legs, and with @p one_leg_less (a programme without height limits)
   * the one of a leg less.
   */
  std::optional<Path> Step(Programme &p, unsigned j, unsigned first_finish,
                           unsigned n,
                           std::optional<Path> *one_leg_less = nullptr) const;

  void Offer(Answer &a, const std::optional<Path> &candidate, unsigned n);

  /**
   * max over i ≤ done of value[stage][i] + |i q|, with its argument;
   * @p origin (q's index, or none for another point) is kept a minimum
   * leg away
   */
  std::pair<std::int64_t, unsigned> Query(const Programme &p, unsigned stage,
                                          const Point &q, unsigned hint,
                                          unsigned exclude = UINT32_MAX,
                                          unsigned origin = UINT32_MAX) const noexcept;

  /** Whether the leg i→j keeps the minimum leg. */
  bool IsLegLongEnough(unsigned i, unsigned j) const noexcept;

  /** Whether every point of tree node @p node lies closer to point @p j
      than the minimum leg. */
  bool IsNodeWithinMinLeg(std::size_t node, unsigned j) const noexcept;

  void SetSpaceLeaf(std::size_t node, unsigned i) noexcept;

  void SetValue(Programme &p, unsigned stage, unsigned j,
                std::int64_t value, unsigned parent) const noexcept;

  Path Trace(const Programme &p, unsigned finish, unsigned parent,
             std::int64_t value, unsigned n) const noexcept;

  /** The finish height that admits @p path of @p n legs (FinishAltitude). */
  int PathFinishAltitude(const Path &path, unsigned n) const noexcept {
    return FinishAltitude(path.indices[n], path.indices[n - 1]);
  }

  bool IsValid(const Path &path, unsigned n) const noexcept;

  /** The exact optimum of @p legs_of_path legs over finishes from
      @p first_finish on above @p floor. */
  std::optional<Path> SolveBands(unsigned first_finish, std::uint64_t floor,
                                 unsigned legs_of_path);
};
