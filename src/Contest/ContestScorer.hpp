#pragma once

#include "Rules.hpp"
#include "FlightData/ContestStatistics.hpp"

#include <cstdint>

/** The contest rule sets. */
enum class Contest : std::uint8_t {
  OLC_SPRINT = 0,
  OLC_FAI,
  OLC_CLASSIC,
  OLC_LEAGUE,
  OLC_PLUS,
  XCONTEST,
  DHV_XC,
  SIS_AT,
  DMST,
  WEGLIDE_FREE,
  WEGLIDE_DISTANCE,
  WEGLIDE_FAI,
  WEGLIDE_OR,
  CHARRON,
  NET_COUPE,
  NONE,
};

/** The display name of a rule set; null above 15. */
const char *
ContestToString(Contest contest) noexcept;

/**
 * Scores the flight for the active rule set: one solver per rule variant
 * over the recorder's three traces; each idle step works the active ones
 * a little further and publishes their results.
 */
class ContestScorer {
  Contest contest;
  ContestStatistics stats;

  OLCSprint olc_sprint;
  OLCFAI olc_fai;
  OLCClassic olc_classic;
  OLCLeague olc_league;
  OLCPlus olc_plus;
  DMStQuad dmst_quad;
  DMStTriangle dmst_triangle;
  DMStOR dmst_or;
  DMStFree dmst_free;
  XContestFree xcontest_free;
  XContestTriangle xcontest_triangle;
  XContestFree dhv_xc_free;
  XContestTriangle dhv_xc_triangle;
  OLCSISAT sis_at;
  NetCoupe net_coupe;
  WeglideFree weglide_free;
  WeglideDistance weglide_distance;
  WeglideFAI weglide_fai;
  WeglideOR weglide_or;
  Charron charron_five;
  Charron charron_six;

public:
  ContestScorer(Contest contest, const Trace &full, const Trace &contest_trace,
                const Trace &sprint, bool open_triangle) noexcept;

  ContestScorer(const ContestScorer &) = delete;
  ContestScorer &operator=(const ContestScorer &) = delete;

  void SetContest(Contest _contest) noexcept { contest = _contest; }
  Contest GetContest() const noexcept { return contest; }

  const ContestStatistics &GetStats() const noexcept { return stats; }

  void Reset();

  /** A handicap of 0 (unset) counts as 100. */
  void SetHandicap(unsigned handicap) noexcept;

  void SetIncremental(bool incremental) noexcept;

  /** Passes the predicted finish; returns whether anything reset. */
  bool SetPredicted(const TracePoint &p);

  /** One step of the active rule set; returns whether a result changed. */
  bool UpdateIdle(bool exhaustive = false);

private:
  bool RunContest(Contest c, bool exhaustive);
  bool Score(AbstractContest &solver, unsigned slot, bool exhaustive);
  /** Scores three rules into slots 0..2 and, when one of them changed,
      the free rule made of their results into slot 3. */
  bool ScoreWithFree(AbstractContest &first, AbstractContest &second,
                     AbstractContest &third, ThreeResultContest &free,
                     bool exhaustive);
  void ResetStatsFor(std::initializer_list<Contest> contests) noexcept;
};
