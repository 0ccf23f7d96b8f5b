#pragma once

#include "FlightData/ContestStatistics.hpp"

#include <array>
#include <cstdint>

struct TracePoint;

/** What one solve step reports. */
enum class SolverResult : std::uint8_t {
  /** work remains: call again */
  INCOMPLETE = 0,
  /** a new better solution was stored */
  VALID = 1,
  /** nothing new */
  FAILED = 2,
};

/**
 * The ellipsoid lengths of a path's legs, by leg number: a leg is
 * measured again only when one of its ends changed (in flight most of a
 * new path's legs are the old ones).
 */
class LegLengths {
  struct Leg {
    ContestTracePoint from{}, to{};
    double length = -1;
  };
  mutable std::array<Leg, ContestTraceVector::MAX_SIZE> legs{};

public:
  double Get(unsigned k, const ContestTracePoint &from,
             const ContestTracePoint &to) const noexcept;
};

/** The base of every contest solver. */
class AbstractContest {
  unsigned handicap = 100;

protected:
  const int finish_alt_diff;

  ContestResult best_result;
  ContestTraceVector best_solution;

public:
  explicit AbstractContest(int finish_alt_diff) noexcept;

  /** A handicap of 0 (unset) counts as 100. */
  void SetHandicap(unsigned _handicap) noexcept {
    handicap = _handicap != 0 ? _handicap : 100;
  }

  unsigned GetHandicap() const noexcept { return handicap; }

  const ContestResult &GetBestResult() const noexcept { return best_result; }
  const ContestTraceVector &GetBestSolution() const noexcept { return best_solution; }

  virtual ContestResult CalculateResult() const = 0;
  virtual const ContestTraceVector &GetCurrentPath() const = 0;

  /** Forgets the best result (a zero score lets the next one replace it). */
  virtual void Reset();

  virtual SolverResult Solve(bool exhaustive) = 0;

  /**
   * Runs one step; only a VALID step copies the best result and path out.
   */
  bool Score(ContestResult &result, ContestTraceVector &solution,
             bool exhaustive);

  bool IsFinishAltitudeValid(const TracePoint &start,
                             const TracePoint &finish) const noexcept;

protected:
  ~AbstractContest() noexcept = default;

  /** Stores the current path when it scores better than the best. */
  bool SaveSolution();
};
