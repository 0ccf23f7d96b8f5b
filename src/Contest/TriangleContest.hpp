#pragma once

#include "AbstractContest.hpp"
#include "RunBoxTable.hpp"
#include "TraceManager.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

/**
 * The largest FAI triangle in a trace: a branch and bound over index
 * ranges of the three turn points with flat bounding boxes.  Open mode
 * (in flight) scores the triangle from the first to the newest point;
 * closed mode needs the trace to return within 1000 m.
 */
class TriangleContest : public AbstractContest, public TraceManager {
public:
  /** One index range [lo, hi) of a turn point with its flat box. */
  struct Range {
    unsigned lo, hi;
    std::int32_t min_x, min_y, max_x, max_y;

    bool IsSingle() const noexcept { return hi - lo == 1; }
    std::int64_t Extent() const noexcept {
      return std::int64_t(max_x) - min_x + std::int64_t(max_y) - min_y;
    }
  };

  /** One branch-and-bound candidate. */
  struct CandidateSet {
    std::array<Range, 3> tp;
    unsigned df_min, df_max, shortest_max, longest_min;
    /** the best key it was last found promising against */
    unsigned tested_key = 0;

    bool IsLeaf() const noexcept {
      return tp[0].IsSingle() && tp[1].IsSingle() && tp[2].IsSingle();
    }
  };

  struct Triangle {
    std::array<unsigned, 3> indices;
    unsigned key;
  };

  struct FlatBox {
    std::int32_t min_x, min_y, max_x, max_y;

    static FlatBox Merge(const FlatBox &a, const FlatBox &b) noexcept;
  };

  /** A box of earth-centred coordinates (metres from an origin). */
  struct SpaceBox {
    float min[3], max[3];

    static SpaceBox Merge(const SpaceBox &a, const SpaceBox &b) noexcept;
  };

protected:
  ContestTraceVector path;

  unsigned best_bound = 0;
  const bool open_triangle;
  bool incremental = false;
  bool has_spans = false;
  bool complete = false;
  bool running = false;

  unsigned step_budget = 1000;
  unsigned iteration_limit = 1000000;
  unsigned candidate_limit = 500000;

  /** start index → finish index of the spans where the trace closes */
  std::map<unsigned, unsigned> closed_ranges;

  std::multimap<unsigned, CandidateSet> candidates;

  /** the large-triangle threshold in flat units */
  const unsigned large_threshold;

  /** the best accepted leaf of the running search */
  std::optional<Triangle> search_best;

  /**
   * Flat boxes of the loaded points over runs of 2^level indices (level
   * by level, n entries each): a range's box in constant time.
   */
  RunBoxTable<FlatBox> box_table;

  /** the full-resolution trace that found triangles are refined on */
  const Trace *refine_trace = nullptr;

  /** the last refinement: the windows it searched and what it found */
  std::array<std::uint32_t, 3> refined_from{}, refined_to{};
  unsigned refined_serial = 0;
  bool refined_cached = false;
  std::optional<std::array<ContestTracePoint, 3>> refined;

  /** the exhaustive search's full-resolution points and their boxes */
  std::vector<TracePoint> fine;
  RunBoxTable<FlatBox> fine_boxes;
  /**
   * Their earth-centred boxes: straight lines through the earth bound
   * the ellipsoid legs closely from both sides, where the flat plane's
   * distortion leaves the shape rule open.
   */
  RunBoxTable<SpaceBox> fine_space;
  double fine_origin[3]{};
  std::vector<unsigned> fine_first, fine_last;
  /** ellipsoid legs between full-resolution points (metres) */
  mutable std::unordered_map<std::uint64_t, std::uint64_t> fine_legs;

  /** the full-resolution search ran over the loaded points */
  bool fine_searched = false;

  /*
   * In open mode the full-resolution points are searched exactly, in
   * flight and after it alike: the copy grows with the trace, and each
   * search covers the triangles whose last turn point is new, bounded by
   * the best found so far, spread over idle steps.  In flight it runs
   * when the flight so far has grown by half, at most after five
   * minutes; in between, a minute of new points is searched near the
   * best triangle's turn points.
   */
  std::vector<CandidateSet> fine_stack;
  /** the copy's points that the running search covers */
  unsigned fine_search_end = 0;
  /** the triangles over the copy's points below this are searched */
  unsigned fine_covered = 0;
  std::uint32_t fine_covered_time = 0;
  /** the newest time and the copy's end at the last search near the best */
  std::uint32_t fine_near_time = 0;
  unsigned fine_near_end = 0;
  /** the refine trace's append serial at the previous step */
  unsigned fine_append_serial = 0;
  /** the steps in a row that saw the refine trace not grow */
  unsigned fine_still_steps = 0;
  /** the refine trace's modify serial and the first loaded time of the copy */
  unsigned fine_serial = 0;
  std::uint32_t fine_from = 0;
  bool fine_loaded = false;
  unsigned fine_best_key = 0;
  std::array<ContestTracePoint, 3> fine_best_points{};

  /** the turn points last scored and their perimeter */
  mutable std::array<ContestTracePoint, 3> scored_points{};
  mutable double scored_distance = 0;

  /** steps of the full-resolution search per idle step in flight */
  unsigned fine_step_budget = 20000;

  /** steps one exhaustive full-resolution search may take */
  unsigned fine_limit = 3000000;

public:
  /**
   * In open mode, the steps in a row without a new point after which the
   * trace counts as stopped (with the flight or its fixes) and the new
   * points are searched at once: the trace drops fixes closer than 2 s,
   * and a fast GPS brings an idle step every half second.
   */
  static constexpr unsigned STILL_STEPS = 8;

  TriangleContest(const Trace &trace, bool open_triangle,
                  int finish_alt_diff) noexcept;

  void SetIncremental(bool _incremental) noexcept { incremental = _incremental; }

  /**
   * The thinned trace finds a triangle, @p full (the calculation
   * thread's own, or nullptr) then places its turn points exactly among
   * its points near them.
   */
  void SetRefineTrace(const Trace *full) noexcept { refine_trace = full; }

  ContestResult CalculateResult() const override;
  const ContestTraceVector &GetCurrentPath() const override { return path; }
  void Reset() override;
  SolverResult Solve(bool exhaustive) override;
  void UpdateTrace(bool force) override;

  /** The spans where the trace closes (tests). */
  const std::map<unsigned, unsigned> &GetClosedRanges() const noexcept {
    return closed_ranges;
  }

  /** The flat shape test of an accepted leaf over points a, b, c. */
  bool IsFAITriangle(const TracePoint &a, const TracePoint &b,
                     const TracePoint &c) const noexcept;

protected:
  bool FindClosedRanges(unsigned first);

  void SolveTriangle(bool exhaustive);

  std::optional<Triangle> FindBestTriangle(unsigned start, unsigned finish,
                                           unsigned bound, bool exhaustive);

private:
  void BuildBoxTable();
  Range MakeRange(unsigned lo, unsigned hi) const noexcept;
  bool Admit(CandidateSet &c, unsigned bound);
  bool IsAdmissible(const CandidateSet &c, unsigned bound) const noexcept;
  void ComputeBounds(CandidateSet &c) const noexcept;
  bool InsertClosedRange(unsigned start, unsigned finish);
  void WritePath(const Triangle &t, unsigned start, unsigned finish);
  void Refine(const Triangle &t, unsigned start, unsigned finish);

  /** A turn point window of the full-resolution points. */
  Range MakeFineRange(unsigned lo, unsigned hi) const noexcept;
  /** The full-resolution points of thinned segments [lo, hi). */
  Range MakeSegmentRange(unsigned lo, unsigned hi) const noexcept;
  void LoadFine();
  bool SearchFine(unsigned start, unsigned finish, unsigned &best_key,
                  std::optional<std::array<unsigned, 3>> &best, unsigned &steps);
  void SearchFineWindows(const CandidateSet &root, unsigned &best_key,
                         std::optional<std::array<unsigned, 3>> &best,
                         unsigned &steps) const;
  unsigned ShapeBound(const CandidateSet &c) const noexcept;
  /** Whether @p c may hold an accepted triangle longer than @p best_key. */
  bool IsPromising(const CandidateSet &c, unsigned best_key,
                   bool segments) const noexcept;
  bool IsEllipsoidShapePossible(const CandidateSet &c, bool segments) const noexcept;
  /** Whether @p c is wide enough for an accepted triangle longer than
      @p best_key. */
  bool IsWideEnough(const CandidateSet &c, unsigned best_key) const noexcept;
  void AppendFine(const TracePoint &p);
  /** The full-resolution points from @p from to @p to (times). */
  void AppendFineBetween(std::uint32_t from, std::uint32_t to);
  void SolveFine();

  bool IsOpenFine() const noexcept {
    return open_triangle && refine_trace != nullptr;
  }
  SolverResult SolveOpenFine(bool exhaustive);
  void SyncOpenFine();
  void SeedOpenFine();
  /** Runs the depth-first search of @p stack for at most @p limit steps. */
  void RunFineStack(std::vector<CandidateSet> &stack, unsigned &best_key,
                    std::optional<std::array<unsigned, 3>> &best,
                    unsigned &steps, unsigned limit) const;
  void ResetOpenFine() noexcept;
  /** The time from which the next search of the new points is due. */
  std::uint64_t NextFineSearchTime() const noexcept;
  /**
   * The triangles near the best one whose last turn point is new since
   * the last such search: they follow the flight between the searches
   * of all new points.
   */
  void SearchNearBest(unsigned &steps);

  /**
   * The depth-first step: splits @p c at its widest range (@p make_range
   * gives a half's range) and pushes the halves that stay admissible
   * above @p best_key and pass @p keep, the one with the larger @p key on
   * top.
   */
  template<typename MakeHalfRange, typename Key, typename Keep>
  void PushHalves(std::vector<CandidateSet> &stack, const CandidateSet &c,
                  unsigned best_key, MakeHalfRange &&make_range, Key &&key,
                  Keep &&keep) const noexcept;
};
