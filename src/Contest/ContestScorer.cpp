#include "ContestScorer.hpp"

#include <algorithm>
#include <array>

static constexpr std::array<const char *, 16> contest_names{
  "OLC Sprint",
  "OLC FAI",
  "OLC Classic",
  "OLC League",
  "OLC Plus",
  "XContest",
  "DHV-XC",
  "SIS-AT",
  "DMSt",
  "WeGlide FREE",
  "WeGlide Distance",
  "WeGlide FAI",
  "WeGlide O&R",
  "Charron",
  "FFVV NetCoupe",
  "None",
};

const char *
ContestToString(Contest contest) noexcept
{
  const unsigned i = unsigned(contest);
  return i < contest_names.size() ? contest_names[i] : nullptr;
}

ContestScorer::ContestScorer(Contest _contest, const Trace &full,
                             const Trace &contest_trace, const Trace &sprint,
                             bool open) noexcept
  :contest(_contest),
   olc_sprint(sprint),
   olc_fai(contest_trace, open),
   olc_classic(full),
   olc_league(sprint),
   dmst_quad(full),
   dmst_triangle(contest_trace, open),
   dmst_or(full),
   xcontest_free(full, false),
   xcontest_triangle(contest_trace, open, false),
   dhv_xc_free(full, true),
   dhv_xc_triangle(contest_trace, open, true),
   sis_at(full),
   net_coupe(full),
   weglide_distance(full),
   weglide_fai(contest_trace, open),
   weglide_or(full),
   charron_five(full, false),
   charron_six(full, true)
{
  for (TriangleContest *s : std::initializer_list<TriangleContest *>{
         &olc_fai, &dmst_triangle, &xcontest_triangle, &dhv_xc_triangle,
         &weglide_fai})
    s->SetRefineTrace(&full);
  /* the five legs come from the six-leg programme */
  charron_five.ShareProgramme(charron_six);
  Reset();
}

void
ContestScorer::Reset()
{
  stats.Reset();
  for (AbstractContest *s : std::initializer_list<AbstractContest *>{
         &olc_sprint, &olc_fai, &olc_classic, &olc_league, &olc_plus,
         &dmst_quad, &dmst_triangle, &dmst_or, &dmst_free,
         &xcontest_free, &xcontest_triangle, &dhv_xc_free, &dhv_xc_triangle,
         &sis_at, &net_coupe, &weglide_free, &weglide_distance, &weglide_fai,
         &weglide_or, &charron_five, &charron_six})
    s->Reset();
}

void
ContestScorer::SetHandicap(unsigned handicap) noexcept
{
  /* an unset handicap must not divide the scores by zero */
  if (handicap == 0)
    handicap = 100;

  for (AbstractContest *s : std::initializer_list<AbstractContest *>{
         &olc_sprint, &olc_fai, &olc_classic, &olc_league, &olc_plus,
         &dmst_quad, &dmst_triangle, &dmst_or, &dmst_free,
         &xcontest_free, &xcontest_triangle, &dhv_xc_free, &dhv_xc_triangle,
         &sis_at, &net_coupe, &weglide_free, &weglide_distance, &weglide_fai,
         &weglide_or, &charron_five, &charron_six})
    s->SetHandicap(handicap);
}

void
ContestScorer::SetIncremental(bool incremental) noexcept
{
  for (ContestDijkstra *s : std::initializer_list<ContestDijkstra *>{
         &olc_sprint, &olc_classic, &dmst_quad, &dmst_or, &xcontest_free,
         &dhv_xc_free, &sis_at, &net_coupe, &weglide_distance, &weglide_or,
         &charron_five, &charron_six})
    s->SetIncremental(incremental);

  for (TriangleContest *s : std::initializer_list<TriangleContest *>{
         &olc_fai, &dmst_triangle, &xcontest_triangle, &dhv_xc_triangle,
         &weglide_fai})
    s->SetIncremental(incremental);
}

void
ContestScorer::ResetStatsFor(std::initializer_list<Contest> contests) noexcept
{
  if (std::find(contests.begin(), contests.end(), contest) != contests.end())
    stats.Reset();
}

bool
ContestScorer::SetPredicted(const TracePoint &p)
{
  bool any = false;

  if (olc_classic.SetPredicted(p)) {
    olc_league.Reset();
    olc_plus.Reset();
    ResetStatsFor({Contest::OLC_CLASSIC, Contest::OLC_LEAGUE, Contest::OLC_PLUS});
    any = true;
  }

  if (dmst_quad.SetPredicted(p)) {
    dmst_triangle.Reset();
    dmst_or.Reset();
    dmst_free.Reset();
    ResetStatsFor({Contest::DMST});
    any = true;
  } else {
    const bool triangle = dmst_triangle.SetPredicted(p);
    const bool out_and_return = dmst_or.SetPredicted(p);
    if (triangle || out_and_return) {
      ResetStatsFor({Contest::DMST});
      any = true;
    }
  }

  if (net_coupe.SetPredicted(p)) {
    ResetStatsFor({Contest::NET_COUPE});
    any = true;
  }

  if (weglide_distance.SetPredicted(p)) {
    weglide_fai.Reset();
    weglide_or.Reset();
    weglide_free.Reset();
    ResetStatsFor({Contest::WEGLIDE_FREE, Contest::WEGLIDE_DISTANCE,
                   Contest::WEGLIDE_FAI, Contest::WEGLIDE_OR});
    any = true;
  } else {
    if (weglide_fai.SetPredicted(p)) {
      ResetStatsFor({Contest::WEGLIDE_FAI});
      any = true;
    }
    if (weglide_or.SetPredicted(p)) {
      ResetStatsFor({Contest::WEGLIDE_OR});
      any = true;
    }
  }

  const bool six = charron_six.SetPredicted(p);
  if (six)
    charron_five.Reset();
  const bool five = charron_five.SetPredicted(p);
  if (six || five) {
    ResetStatsFor({Contest::CHARRON});
    any = true;
  }

  return any;
}

bool
ContestScorer::Score(AbstractContest &solver, unsigned slot, bool exhaustive)
{
  return solver.Score(stats.result[slot], stats.solution[slot], exhaustive);
}

bool
ContestScorer::UpdateIdle(bool exhaustive)
{
  return RunContest(contest, exhaustive);
}

bool
ContestScorer::ScoreWithFree(AbstractContest &first, AbstractContest &second,
                             AbstractContest &third, ThreeResultContest &free,
                             bool exhaustive)
{
  bool any = Score(first, 0, exhaustive);
  any |= Score(second, 1, exhaustive);
  any |= Score(third, 2, exhaustive);
  if (!any)
    return false;
  for (unsigned i = 0; i < 3; ++i)
    free.SetResult(i, stats.result[i], stats.solution[i]);
  Score(free, 3, exhaustive);
  return true;
}

bool
ContestScorer::RunContest(Contest c, bool exhaustive)
{
  switch (c) {
  case Contest::OLC_SPRINT:
    return Score(olc_sprint, 0, exhaustive);

  case Contest::OLC_FAI:
    return Score(olc_fai, 0, exhaustive);

  case Contest::OLC_CLASSIC:
    return Score(olc_classic, 0, exhaustive);

  case Contest::OLC_LEAGUE: {
    bool any = Score(olc_classic, 1, exhaustive);
    olc_league.SetClassic(stats.solution[1]);
    any |= Score(olc_league, 0, exhaustive);
    return any;
  }

  case Contest::OLC_PLUS: {
    const bool classic = Score(olc_classic, 0, exhaustive);
    const bool fai = Score(olc_fai, 1, exhaustive);
    if (!classic && !fai)
      return false;
    olc_plus.SetClassic(stats.result[0], stats.solution[0]);
    olc_plus.SetFAI(stats.result[1], stats.solution[1]);
    Score(olc_plus, 2, exhaustive);
    return true;
  }

  case Contest::XCONTEST: {
    const bool free = Score(xcontest_free, 0, exhaustive);
    const bool triangle = Score(xcontest_triangle, 1, exhaustive);
    return free || triangle;
  }

  case Contest::DHV_XC: {
    const bool free = Score(dhv_xc_free, 0, exhaustive);
    const bool triangle = Score(dhv_xc_triangle, 1, exhaustive);
    return free || triangle;
  }

  case Contest::SIS_AT:
    return Score(sis_at, 0, exhaustive);

  case Contest::DMST:
    return ScoreWithFree(dmst_quad, dmst_triangle, dmst_or, dmst_free, exhaustive);

  case Contest::WEGLIDE_FREE:
    return ScoreWithFree(weglide_distance, weglide_fai, weglide_or, weglide_free, exhaustive);

  case Contest::WEGLIDE_DISTANCE:
    return Score(weglide_distance, 0, exhaustive);

  case Contest::WEGLIDE_FAI:
    return Score(weglide_fai, 0, exhaustive);

  case Contest::WEGLIDE_OR:
    return Score(weglide_or, 0, exhaustive);

  case Contest::CHARRON:
    if (Score(charron_six, 0, exhaustive))
      return true;
    /* a six-leg path of 200 km is never shorter than the best five-leg
       one (a leg may have length 0): the five legs only count before */
    if (charron_six.GetBestResult().score > 0)
      return false;
    return Score(charron_five, 0, exhaustive);

  case Contest::NET_COUPE:
    return Score(net_coupe, 0, exhaustive);

  case Contest::NONE:
    break;
  }

  return false;
}
