#pragma once

#include "Rules.hpp"
#include "Trace.hpp"
#include "FlightData/FlightScore.hpp"

#include <array>
#include <cstdint>

struct MoreData;
struct FlyingState;

/**
 * Scores one flight for the log book: the free distance and the DMSt
 * result over the parts of the flight between the release and the
 * engine runs.  The running scoring of the open part works on a copy of
 * at most 256 points of the contest trace, at most once per minute; a
 * closed part is scored once more on up to 2048 points of the full trace.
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

  std::array<ContestResult, N_RULES> running_results;
  std::array<ContestResult, N_RULES> best_results;

  bool part_open = false;
  double part_start = -1;
  /** The start of the first part (the release); -1 = none. */
  double first_start = -1;
  int parts_closed = 0;

  /** Flight time of the last running scoring; -1 = none. */
  double last_running_solve = -1;

  /* the engine noise; kept across Reset() */
  double loud_since = -1;
  bool engine_running = false;
  double stopped_at = -1;

  /* ENL samples while flying, and those of them in 301..900 */
  std::uint32_t flying_samples = 0, middle_samples = 0;

  /** whether the open part is scored once a minute (false: only when
      it closes) */
  bool running_scoring = true;

public:
  ContestSolverSet(const Trace &full, const Trace &contest) noexcept;

  /** A recorded file's analysis shows no running score: its parts
      are scored only when they close. */
  void SetRunningScoring(bool enabled) noexcept { running_scoring = enabled; }

  ContestSolverSet(const ContestSolverSet &) = delete;
  ContestSolverSet &operator=(const ContestSolverSet &) = delete;

  /** A new flight: the traces, the solvers and the parts start over;
      the engine tracking carries on. */
  void Reset();

  /**
   * One fix of the flight: follows the engine, opens and closes the
   * parts and scores them; writes @p score.  After the landing the
   * flight is finished once (FlightScore::final).
   *
   * @param handicap percent; 0 counts as 100
   * @param force score the open part now
   */
  void Update(const MoreData &basic, const FlyingState &flight,
              unsigned handicap, bool force, FlightScore &score);

  /** Closes the flight: the open part, or the whole flight when no part
      was ever started. */
  void Finish(const FlyingState &flight, unsigned handicap,
              FlightScore &score);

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

  /**
   * The DMSt result of the four results: the quadrilateral, replaced by
   * a triangle that is not worse, replaced by an out-and-return that is
   * better.
   */
  static void ChooseDmst(const std::array<ContestResult, N_RULES> &results,
                         FlightScore &score) noexcept;

private:
  bool IsEngineQuiet() const noexcept {
    return !engine_running && loud_since < 0;
  }

  bool IsEnlTrustworthy() const noexcept {
    return flying_samples < 60 || flying_samples >= 10 * middle_samples;
  }

  void OpenPart(double t) noexcept;
  void RunningScoring(double t, unsigned handicap);
  void ClosePart(double t, unsigned handicap);
  void WriteResult(FlightScore &score) const noexcept;
};

/** The log book's text of a DMSt kind (1 to 3); else empty. */
const char *
DMStKindToString(unsigned kind) noexcept;
