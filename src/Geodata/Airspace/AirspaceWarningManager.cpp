#include "AirspaceWarningManager.hpp"
#include "Airspaces.hpp"
#include "GreatCircle.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "TaskGlide/TaskStats.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_set>

namespace {

constexpr std::size_t MAX_CLEARED = 32;
constexpr std::size_t MAX_REMEMBERED = 16;

constexpr AirspaceWarning::State PREDICTED_STATES[] = {
  AirspaceWarning::STRAIGHT_PATH, AirspaceWarning::FILTER_PATH,
  AirspaceWarning::TASK_PATH,
};

/** A straight predicted path with its altitude profile. */
struct PredictedPath {
  GeoPoint start_location, end_location;
  double length;
  double start_altitude, end_altitude;

  PredictedPath(const GeoPoint &start, const GeoPoint &end,
                double _start_altitude, double _end_altitude) noexcept
    :start_location(start), end_location(end),
     length(start.EllipsoidDistance(end)),
     start_altitude(_start_altitude), end_altitude(_end_altitude) {}

  /** Where along the path the altitude is reached. */
  double DistanceAtAltitude(double altitude) const noexcept {
    if (std::abs(length) < 1e-12)
      return altitude == start_altitude
        ? 0.
        : std::numeric_limits<double>::quiet_NaN();
    return (altitude - start_altitude) / (end_altitude - start_altitude) * length;
  }

  GeoPoint PointAt(double distance) const noexcept {
    if (length <= 0)
      return start_location;
    return GreatCircleIntermediate(start_location, end_location, distance);
  }

  bool IsLevel() const noexcept {
    return std::abs(end_altitude - start_altitude) < 0.001 ||
      std::abs(length) < 1e-12;
  }
};

/** Cuts the interval down to the airspace's vertical band. */
PathInterval
ClipToBand(PathInterval interval, const PredictedPath &path,
           double base, double top) noexcept
{
  if (path.IsLevel()) {
    if (base <= path.start_altitude && path.start_altitude <= top)
      return interval;
    return PathInterval::Invalid();
  }

  const double d_base = path.DistanceAtAltitude(base);
  const double d_top = path.DistanceAtAltitude(top);
  const double entry = std::min(d_base, d_top), exit = std::max(d_base, d_top);
  const double start = std::max(interval.start, entry);
  const double end = std::min(interval.end, exit);
  if (!(start <= end))
    return PathInterval::Invalid();

  if (start != interval.start) {
    interval.start = start;
    interval.start_location = path.PointAt(start);
  }
  if (end != interval.end) {
    interval.end = end;
    interval.end_location = path.PointAt(end);
  }
  return interval;
}

bool
BandContains(const AbstractAirspace &airspace, const AircraftState &state,
             double altitude) noexcept
{
  return airspace.GetBase().GetAltitude(state) <= altitude &&
    altitude <= airspace.GetTop().GetAltitude(state);
}

void
LogIntersectionFailure(std::exception_ptr ep) noexcept
{
  try {
    std::rethrow_exception(ep);
  } catch (const std::exception &e) {
    LogPrintf("Airspace intersection failed: %s", e.what());
  } catch (...) {
    LogString("Airspace intersection failed");
  }
}

} // namespace

PathInterval
SubtractPathInterval(const PathInterval &a, const PathInterval &b,
                     double unit) noexcept
{
  if (!a.IsValid() || !b.IsValid())
    return a;

  if (b.end <= a.start || b.start >= a.end)
    return a;

  if (b.start <= a.start && b.end >= a.end)
    return PathInterval::Invalid();

  PathInterval r = a;
  if (b.start <= a.start) {
    r.start = b.end;
    r.start_location = b.end_location;
    return r;
  }
  if (b.end >= a.end) {
    r.end = b.start;
    r.end_location = b.start_location;
    return r;
  }

  /* strictly inside: one piece only */
  if (b.start - a.start >= unit) {
    r.end = b.start;
    r.end_location = b.start_location;
    return r;
  }
  if (a.end - b.end >= unit) {
    r.start = b.end;
    r.start_location = b.end_location;
    return r;
  }
  return PathInterval::Invalid();
}

AirspaceWarningManager::AirspaceWarningManager(const AirspaceWarningSettings &_settings,
                                               const Airspaces &_airspaces) noexcept
  :settings(_settings), airspaces(_airspaces),
   cruise_filter(60), circling_filter(60)
{
  /* forces SetConfig() to set the prediction times and filters */
  settings.warning_time = std::numeric_limits<std::uint32_t>::max();
  SetConfig(_settings);
}

void
AirspaceWarningManager::SetConfig(const AirspaceWarningSettings &_settings) noexcept
{
  const bool changed = settings.warning_time != _settings.warning_time;
  settings = _settings;
  if (changed) {
    straight_prediction_time = settings.warning_time;
    SetPredictionTime(settings.warning_time);
  }
}

void
AirspaceWarningManager::SetPredictionTime(double t) noexcept
{
  filter_prediction_time = t;
  cruise_filter.Design(std::max(t * 0.5, 10.));
  circling_filter.Design(std::max(t, 10.));
}

void
AirspaceWarningManager::Reset(const AircraftState &state) noexcept
{
  ++serial;
  PruneDayAcknowledged();
  airspaces_serial_seen = airspaces.GetSerial();
  warnings.clear();
  clearance_keys.clear();
  cruise_filter.Reset(state);
  circling_filter.Reset(state);
}

void
AirspaceWarningManager::Clear() noexcept
{
  ++serial;
  warnings.clear();
  day_ack_keys.clear();
  clearance_keys.clear();
  day_ack_airspaces.clear();
}

void
AirspaceWarningManager::PruneDayAcknowledged() noexcept
{
  if (day_ack_airspaces.empty())
    return;

  std::unordered_set<const AbstractAirspace *> indexed;
  for (const Airspace &a : airspaces.QueryAll())
    indexed.insert(&a.GetAirspace());

  std::erase_if(day_ack_airspaces, [&indexed](const AbstractAirspace *p) {
    return !indexed.contains(p);
  });
}

void
AirspaceWarningManager::SortWarnings() noexcept
{
  /* std::list::sort is stable */
  warnings.sort();
}

AirspaceWarning *
AirspaceWarningManager::FindWarning(const AbstractAirspace &airspace) noexcept
{
  for (auto &w : warnings)
    if (&w.GetAirspace() == &airspace)
      return &w;
  return nullptr;
}

const AirspaceWarning *
AirspaceWarningManager::FindWarning(const AbstractAirspace &airspace) const noexcept
{
  return const_cast<AirspaceWarningManager *>(this)->FindWarning(airspace);
}

AirspaceWarning *
AirspaceWarningManager::FindWarningByNotamKey(std::string_view key) noexcept
{
  for (auto &w : warnings)
    if (w.GetAirspace().GetNotamKey() == key)
      return &w;
  return nullptr;
}

AirspaceWarning &
AirspaceWarningManager::GetWarning(ConstAirspacePtr airspace)
{
  if (auto *w = FindWarning(*airspace))
    return *w;
  return CreateWarning(std::move(airspace));
}

AirspaceWarning &
AirspaceWarningManager::CreateWarning(ConstAirspacePtr airspace)
{
  ++serial;
  auto &w = warnings.emplace_back(std::move(airspace));
  const AbstractAirspace &a = w.GetAirspace();
  const auto key = a.GetNotamKey();

  if ((key && day_ack_keys.contains(std::string(*key))) ||
      day_ack_airspaces.contains(&a))
    w.SetAckDay(true);

  if (key && clearance_keys.contains(std::string(*key)))
    w.SetClearance(true);

  return w;
}

bool
AirspaceWarningManager::IsClassWarningEnabled(const AbstractAirspace &airspace) const noexcept
{
  const AirspaceClass cls = airspace.GetClass(), type = airspace.GetType();
  const AirspaceClass first = cls == AirspaceClass::UNCLASSIFIED ? type : cls;
  if (unsigned(first) < settings.class_warnings.size() &&
      settings.class_warnings[unsigned(first)])
    return true;

  const AirspaceClass second = type != AirspaceClass::OTHER ? type : cls;
  return unsigned(second) < settings.class_warnings.size() &&
    settings.class_warnings[unsigned(second)];
}

bool
AirspaceWarningManager::IsWarningEnabled(const AbstractAirspace &airspace) const noexcept
{
  return airspace.IsActive() && IsClassWarningEnabled(airspace) &&
    !IsDayAcknowledged(airspace);
}

bool
AirspaceWarningManager::HasClearance(const AbstractAirspace &airspace) const noexcept
{
  if (const auto key = airspace.GetNotamKey();
      key && clearance_keys.contains(std::string(*key)))
    return true;

  const auto *w = FindWarning(airspace);
  return w != nullptr && w->GetClearance();
}

bool
AirspaceWarningManager::IsDayAcknowledged(const AbstractAirspace &airspace) const noexcept
{
  if (const auto key = airspace.GetNotamKey();
      key && day_ack_keys.contains(std::string(*key)))
    return true;

  if (day_ack_airspaces.contains(&airspace))
    return true;

  const auto *w = FindWarning(airspace);
  return w != nullptr && w->GetAckDay();
}

double
AirspaceWarningManager::GetUnit() const noexcept
{
  return airspaces.GetProjection().GetApproximateScale();
}

InterceptPerformance
AirspaceWarningManager::GetPerformance(AirspaceWarning::State s) const noexcept
{
  const GlidePolar *polar = context.polar;
  const bool polar_valid = polar != nullptr && polar->IsValid();

  switch (s) {
  case AirspaceWarning::TASK_PATH:
    if (polar_valid && context.task_stats != nullptr &&
        context.task_stats->task_valid &&
        context.task_stats->current_leg.solution_remaining.IsOk())
      return InterceptPerformance::FromGlideResult(context.task_stats->current_leg.solution_remaining,
                                                   *polar);
    return InterceptPerformance::Fallback();

  case AirspaceWarning::FILTER_PATH:
    return InterceptPerformance::FromStateFilter(context.circling
                                                 ? circling_filter
                                                 : cruise_filter);

  default:
    return polar_valid
      ? InterceptPerformance::FromGlidePolar(*polar)
      : InterceptPerformance::Fallback();
  }
}

bool
AirspaceWarningManager::Update(const AircraftState &state,
                               const GlidePolar &polar,
                               const TaskStats &task_stats,
                               bool circling, unsigned dt)
{
  last_location = state.location;
  last_altitude = state.altitude;
  last_altitude_agl = state.altitude_agl;
  last_vario = state.vario;

  if (airspaces.IsEmpty()) {
    if (warnings.empty() && day_ack_airspaces.empty())
      return false;

    ++serial;
    warnings.clear();
    day_ack_airspaces.clear();
    airspaces_serial_seen = airspaces.GetSerial();
    return true;
  }

  if (airspaces.GetSerial() != airspaces_serial_seen) {
    PruneDayAcknowledged();
    airspaces_serial_seen = airspaces.GetSerial();
  }

  context = {&state, &polar, &task_stats, circling};

  for (auto &w : warnings)
    w.SaveState();

  UpdateInside(state, polar);

  if (polar.IsValid()) {
    const double t = straight_prediction_time;
    const GeoPoint end = FindLatitudeLongitude(state.location, state.track,
                                               state.ground_speed * t);
    UpdatePredicted(state, end, state.altitude + state.vario * t,
                    InterceptPerformance::FromGlidePolar(polar),
                    AirspaceWarning::STRAIGHT_PATH, t);
  }

  cruise_filter.Update(state);
  circling_filter.Update(state);
  {
    const AircraftStateFilter &filter = circling ? circling_filter : cruise_filter;
    const double t = filter_prediction_time;
    const AircraftState predicted = filter.GetPredictedState(t);
    UpdatePredicted(state, predicted.location, predicted.altitude,
                    InterceptPerformance::FromStateFilter(filter),
                    AirspaceWarning::FILTER_PATH, t);
  }

  const auto &leg = task_stats.current_leg;
  if (polar.IsValid() && task_stats.task_valid &&
      leg.location_remaining.IsValid() && leg.solution_remaining.IsOk()) {
    GeoPoint end = leg.location_remaining;
    const double max_distance = settings.warning_time * polar.GetVMax();
    if (state.location.EllipsoidDistance(end) > max_distance)
      end = GreatCircleIntermediate(state.location, end, max_distance);
    UpdatePredicted(state, end, state.altitude,
                    InterceptPerformance::FromGlideResult(leg.solution_remaining, polar),
                    AirspaceWarning::TASK_PATH,
                    leg.solution_remaining.time_elapsed);
  }

  ProcessClearances(state);

  bool changed = false;
  for (auto i = warnings.begin(); i != warnings.end();) {
    if (!i->WarningLive(settings.acknowledgement_time, dt)) {
      i = warnings.erase(i);
      changed = true;
      continue;
    }

    if (i->ChangedState()) {
      changed = true;
      if (i->IsActiveUnacknowledged()) {
        const char *what = i->GetState() == AirspaceWarning::INSIDE ? "inside" : "near";
        const auto &s = i->GetSolution();
        if (s.elapsed_time >= 0 && s.location.IsValid())
          LogFormat("Airspace warning: {} \"{}\" at {:.5f},{:.5f} intercept {:.5f},{:.5f}",
                    what, i->GetAirspace().GetName(),
                    state.location.latitude.Degrees(),
                    state.location.longitude.Degrees(),
                    s.location.latitude.Degrees(),
                    s.location.longitude.Degrees());
        else
          LogFormat("Airspace warning: {} \"{}\" at {:.5f},{:.5f}",
                    what, i->GetAirspace().GetName(),
                    state.location.latitude.Degrees(),
                    state.location.longitude.Degrees());
      }
    }
    ++i;
  }

  context = {};

  SortWarnings();
  if (changed)
    ++serial;
  return changed;
}

void
AirspaceWarningManager::UpdateInside(const AircraftState &state,
                                     const GlidePolar &polar)
{
  /* no polar must not mean no warning while inside: the intercept then
     uses the plain glider's performance */
  const InterceptPerformance performance = polar.IsValid()
    ? InterceptPerformance::FromGlidePolar(polar)
    : InterceptPerformance::Fallback();
  const FlatProjection &projection = airspaces.GetProjection();

  for (const Airspace &value : airspaces.QueryInside(state.location)) {
    const AbstractAirspace &a = value.GetAirspace();
    if (!a.IsActive() || !IsClassWarningEnabled(a) || !a.InsideBand(state))
      continue;

    try {
      const GeoPoint closest = a.ClosestPoint(state.location, projection);
      /* a closest point at the aircraft is the one-point path: the
         segment query has no crossing for it */
      const auto solution = closest == state.location
        ? a.InterceptSegment(state, performance, closest, closest)
        : a.Intercept(state, closest, projection, performance);
      GetWarning(value.GetAirspacePtr())
        .UpdateSolution(AirspaceWarning::INSIDE, solution);
    } catch (...) {
      LogIntersectionFailure(std::current_exception());
    }
  }
}

bool
AirspaceWarningManager::UpdatePredicted(const AircraftState &state,
                                        const GeoPoint &end,
                                        double end_altitude,
                                        const InterceptPerformance &performance,
                                        AirspaceWarning::State s, double time)
{
  const double max_time = std::min(time, double(settings.warning_time));
  const double max_altitude = state.altitude +
    std::max(settings.altitude_warning_margin, 1000u);
  const PredictedPath path(state.location, end, state.altitude, end_altitude);
  const FlatProjection &projection = airspaces.GetProjection();
  const double unit = GetUnit();
  bool found = false;

  auto visit = [&](const ConstAirspacePtr &ptr,
                   const AirspaceIntersectionVector &pairs, bool inside_mode) {
    const AbstractAirspace &a = *ptr;
    if (!a.IsActive() || !IsClassWarningEnabled(a))
      return;
    if (max_altitude > 0 && a.GetBase().GetAltitude(state) > max_altitude)
      return;

    PathInterval interval = PathInterval::Invalid();
    if (inside_mode) {
      auto it = std::find_if(pairs.begin(), pairs.end(), [&](const auto &p) {
        return !(p.second == state.location);
      });
      if (it != pairs.end())
        interval = {0, state.location,
                    state.location.EllipsoidDistance(it->second), it->second};
      else if (a.Inside(end))
        interval = {0, state.location, path.length, end};
      else
        interval = {0, state.location, unit,
                    GreatCircleIntermediate(state.location, end, unit)};
    } else if (!pairs.empty()) {
      const auto &[entry, exit] = pairs.front();
      const double e = state.location.EllipsoidDistance(entry);
      const double x = state.location.EllipsoidDistance(exit);
      if (e < x)
        interval = {e, entry, x, exit};
      else if (a.Inside(end))
        interval = {e, entry, path.length, end};
    }

    if (interval.IsValid())
      interval = ClipToBand(interval, path, a.GetBase().GetAltitude(state),
                            a.GetTop().GetAltitude(state));

    AirspaceWarning *w = FindWarning(a);
    if (!interval.IsValid()) {
      if (w == nullptr || s < w->GetState())
        return;
    } else if (w != nullptr) {
      w->SetInterval(s, interval);
      if (s < w->GetState())
        return;
    } else if (HasClearance(a)) {
      w = &CreateWarning(ptr);
      w->SetInterval(s, interval);
    }

    AirspaceInterceptSolution solution = AirspaceInterceptSolution::Invalid();
    if (inside_mode) {
      solution = a.InterceptSegment(state, performance,
                                    state.location, state.location);
    } else {
      for (const auto &[entry, exit] : pairs) {
        const auto candidate = a.InterceptSegment(state, performance, entry, exit);
        if (candidate.IsEarlierThan(solution))
          solution = candidate;
      }
    }

    if (!solution.IsValid() || solution.elapsed_time > max_time)
      return;

    if (w == nullptr) {
      w = &CreateWarning(ptr);
      if (interval.IsValid())
        w->SetInterval(s, interval);
    }
    w->UpdateSolution(s, solution);
    found = true;
  };

  /* collected first: the visits create warnings */
  for (const Airspace &value : airspaces.QueryIntersecting(state.location, end)) {
    try {
      const auto pairs = value.GetAirspace().Intersects(state.location, end, projection);
      if (!pairs.empty())
        visit(value.GetAirspacePtr(), pairs, false);
    } catch (...) {
      LogIntersectionFailure(std::current_exception());
    }
  }

  for (const Airspace &value : airspaces.QueryInside(state.location)) {
    try {
      const auto pairs = value.GetAirspace().Intersects(state.location, end, projection);
      visit(value.GetAirspacePtr(), pairs, true);
    } catch (...) {
      LogIntersectionFailure(std::current_exception());
    }
  }

  return found;
}

bool
AirspaceWarningManager::IsCoveredPath(const AbstractAirspace &airspace,
                                      const PathInterval &interval,
                                      const AircraftState &state) const noexcept
{
  const FlatProjection &projection = airspaces.GetProjection();
  const double unit = GetUnit();

  if (airspace.DistanceToBorder(interval.start_location, projection) > unit)
    return false;

  std::vector<const AbstractAirspace *> cleared;
  for (const auto &w : warnings) {
    if (cleared.size() >= MAX_CLEARED)
      break;
    if (w.GetClearance() && BandContains(w.GetAirspace(), state, state.altitude))
      cleared.push_back(&w.GetAirspace());
  }
  if (cleared.empty())
    return false;

  auto near_cleared = [&](const GeoPoint &p) {
    return std::any_of(cleared.begin(), cleared.end(), [&](const auto *c) {
      return c->Inside(p) || c->DistanceToBorder(p, projection) <= unit;
    });
  };

  if (!near_cleared(interval.start_location))
    return false;

  double d_max = std::max(settings.warning_time * state.ground_speed, unit);
  d_max = std::max(std::min(d_max, interval.end), interval.start);

  auto point_ok = [&](double d) {
    const GeoPoint p = GreatCircleIntermediate(interval.start_location,
                                               interval.end_location,
                                               d - interval.start);
    return near_cleared(p) || !airspace.Inside(p);
  };

  for (double d = interval.start + unit; d < d_max; d += unit)
    if (!point_ok(d))
      return false;
  return point_ok(d_max);
}

bool
AirspaceWarningManager::InterceptCandidates(AirspaceWarning &warning,
                                            std::vector<Candidate> &candidates,
                                            const AircraftState &state,
                                            bool apply) const noexcept
{
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate &a, const Candidate &b) {
                     return a.start < b.start;
                   });

  for (const auto &c : candidates) {
    const auto solution = warning.GetAirspace()
      .InterceptSegment(state, GetPerformance(c.state), c.location, c.location);
    if (solution.elapsed_time >= 0 &&
        solution.elapsed_time <= settings.warning_time) {
      if (apply)
        warning.SetStateSolution(c.state, solution);
      return true;
    }
  }
  return false;
}

void
AirspaceWarningManager::ProcessClearances(const AircraftState &state)
{
  if (std::none_of(warnings.begin(), warnings.end(),
                   [](const auto &w) { return w.GetClearance(); }))
    return;

  const double unit = GetUnit();

  std::vector<const AirspaceWarning *> inside_cleared;
  for (const auto &w : warnings) {
    if (inside_cleared.size() >= MAX_CLEARED)
      break;
    if (w.GetClearance() && w.GetAirspace().Inside(state))
      inside_cleared.push_back(&w);
  }

  auto cleared_intervals = [&](AirspaceWarning::State s, bool skip_inside) {
    std::vector<PathInterval> v;
    std::size_t n = 0;
    for (const auto &c : warnings) {
      if (!c.GetClearance())
        continue;
      if (n++ >= MAX_CLEARED)
        break;
      if (skip_inside &&
          std::find(inside_cleared.begin(), inside_cleared.end(), &c) != inside_cleared.end())
        continue;
      if (const auto i = c.GetInterval(s); i.IsValid())
        v.push_back(i);
    }
    std::stable_sort(v.begin(), v.end(), [](const auto &a, const auto &b) {
      return a.start < b.start;
    });
    return v;
  };

  std::vector<const AirspaceWarning *> remembered;

  /* inside an airspace: does a cleared one carry the path out of it? */
  for (auto &w : warnings) {
    if (w.GetClearance() || w.GetState() != AirspaceWarning::INSIDE)
      continue;

    bool changed = false;
    for (const auto s : PREDICTED_STATES) {
      const PathInterval original = w.GetInterval(s);
      if (!original.IsValid())
        continue;

      std::vector<PathInterval> bs;
      for (const auto *c : inside_cleared)
        if (const auto b = c->GetInterval(s); b.IsValid())
          bs.push_back(b);
      std::stable_sort(bs.begin(), bs.end(), [](const auto &a, const auto &b) {
        return a.start < b.start;
      });

      PathInterval i = original;
      for (const auto &b : bs)
        i = SubtractPathInterval(i, b, unit);
      if (!(i == original))
        changed = true;
      w.SetInterval(s, i);
    }

    std::vector<Candidate> candidates;
    for (const auto s : PREDICTED_STATES) {
      const PathInterval i = w.GetInterval(s);
      if (!i.IsValid())
        continue;
      if (IsCoveredPath(w.GetAirspace(), i, state)) {
        w.SetInterval(s, PathInterval::Invalid());
        changed = true;
      } else if (i.Length() >= unit)
        candidates.push_back({s, i.start, i.start_location});
    }

    if (changed) {
      if (InterceptCandidates(w, candidates, state, true)) {
        if (remembered.size() < MAX_REMEMBERED)
          remembered.push_back(&w);
      } else
        w.SetCovered(true);
    }
  }

  /* predicted: what is left of the path once the cleared airspaces are
     taken out */
  for (auto &w : warnings) {
    if (w.GetClearance() || !AirspaceWarning::IsPredicted(w.GetState()))
      continue;

    const bool skip_inside =
      std::find(remembered.begin(), remembered.end(), &w) != remembered.end();

    bool reduced = false;
    std::vector<Candidate> candidates;
    for (const auto s : PREDICTED_STATES) {
      const PathInterval original = w.GetInterval(s);
      if (!original.IsValid())
        continue;

      PathInterval i = original;
      for (const auto &b : cleared_intervals(s, skip_inside))
        i = SubtractPathInterval(i, b, unit);

      if (i.IsValid() && !(i == original) && i.Length() < unit)
        i = PathInterval::Invalid();

      if (i.IsValid() && !IsCoveredPath(w.GetAirspace(), i, state)) {
        w.SetInterval(s, i);
        candidates.push_back({s, i.start, i.start_location});
      } else {
        w.SetInterval(s, PathInterval::Invalid());
        i = PathInterval::Invalid();
      }

      if (!(i == original))
        reduced = true;
    }

    if (reduced) {
      if (candidates.empty() || !InterceptCandidates(w, candidates, state, false))
        w.SetCovered(true);
    }
  }

  ApplyBelowClearedTop();
}

void
AirspaceWarningManager::ApplyBelowClearedTop() noexcept
{
  if (!last_location.IsValid())
    return;

  AircraftState last;
  last.Reset();
  last.location = last_location;
  last.altitude = last_altitude;
  last.altitude_agl = last_altitude_agl;
  last.vario = last_vario;

  for (const auto &c : warnings) {
    if (!c.GetClearance() || !c.GetAirspace().Inside(last_location))
      continue;

    const double top = c.GetAirspace().GetTop().GetAltitude(last);
    if (top <= last_altitude)
      continue;

    /* climbing out through the top soon: the others still count */
    if (last_vario > 0 && (top - last_altitude) / last_vario <= settings.warning_time)
      continue;

    for (auto &w : warnings) {
      if (&w == &c || w.GetClearance() || w.IsCovered() ||
          w.GetState() == AirspaceWarning::NONE)
        continue;
      const auto &s = w.GetSolution();
      if (s.IsValid() && s.distance <= 0 &&
          w.GetAirspace().Inside(last_location))
        w.SetCovered(true);
    }
  }
}

void
AirspaceWarningManager::Acknowledge(const AbstractAirspace &airspace) noexcept
{
  auto *w = FindWarning(airspace);
  if (w == nullptr || !w->IsActiveUnacknowledged())
    return;

  w->Acknowledge();
  SortWarnings();
  ++serial;
}

void
AirspaceWarningManager::AcknowledgeAll() noexcept
{
  bool any = false;
  for (auto &w : warnings) {
    if (w.IsActiveUnacknowledged()) {
      w.SetAckWarning(true);
      w.SetAckInside(true);
      any = true;
    }
  }

  if (any) {
    SortWarnings();
    ++serial;
  }
}

void
AirspaceWarningManager::AcknowledgeWarning(ConstAirspacePtr airspace, bool set)
{
  AirspaceWarning *w = set ? &GetWarning(std::move(airspace))
    : FindWarning(*airspace);
  if (w == nullptr)
    return;

  const bool before = w->IsAckWarning();
  w->SetAckWarning(set);
  if (before != w->IsAckWarning()) {
    SortWarnings();
    ++serial;
  }
}

void
AirspaceWarningManager::AcknowledgeInside(ConstAirspacePtr airspace, bool set)
{
  AirspaceWarning *w = set ? &GetWarning(std::move(airspace))
    : FindWarning(*airspace);
  if (w == nullptr)
    return;

  const bool before = w->IsAckInside();
  w->SetAckInside(set);
  if (before != w->IsAckInside()) {
    SortWarnings();
    ++serial;
  }
}

void
AirspaceWarningManager::AcknowledgeDay(ConstAirspacePtr airspace, bool set)
{
  const AbstractAirspace &a = *airspace;
  const auto key = a.GetNotamKey();
  bool changed = false;

  if (set) {
    AirspaceWarning &w = GetWarning(airspace);
    if (!w.GetAckDay()) {
      w.SetAckDay(true);
      changed = true;
    }
    changed |= day_ack_airspaces.insert(&a).second;

    if (key) {
      changed |= day_ack_keys.emplace(*key).second;
      for (auto &other : warnings) {
        if (other.GetAirspace().GetNotamKey() != key)
          continue;
        if (!other.GetAckDay()) {
          other.SetAckDay(true);
          changed = true;
        }
        changed |= day_ack_airspaces.insert(&other.GetAirspace()).second;
      }
    }

    /* overlap rule: what the aircraft is in together with this one */
    if (last_location.IsValid() && a.Inside(last_location)) {
      AircraftState last;
      last.Reset();
      last.location = last_location;
      last.altitude = last_altitude;
      last.altitude_agl = last_altitude_agl;
      const double base = a.GetBase().GetAltitude(last);
      const double top = a.GetTop().GetAltitude(last);

      for (auto &other : warnings) {
        if (&other == &w || other.GetAckDay() ||
            other.GetState() == AirspaceWarning::NONE)
          continue;
        const auto &s = other.GetSolution();
        const AbstractAirspace &oa = other.GetAirspace();
        if (s.IsValid() && s.distance <= 0 && oa.Inside(last_location) &&
            oa.GetBase().GetAltitude(last) < top &&
            oa.GetTop().GetAltitude(last) > base) {
          other.SetAckDay(true);
          day_ack_airspaces.insert(&oa);
          changed = true;
        }
      }
    }
  } else {
    AirspaceWarning *w = FindWarning(a);
    if (w == nullptr && key)
      w = FindWarningByNotamKey(*key);
    if (w != nullptr && w->GetAckDay()) {
      w->SetAckDay(false);
      changed = true;
    }
    changed |= day_ack_airspaces.erase(&a) > 0;
    if (w != nullptr)
      changed |= day_ack_airspaces.erase(&w->GetAirspace()) > 0;

    if (key) {
      changed |= day_ack_keys.erase(std::string(*key)) > 0;
      for (auto &other : warnings) {
        if (other.GetAirspace().GetNotamKey() != key)
          continue;
        if (other.GetAckDay()) {
          other.SetAckDay(false);
          changed = true;
        }
        changed |= day_ack_airspaces.erase(&other.GetAirspace()) > 0;
      }
    }
  }

  if (changed) {
    SortWarnings();
    ++serial;
  }
}

void
AirspaceWarningManager::SetClearance(ConstAirspacePtr airspace, bool set)
{
  if (airspace == nullptr)
    throw std::invalid_argument("No airspace");

  const auto key = airspace->GetNotamKey();
  bool changed = false;

  if (key) {
    if (set)
      changed |= clearance_keys.emplace(*key).second;
    else
      changed |= clearance_keys.erase(std::string(*key)) > 0;
  }

  AirspaceWarning &w = GetWarning(airspace);

  if (key) {
    for (auto &other : warnings) {
      if (other.GetAirspace().GetNotamKey() == key &&
          other.GetClearance() != set) {
        other.SetClearance(set);
        changed = true;
      }
    }
  } else if (w.GetClearance() != set) {
    w.SetClearance(set);
    changed = true;
    if (!set) {
      SortWarnings();
      ++serial;
      changed = false;
    }
  }

  if (set) {
    std::vector<bool> before;
    for (const auto &other : warnings)
      before.push_back(other.IsCovered());
    ApplyBelowClearedTop();
    std::size_t i = 0;
    for (const auto &other : warnings)
      if (other.IsCovered() != before[i++])
        changed = true;
  }

  if (changed) {
    SortWarnings();
    ++serial;
  }
}
