#include "ContestSolverSet.hpp"
#include "FlightData/FlyingState.hpp"
#include "FlightData/MoreData.hpp"

void
ContestSolverSet::Slot::Reset()
{
  trace.Clear();
  classic.Reset();
  quad.Reset();
  triangle.Reset();
  out_and_return.Reset();
}

ContestSolverSet::ContestSolverSet(const Trace &_full,
                                   const Trace &_contest) noexcept
  :full(_full), contest(_contest)
{
  /* the running scoring, once a minute, stays on the thinned copy; the
     final solve of a part searches the full trace */
  large.triangle.SetRefineTrace(&full);
  Reset();
}

void
ContestSolverSet::Reset()
{
  small.Reset();
  large.Reset();
  for (auto &r : running_results)
    r.Reset();
  for (auto &r : best_results)
    r.Reset();
  part_open = false;
  part_start = first_start = -1;
  parts_closed = 0;
  last_running_solve = -1;
  flying_samples = middle_samples = 0;
}

/** Whether @p a is better than @p b. */
static bool
IsBetter(const ContestResult &a, const ContestResult &b) noexcept
{
  return a.score > 0 && (a.score > b.score || !(b.score > 0));
}

static unsigned
TraceTime(double t) noexcept
{
  return t > 0 ? unsigned(t) : 0;
}

void
ContestSolverSet::OpenPart(double t) noexcept
{
  part_open = true;
  part_start = t;
  if (first_start < 0)
    first_start = t;
  for (auto &r : running_results)
    r.Reset();
  last_running_solve = -1;
}

void
ContestSolverSet::RunningScoring(double t, unsigned handicap)
{
  CopyContestRange(TraceTime(part_start), TraceTime(t));
  const auto results = Solve(small, handicap);
  for (unsigned i = 0; i < N_RULES; ++i)
    if (results[i].score > 0)
      running_results[i] = results[i];
}

void
ContestSolverSet::ClosePart(double t, unsigned handicap)
{
  RunningScoring(t, handicap);

  CopyFullRange(TraceTime(part_start), TraceTime(t));
  const auto results = Solve(large, handicap);

  for (unsigned i = 0; i < N_RULES; ++i) {
    const ContestResult &part = IsBetter(results[i], running_results[i])
      ? results[i] : running_results[i];
    if (IsBetter(part, best_results[i]))
      best_results[i] = part;
  }

  ++parts_closed;
  part_open = false;
}

void
ContestSolverSet::WriteResult(FlightScore &score) const noexcept
{
  auto results = best_results;
  if (part_open)
    for (unsigned i = 0; i < N_RULES; ++i)
      if (IsBetter(running_results[i], results[i]))
        results[i] = running_results[i];

  score.free = results[CLASSIC];
  ChooseDmst(results, score);
  score.release_time = first_start;
  score.parts = std::uint8_t(parts_closed + (part_open ? 1 : 0));
}

void
ContestSolverSet::ChooseDmst(const std::array<ContestResult, N_RULES> &results,
                             FlightScore &score) noexcept
{
  if (results[DMST_QUAD].score > 0) {
    score.dmst = results[DMST_QUAD];
    score.dmst_shape = DmstShape::QUADRILATERAL;
  } else {
    score.dmst.Reset();
    score.dmst_shape = DmstShape::NONE;
  }

  /* a tie goes to the triangle; the out-and-return must be better */
  if (results[DMST_TRIANGLE].score > 0 &&
      !(results[DMST_TRIANGLE].score < score.dmst.score)) {
    score.dmst = results[DMST_TRIANGLE];
    score.dmst_shape = DmstShape::TRIANGLE;
  }

  if (results[DMST_OR].score > 0 && results[DMST_OR].score > score.dmst.score) {
    score.dmst = results[DMST_OR];
    score.dmst_shape = DmstShape::OUT_AND_RETURN;
  }
}

void
ContestSolverSet::Update(const MoreData &basic, const FlyingState &flight,
                         unsigned handicap, bool force, FlightScore &score)
{
  /* 1: the engine */
  if (basic.engine_noise_level_available && basic.time_available) {
    const unsigned enl = basic.engine_noise_level;
    const double t = basic.time;

    if (flight.flying) {
      ++flying_samples;
      if (enl >= 301 && enl <= 900)
        ++middle_samples;
    }

    if (enl > 900) {
      if (loud_since < 0 || loud_since > t)
        loud_since = t;
      if (!engine_running && t >= loud_since + 60)
        engine_running = true;
    } else {
      loud_since = -1;
      if (engine_running) {
        engine_running = false;
        stopped_at = t;
      }
    }
  }

  /* 2: on the ground the landed flight is finished once */
  if (!flight.flying) {
    if (flight.landing_time >= 0 && !score.final) {
      Finish(flight, handicap, score);
      score.final = true;
    }
    return;
  }

  /* 3: the parts */
  score.final = false;
  const double now = flight.takeoff_time + flight.flight_time;

  if (!part_open) {
    if (flight.release_time >= 0 && IsEngineQuiet()) {
      double start = flight.release_time;
      if (stopped_at > flight.release_time && stopped_at >= flight.takeoff_time)
        start = stopped_at;
      OpenPart(start);
    }
  } else if (engine_running && IsEnlTrustworthy()) {
    const double end = loud_since < 0 || loud_since < part_start
      ? now : loud_since;
    if (end - part_start < 180) {
      part_open = false;
      if (parts_closed == 0)
        first_start = -1;
    } else
      ClosePart(end, handicap);
  }

  /* 4: the running scoring, at most once a minute */
  if (part_open && running_scoring &&
      (force || last_running_solve < 0 ||
       flight.flight_time < last_running_solve ||
       flight.flight_time >= last_running_solve + 60)) {
    RunningScoring(now, handicap);
    last_running_solve = flight.flight_time;
  }

  /* 5 */
  WriteResult(score);
}

void
ContestSolverSet::Finish(const FlyingState &flight, unsigned handicap,
                         FlightScore &score)
{
  const double end = flight.landing_time >= 0 && !flight.flying
    ? flight.landing_time
    : flight.takeoff_time + flight.flight_time;

  if (part_open)
    ClosePart(end, handicap);

  if (parts_closed == 0 && flight.takeoff_time >= 0) {
    OpenPart(flight.takeoff_time);
    first_start = -1;
    ClosePart(end, handicap);
  }

  WriteResult(score);
}

void
ContestSolverSet::CopyRange(const Trace &source, Slot &slot,
                            unsigned from, unsigned to)
{
  slot.Reset();
  for (const TracePoint &p : source)
    if (p.time >= from && p.time <= to)
      slot.trace.Append(p);
}

std::array<ContestResult, ContestSolverSet::N_RULES>
ContestSolverSet::Solve(Slot &slot, unsigned handicap)
{
  std::array<AbstractContest *, N_RULES> solvers{
    &slot.classic, &slot.quad, &slot.triangle, &slot.out_and_return};

  std::array<ContestResult, N_RULES> results;
  for (unsigned i = 0; i < N_RULES; ++i) {
    AbstractContest &s = *solvers[i];
    s.SetHandicap(handicap != 0 ? handicap : 100);
    /* an exhaustive step may still end without a path: retry until
       nothing is new */
    while (s.Solve(true) == SolverResult::INCOMPLETE) {}
    results[i] = s.GetBestResult();
  }
  return results;
}

const char *
DMStKindToString(unsigned kind) noexcept
{
  switch (kind) {
  case 1:
    return "quadrilateral";
  case 2:
    return "triangle";
  case 3:
    return "out-and-return";
  default:
    return "";
  }
}
