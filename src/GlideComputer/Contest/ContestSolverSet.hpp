#pragma once

#include "Rules.hpp"
#include "Trace.hpp"

#include <array>

/**
 * Scores a finished flight for the log book: two private traces (256 and
 * 2048 points) filled from a time range of the recorder's contest and
 * full traces, each with four solvers solved exhaustively.
 */
class ContestSolverSet {
public:
  /** The rules of each private trace, in result order. */
  enum Rule : unsigned { CLASSIC, DMST_QUAD, DMST_TRIANGLE, DMST_OR, N_RULES };

  /** One private trace with its solvers. */
  struct Slot {
    Trace trace;
    OLCClassic classic;
    DMStQuad quad;
    DMStTriangle triangle;
    DMStOR out_and_return;

    explicit Slot(unsigned max_size) noexcept
      :trace(0, Trace::NO_MAX_TIME, max_size),
       classic(trace), quad(trace), triangle(trace, false),
       out_and_return(trace) {}

    void Reset();
  };

private:
  const Trace &full;
  const Trace &contest;

  Slot small{256};
  Slot large{2048};

public:
  /* the flight scoring's own state */
  std::array<ContestResult, 8> results;
  /** -1: not yet known */
  std::array<double, 5> times;
  bool scored = false;
  unsigned counters[2] = {0, 0};

  ContestSolverSet(const Trace &full, const Trace &contest) noexcept;

  ContestSolverSet(const ContestSolverSet &) = delete;
  ContestSolverSet &operator=(const ContestSolverSet &) = delete;

  void Reset();

  Slot &GetSmall() noexcept { return small; }
  Slot &GetLarge() noexcept { return large; }

  /**
   * Copies the points of @p source with from ≤ time ≤ to into the cleared
   * trace of @p slot and resets its solvers.
   */
  static void CopyRange(const Trace &source, Slot &slot,
                        unsigned from, unsigned to);

  /** The contest trace's range into the 256-point trace. */
  void CopyContestRange(unsigned from, unsigned to) {
    CopyRange(contest, small, from, to);
  }

  /** The full trace's range into the 2048-point trace. */
  void CopyFullRange(unsigned from, unsigned to) {
    CopyRange(full, large, from, to);
  }

  /**
   * Solves the slot's four solvers exhaustively at @p handicap (0 counts
   * as 100); their best results in rule order.
   */
  static std::array<ContestResult, N_RULES> Solve(Slot &slot, unsigned handicap);
};

/** The log book's text of a DMSt kind (1 to 3); else empty. */
const char *
DMStKindToString(unsigned kind) noexcept;
