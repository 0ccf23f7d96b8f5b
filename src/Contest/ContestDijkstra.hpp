#pragma once

#include "AbstractContest.hpp"
#include "TraceManager.hpp"
#include "ContestNodeMap.hpp"
#include "PathOptimiser.hpp"

#include <array>
#include <cstdint>
#include <optional>

/**
 * The path of a fixed number of legs through a trace's points with the
 * largest weighted length.  Rules without their own start and finish
 * choice use the exact PathOptimiser, which extends
 * its programme as the trace grows, in flight and after it alike; the
 * others run a Dijkstra search over (stage, point) nodes in which the
 * longest path is the cheapest, in small steps.
 */
class ContestDijkstra : public AbstractContest, public TraceManager {
public:
  static constexpr unsigned MAX_STAGES = ContestTraceVector::MAX_SIZE;
  /** the index of the predicted point */
  static constexpr unsigned PREDICTED_INDEX = 0xFFFF;

  using ScanTaskPoint = std::uint32_t;

  static constexpr ScanTaskPoint MakeKey(unsigned stage, unsigned index) noexcept {
    return (ScanTaskPoint(stage) << 16) | index;
  }

  static constexpr unsigned KeyStage(ScanTaskPoint k) noexcept { return k >> 16; }
  static constexpr unsigned KeyIndex(ScanTaskPoint k) noexcept { return k & 0xFFFF; }

protected:
  Dijkstra<ScanTaskPoint, unsigned, ContestNodeMap> dijkstra;

  const unsigned num_stages;
  std::array<unsigned, MAX_STAGES> solution_indices{};

  const bool continuous;
  bool incremental = false;
  bool finished = false;

  ContestTraceVector solution;

  const double min_leg_distance;
  unsigned first_finish_candidate = 0;

  std::array<unsigned, MAX_STAGES - 1> weights;

  /** false for a rule that chooses its own starts or finishes */
  bool use_optimiser;
  PathOptimiser optimiser;
  /** the programme also keeps the best path of one leg less */
  bool keeps_shorter = false;
  /** the solver of one leg more whose programme this one reads */
  ContestDijkstra *longer = nullptr;
  /** what the last saved path was, so that an unchanged one is not scored again */
  std::optional<PathOptimiser::Path> saved_path;
  /** the newest point's time when a path was last published */
  std::uint32_t published_time = 0;
  LegLengths leg_lengths;

  /** points advanced at the last exact solve in flight, and their newest time */
  unsigned exact_points = 0;
  std::uint32_t exact_time = 0;

public:
  ContestDijkstra(const Trace &trace, bool continuous, unsigned n_legs,
                  int finish_alt_diff, double min_leg_distance = 0) noexcept;

  void SetIncremental(bool _incremental) noexcept { incremental = _incremental; }

  /**
   * Takes the best path from the programme of @p owner, a solver of one
   * leg more on the same trace, instead of running its own: @p owner
   * must step first.  A reset of @p owner must reset this one too.
   */
  void ShareProgramme(ContestDijkstra &owner);

  unsigned GetNumStages() const noexcept { return num_stages; }

  /** Point indices of the last found path (PREDICTED_INDEX: predicted). */
  const std::array<unsigned, MAX_STAGES> &GetSolutionIndices() const noexcept {
    return solution_indices;
  }

  ContestResult CalculateResult() const override;
  const ContestTraceVector &GetCurrentPath() const override { return solution; }
  void Reset() override;
  SolverResult Solve(bool exhaustive) override;
  void UpdateTrace(bool force) override;

protected:
  virtual void StartSearch() {}
  virtual void AddStartEdges();
  virtual ContestResult CalculateResult(const ContestTraceVector &path) const;
  /** Links the successors of @p node with indices from @p min_index on. */
  virtual void AddEdges(ScanTaskPoint node, unsigned min_index = 0);

  void Link(ScanTaskPoint node, ScanTaskPoint parent, unsigned value) {
    dijkstra.Link(node, parent, value);
  }

  unsigned EdgeValue(unsigned stage, unsigned distance) const noexcept {
    return dijkstra.GetCurrentValue() + 0x7FFFFFFu - weights[stage] * distance;
  }

  const TracePoint &GetPointOrPredicted(unsigned index) const noexcept {
    return index == PREDICTED_INDEX ? predicted : GetPoint(index);
  }

  bool IsFinalStage(unsigned stage) const noexcept {
    return stage + 1 == num_stages;
  }

  /** The stage-0 point of the path through @p node. */
  unsigned FindStart(ScanTaskPoint node) const noexcept;

  bool SaveSearchSolution();

  /** Drops the best result; the search state stays for the next step. */
  void ForgetResult() noexcept {
    AbstractContest::Reset();
    saved_path.reset();
  }

private:
  SolverResult SolveOptimised(bool exhaustive);
  SolverResult SolveDijkstra(bool exhaustive);
  void ResetOptimiser();
  void LoadOptimiser();
  /** Loads the trace's points without a programme of its own. */
  void LoadPoints();
  bool IsExactSolveDue(bool new_points) const noexcept;

  SolverResult Restart(unsigned budget);
  SolverResult Search(unsigned budget);
  SolverResult Continue(unsigned budget);
  void AddIncrementalEdges(unsigned first_new);
};
