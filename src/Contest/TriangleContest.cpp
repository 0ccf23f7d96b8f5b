#include "TriangleContest.hpp"
#include "Foundation/Geo/Geodesy.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <unordered_map>
#include <vector>

static unsigned
FlatLength(std::int64_t dx, std::int64_t dy) noexcept
{
  return unsigned(IntegerSquareRoot(std::uint64_t(dx * dx + dy * dy)));
}

TriangleContest::TriangleContest(const Trace &_trace, bool _open,
                                 int _finish_alt_diff) noexcept
  :AbstractContest(_finish_alt_diff), TraceManager(_trace),
   open_triangle(_open),
   large_threshold(unsigned(
     _trace.GetProjection().ProjectRangeInteger(GeoPoint::Invalid(), 0.99 * 500000)))
{
  path.clear();
  scored_points.fill({TracePoint::NO_TIME, GeoPoint::Invalid()});
}

void
TriangleContest::Reset()
{
  complete = has_spans = false;
  best_bound = 0;
  step_budget = 1000;
  closed_ranges.clear();
  ClearTrace();
  running = false;
  candidates.clear();
  search_best.reset();
  refined_cached = false;
  refined.reset();
  fine_searched = false;
  ResetOpenFine();
  AbstractContest::Reset();
}

void
TriangleContest::ResetOpenFine() noexcept
{
  fine_stack.clear();
  fine_search_end = fine_covered = fine_near_end = 0;
  fine_still_steps = 0;
  fine_covered_time = fine_near_time = 0;
  fine_loaded = false;
  fine_best_key = 0;
}

void
TriangleContest::UpdateTrace(bool force)
{
  if (trace.GetAppendSerial() == append_serial)
    return;

  if (force || CheckMoveTrace(false)) {
    UpdateTraceFull();
    complete = false;
    best_bound = 0;
    closed_ranges.clear();
    if (open_triangle) {
      if (n_points > 0)
        closed_ranges.emplace(0, n_points - 1);
      has_spans = true;
    } else
      has_spans = FindClosedRanges(0);
  } else if (complete && incremental) {
    const unsigned n = n_points;
    if (UpdateTraceTail()) {
      complete = false;
      if (open_triangle) {
        closed_ranges.clear();
        closed_ranges.emplace(0, n_points - 1);
        has_spans = true;
      } else
        has_spans = FindClosedRanges(n);
    }
  }

  step_budget = n_points * n_points / 8;
  BuildBoxTable();
  fine_searched = false;
}

TriangleContest::FlatBox
TriangleContest::FlatBox::Merge(const FlatBox &a, const FlatBox &b) noexcept
{
  return {std::min(a.min_x, b.min_x), std::min(a.min_y, b.min_y),
          std::max(a.max_x, b.max_x), std::max(a.max_y, b.max_y)};
}

TriangleContest::SpaceBox
TriangleContest::SpaceBox::Merge(const SpaceBox &a, const SpaceBox &b) noexcept
{
  SpaceBox r;
  for (unsigned k = 0; k < 3; ++k) {
    r.min[k] = std::min(a.min[k], b.min[k]);
    r.max[k] = std::max(a.max[k], b.max[k]);
  }
  return r;
}

static TriangleContest::FlatBox
PointBox(const FlatGeoPoint &p) noexcept
{
  return {p.x, p.y, p.x, p.y};
}

static TriangleContest::Range
ToRange(unsigned lo, unsigned hi, const TriangleContest::FlatBox &b) noexcept
{
  return TriangleContest::Range{lo, hi, b.min_x, b.min_y, b.max_x, b.max_y};
}

void
TriangleContest::BuildBoxTable()
{
  box_table.clear();
  for (unsigned i = 0; i < n_points; ++i)
    box_table.push_back(PointBox(GetPoint(i).flat_location));
  box_table.Extend();
}

bool
TriangleContest::InsertClosedRange(unsigned start, unsigned finish)
{
  /* a span already there that starts no later and ends no earlier */
  for (auto i = closed_ranges.begin();
       i != closed_ranges.end() && i->first <= start; ++i)
    if (i->second >= finish)
      return false;

  for (auto i = closed_ranges.lower_bound(start); i != closed_ranges.end();) {
    if (i->second <= finish)
      i = closed_ranges.erase(i);
    else
      ++i;
  }

  closed_ranges[start] = finish;
  return true;
}

bool
TriangleContest::FindClosedRanges(unsigned first)
{
  if (first >= n_points)
    return false;

  const double r = trace.GetProjection().ProjectRange(GeoPoint::Invalid(), 1000);
  const std::int64_t ri = std::int64_t(std::ceil(r));
  const double r2_half = r * r / 2;

  /* the points from first on, sorted by flat x */
  std::vector<unsigned> by_x;
  by_x.reserve(n_points - first);
  for (unsigned i = first; i < n_points; ++i)
    by_x.push_back(i);
  std::sort(by_x.begin(), by_x.end(), [this](unsigned a, unsigned b) {
    return GetPoint(a).flat_location.x < GetPoint(b).flat_location.x;
  });

  bool added = false;
  for (unsigned p = first; p < n_points; ++p) {
    const TracePoint &pp = GetPoint(p);
    const std::int32_t x = pp.flat_location.x;
    auto lo = std::lower_bound(by_x.begin(), by_x.end(), x - ri,
                               [this](unsigned a, std::int64_t v) {
                                 return GetPoint(a).flat_location.x < v;
                               });

    std::optional<unsigned> earliest_start, latest_finish;
    for (auto i = lo; i != by_x.end(); ++i) {
      const unsigned q = *i;
      const TracePoint &qq = GetPoint(q);
      if (qq.flat_location.x > x + ri)
        break;

      const double d2 = double(pp.flat_location.DistanceSquared(qq.flat_location));
      if (d2 > r * r)
        continue;
      if (d2 > r2_half && pp.location.Distance(qq.location) > 1000)
        continue;

      if (q + 3 <= p && qq.altitude <= pp.altitude + finish_alt_diff) {
        if (!earliest_start || q < *earliest_start)
          earliest_start = q;
      } else if (q >= p + 3 && qq.altitude >= pp.altitude - finish_alt_diff) {
        if (!latest_finish || q > *latest_finish)
          latest_finish = q;
      }
    }

    /* both pairs when a point closes both ways */
    if (earliest_start)
      added |= InsertClosedRange(*earliest_start, p);
    if (latest_finish)
      added |= InsertClosedRange(p, *latest_finish);
  }

  return added;
}

TriangleContest::Range
TriangleContest::MakeRange(unsigned lo, unsigned hi) const noexcept
{
  return ToRange(lo, hi, box_table.Query(lo, hi));
}

void
TriangleContest::ComputeBounds(CandidateSet &c) const noexcept
{
  unsigned lower[3], upper[3];
  for (unsigned k = 0; k < 3; ++k) {
    const Range &a = c.tp[k], &b = c.tp[(k + 1) % 3];
    const std::int64_t dx = std::max<std::int64_t>(
      {0, std::int64_t(a.min_x) - b.max_x, std::int64_t(b.min_x) - a.max_x});
    const std::int64_t dy = std::max<std::int64_t>(
      {0, std::int64_t(a.min_y) - b.max_y, std::int64_t(b.min_y) - a.max_y});
    lower[k] = FlatLength(dx, dy);

    const std::int64_t ux = std::max(std::llabs(std::int64_t(a.max_x) - b.min_x),
                                     std::llabs(std::int64_t(b.max_x) - a.min_x));
    const std::int64_t uy = std::max(std::llabs(std::int64_t(a.max_y) - b.min_y),
                                     std::llabs(std::int64_t(b.max_y) - a.min_y));
    upper[k] = FlatLength(ux, uy);
  }

  const unsigned lower_sum = lower[0] + lower[1] + lower[2];
  const unsigned longest_lower = std::max({lower[0], lower[1], lower[2]});
  const unsigned shortest_upper = std::min({upper[0], upper[1], upper[2]});
  c.df_min = std::max(lower_sum, 2 * longest_lower);
  c.df_max = std::min(4 * shortest_upper, upper[0] + upper[1] + upper[2]);
  c.shortest_max = shortest_upper;
  c.longest_min = longest_lower;
}

bool
TriangleContest::Admit(CandidateSet &c, unsigned bound)
{
  if (!IsAdmissible(c, bound))
    return false;

  candidates.emplace(c.df_max, c);
  return true;
}

bool
TriangleContest::IsAdmissible(const CandidateSet &c, unsigned bound) const noexcept
{
  if (c.df_max < bound)
    return false;

  const std::uint64_t shortest = c.shortest_max, df_min = c.df_min;
  if (c.df_max > large_threshold) {
    if (37 * shortest < 9 * df_min)
      return false;
  } else if (40 * shortest < 11 * df_min)
    return false;

  return 9 * std::uint64_t(c.df_max) >= 19 * std::uint64_t(c.longest_min);
}

/**
 * The shape rule over the flat legs of a, b, c; @p ellipsoid(k) gives
 * leg k (a-b, b-c, c-a) in whole metres where the flat legs do not
 * decide.
 */
template<typename E>
static bool
IsFAIShape(std::uint64_t d1, std::uint64_t d2, std::uint64_t d3,
           unsigned large_threshold, E ellipsoid) noexcept
{
  const std::uint64_t P = d1 + d2 + d3;
  const std::uint64_t shortest = std::min({d1, d2, d3});
  const std::uint64_t longest = std::max({d1, d2, d3});

  if (39 * shortest >= 11 * P)
    return true;

  if (!(11 * P >= 24 * longest && (P >= large_threshold || 40 * shortest >= 11 * P)))
    return false;

  const std::uint64_t e1 = ellipsoid(0), e2 = ellipsoid(1), e3 = ellipsoid(2);
  const std::uint64_t T = e1 + e2 + e3;
  const std::uint64_t es = std::min({e1, e2, e3}), el = std::max({e1, e2, e3});
  if (T < 500000)
    return 25 * es >= 7 * T;
  return 4 * es >= T && 20 * el < 9 * T;
}

bool
TriangleContest::IsFAITriangle(const TracePoint &a, const TracePoint &b,
                               const TracePoint &c) const noexcept
{
  const TracePoint *p[3] = {&a, &b, &c};
  return IsFAIShape(a.FlatDistanceTo(b), b.FlatDistanceTo(c), c.FlatDistanceTo(a),
                    large_threshold, [&p](unsigned k) {
                      return std::uint64_t(p[k]->location.EllipsoidDistance(
                                             p[(k + 1) % 3]->location));
                    });
}

/** Whether the three ranges still allow a time-ordered choice. */
static bool
IsOrderPossible(const std::array<TriangleContest::Range, 3> &tp) noexcept
{
  const unsigned a = tp[0].lo;
  const unsigned b = std::max(tp[1].lo, a);
  if (b >= tp[1].hi)
    return false;
  const unsigned c = std::max(tp[2].lo, b);
  return c < tp[2].hi;
}

/** The turn point whose range is widest among those that hold more than
    one index (3 when each holds one). */
static unsigned
WidestRange(const std::array<TriangleContest::Range, 3> &tp) noexcept
{
  unsigned widest = 3;
  for (unsigned k = 0; k < 3; ++k) {
    if (tp[k].IsSingle())
      continue;
    if (widest == 3 || tp[k].Extent() > tp[widest].Extent())
      widest = k;
  }
  return widest;
}

std::optional<TriangleContest::Triangle>
TriangleContest::FindBestTriangle(unsigned start, unsigned finish,
                                  unsigned bound, bool exhaustive)
{
  const double seconds = double(GetPoint(finish).time) - double(GetPoint(start).time);
  if (trace.GetProjection().ProjectRange(GeoPoint::Invalid(), seconds * 100) < bound)
    return std::nullopt;

  if (!running) {
    candidates.clear();
    search_best.reset();
    CandidateSet c;
    const Range r = MakeRange(start, finish + 1);
    c.tp = {r, r, r};
    const unsigned diagonal = FlatLength(std::int64_t(r.max_x) - r.min_x,
                                         std::int64_t(r.max_y) - r.min_y);
    c.df_max = 3 * diagonal;
    c.df_min = 0;
    c.shortest_max = diagonal;
    c.longest_min = 0;
    Admit(c, bound);
    running = true;
  }

  if (exhaustive)
    iteration_limit = 1000000;
  else if (open_triangle)
    iteration_limit = step_budget;

  if (search_best && search_best->key > bound)
    bound = search_best->key;

  std::optional<Triangle> best;
  for (unsigned iteration = 0;
       iteration <= iteration_limit && candidates.size() <= candidate_limit;
       ++iteration) {
    candidates.erase(candidates.begin(), candidates.lower_bound(bound));
    if (candidates.empty()) {
      running = false;
      break;
    }

    auto pick = std::prev(candidates.end());
    if (candidates.size() > 4 * std::size_t(n_points) && iteration % 16 != 0) {
      auto half = candidates.upper_bound(pick->first / 2);
      if (half != candidates.end())
        pick = half;
    }

    const CandidateSet c = pick->second;
    const unsigned key = pick->first;
    candidates.erase(pick);

    if (c.IsLeaf()) {
      if (key >= bound &&
          IsFAITriangle(GetPoint(c.tp[0].lo), GetPoint(c.tp[1].lo),
                        GetPoint(c.tp[2].lo))) {
        std::array<unsigned, 3> indices{c.tp[0].lo, c.tp[1].lo, c.tp[2].lo};
        std::sort(indices.begin(), indices.end());
        best = Triangle{indices, key};
        search_best = best;
        bound = key;
      }
      continue;
    }

    /* split the widest range that holds more than one index */
    const unsigned widest = WidestRange(c.tp);

    const Range &r = c.tp[widest];
    const unsigned middle = (r.lo + r.hi) / 2;
    for (const auto &[lo, hi] : {std::pair{r.lo, middle}, std::pair{middle, r.hi}}) {
      CandidateSet half = c;
      half.tp[widest] = MakeRange(lo, hi);
      if (!IsOrderPossible(half.tp))
        continue;
      ComputeBounds(half);
      Admit(half, bound);
    }
  }

  /* a frontier past its limit would stop every later step at once: the
     search ends with what it found */
  if (candidates.size() > candidate_limit) {
    running = false;
    candidates.clear();
  }

  if (!running)
    search_best.reset();
  return best;
}

void
TriangleContest::WritePath(const Triangle &t, unsigned start, unsigned finish)
{
  path.clear();
  const auto add = [this](unsigned i) {
    const TracePoint &p = GetPoint(i);
    path.push_back({p.time, p.location});
  };
  add(start);
  for (unsigned i : t.indices)
    add(i);
  add(finish);
}

/**
 * The thinned points miss the exact places where the legs meet the shape
 * limit: search the full-resolution points between each turn point's
 * thinned neighbours (within the triangle's start and finish) for the
 * largest valid triangle, a small branch and bound that starts from the
 * found triangle's perimeter.  Keeps the found triangle unless a longer
 * one turns up.
 */
template<typename MakeHalfRange, typename Key, typename Keep>
void
TriangleContest::PushHalves(std::vector<CandidateSet> &stack,
                            const CandidateSet &c, unsigned best_key,
                            MakeHalfRange &&make_range, Key &&key,
                            Keep &&keep) const noexcept
{
  const unsigned widest = WidestRange(c.tp);
  const Range &r = c.tp[widest];
  const unsigned middle = (r.lo + r.hi) / 2;
  CandidateSet halves[2] = {c, c};
  halves[0].tp[widest] = make_range(r.lo, middle);
  halves[1].tp[widest] = make_range(middle, r.hi);
  bool admitted[2];
  for (unsigned h = 0; h < 2; ++h) {
    admitted[h] = IsOrderPossible(halves[h].tp);
    if (admitted[h]) {
      ComputeBounds(halves[h]);
      admitted[h] = IsAdmissible(halves[h], best_key + 1) && keep(halves[h]);
    }
  }
  halves[0].tested_key = halves[1].tested_key = best_key;
  /* the more promising half on top */
  const unsigned better = key(halves[1]) > key(halves[0]) ? 1 : 0;
  if (admitted[1 - better])
    stack.push_back(halves[1 - better]);
  if (admitted[better])
    stack.push_back(halves[better]);
}

void
TriangleContest::Refine(const Triangle &t, unsigned start, unsigned finish)
{
  if (refine_trace == nullptr || refine_trace->size() < 3 || path.size() != 5)
    return;

  const std::uint32_t t_start = GetPoint(start).time, t_finish = GetPoint(finish).time;
  std::array<std::uint32_t, 3> from, to;
  for (unsigned k = 0; k < 3; ++k) {
    const unsigned i = t.indices[k];
    from[k] = i > start ? GetPoint(i - 1).time : t_start;
    to[k] = i < finish ? GetPoint(i + 1).time : t_finish;
  }

  /* points appended later lie after every window: only thinning of the
     full trace changes what a window holds */
  if (!(refined_cached && from == refined_from && to == refined_to &&
        refined_serial == refine_trace->GetModifySerial())) {
    refined_cached = true;
    refined_from = from;
    refined_to = to;
    refined_serial = refine_trace->GetModifySerial();
    refined.reset();

    std::vector<TracePoint> points;
    std::array<unsigned, 3> lo{}, hi{};
    for (const TracePoint &p : *refine_trace) {
      if (p.time > to[2])
        break;
      bool inside = false;
      for (unsigned k = 0; k < 3; ++k) {
        if (p.time < from[k] || p.time > to[k])
          continue;
        if (!inside) {
          TracePoint q = p;
          q.flat_location = trace.GetProjection().ProjectInteger(p.location);
          points.push_back(q);
          inside = true;
        }
        const unsigned index = unsigned(points.size() - 1);
        if (hi[k] == 0)
          lo[k] = index;
        hi[k] = index + 1;
      }
      if (points.size() > 6000)
        return;
    }

    if (hi[0] == 0 || hi[1] == 0 || hi[2] == 0)
      return;

    const auto range = [&points](unsigned l, unsigned h) {
      Range r{l, h, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
      for (unsigned i = l; i < h; ++i) {
        const FlatGeoPoint f = points[i].flat_location;
        r.min_x = std::min(r.min_x, f.x);
        r.min_y = std::min(r.min_y, f.y);
        r.max_x = std::max(r.max_x, f.x);
        r.max_y = std::max(r.max_y, f.y);
      }
      return r;
    };

    /* the found triangle's perimeter in the same projection */
    const TracePoint &a0 = GetPoint(t.indices[0]), &b0 = GetPoint(t.indices[1]),
      &c0 = GetPoint(t.indices[2]);
    unsigned best_key = a0.FlatDistanceTo(b0) + b0.FlatDistanceTo(c0) +
      c0.FlatDistanceTo(a0);
    std::optional<std::array<unsigned, 3>> best;

    std::vector<CandidateSet> stack;
    CandidateSet first;
    first.tp = {range(lo[0], hi[0]), range(lo[1], hi[1]), range(lo[2], hi[2])};
    ComputeBounds(first);
    if (IsOrderPossible(first.tp) && IsAdmissible(first, best_key + 1))
      stack.push_back(first);

    for (unsigned iteration = 0; !stack.empty() && iteration < 500000; ++iteration) {
      const CandidateSet c = stack.back();
      stack.pop_back();
      if (c.df_max <= best_key)
        continue;

      if (c.IsLeaf()) {
        std::array<unsigned, 3> indices{c.tp[0].lo, c.tp[1].lo, c.tp[2].lo};
        std::sort(indices.begin(), indices.end());
        const TracePoint &a = points[indices[0]], &b = points[indices[1]],
          &d = points[indices[2]];
        const unsigned perimeter = a.FlatDistanceTo(b) + b.FlatDistanceTo(d) +
          d.FlatDistanceTo(a);
        if (perimeter > best_key && IsFAITriangle(a, b, d)) {
          best_key = perimeter;
          best = indices;
        }
        continue;
      }

      PushHalves(stack, c, best_key, range,
                 [](const CandidateSet &h) { return h.df_max; },
                 [](const CandidateSet &) { return true; });
    }

    if (best) {
      std::array<ContestTracePoint, 3> tp;
      for (unsigned k = 0; k < 3; ++k)
        tp[k] = {points[(*best)[k]].time, points[(*best)[k]].location};
      refined = tp;
    }
  }

  if (!refined)
    return;

  const auto perimeter = [](const ContestTracePoint &a, const ContestTracePoint &b,
                            const ContestTracePoint &c) {
    return a.location.EllipsoidDistance(b.location) +
      b.location.EllipsoidDistance(c.location) +
      c.location.EllipsoidDistance(a.location);
  };
  const auto &r = *refined;
  if (perimeter(r[0], r[1], r[2]) > perimeter(path[1], path[2], path[3]))
    for (unsigned k = 0; k < 3; ++k)
      path[k + 1] = r[k];
}

void
TriangleContest::AppendFine(const TracePoint &p)
{
  if (fine.empty()) {
    fine_boxes.clear();
    fine_space.clear();
    const auto o = EarthCentred(p.location);
    std::copy(o.begin(), o.end(), fine_origin);
  }

  TracePoint q = p;
  q.flat_location = trace.GetProjection().ProjectInteger(p.location);
  fine.push_back(q);
  fine_boxes.push_back(PointBox(q.flat_location));

  const auto e = EarthCentred(p.location);
  SpaceBox b;
  for (unsigned k = 0; k < 3; ++k)
    b.min[k] = b.max[k] = float(e[k] - fine_origin[k]);
  fine_space.push_back(b);
}

void
TriangleContest::AppendFineBetween(std::uint32_t from, std::uint32_t to)
{
  const unsigned most = unsigned(fine.size()) + refine_trace->size();
  fine.reserve(most);
  fine_boxes.reserve(most);
  fine_space.reserve(most);
  for (const TracePoint &p : *refine_trace) {
    if (p.time < from)
      continue;
    if (p.time > to)
      break;
    AppendFine(p);
  }
  fine_boxes.Extend();
  fine_space.Extend();
}

void
TriangleContest::LoadFine()
{
  fine.clear();
  AppendFineBetween(GetPoint(0).time, GetPoint(n_points - 1).time);
  fine_legs.clear();

  /* the full-resolution points at each loaded point's time */
  fine_first.resize(n_points);
  fine_last.resize(n_points);
  const auto before = [](const TracePoint &p, std::uint32_t t) { return p.time < t; };
  const auto after = [](std::uint32_t t, const TracePoint &p) { return t < p.time; };
  for (unsigned k = 0; k < n_points; ++k) {
    const std::uint32_t t = GetPoint(k).time;
    fine_first[k] = unsigned(std::lower_bound(fine.begin(), fine.end(), t, before) -
                             fine.begin());
    fine_last[k] = unsigned(std::upper_bound(fine.begin(), fine.end(), t, after) -
                            fine.begin());
  }
}

TriangleContest::Range
TriangleContest::MakeFineRange(unsigned lo, unsigned hi) const noexcept
{
  return ToRange(lo, hi, fine_boxes.Query(lo, hi));
}

TriangleContest::Range
TriangleContest::MakeSegmentRange(unsigned lo, unsigned hi) const noexcept
{
  Range r = MakeFineRange(fine_first[lo], fine_last[hi]);
  r.lo = lo;
  r.hi = hi;
  return r;
}

/**
 * A bound on the flat perimeter of any triangle in @p c that the shape
 * rule accepts, tighter than the perimeter upper bound: an accepted
 * triangle's shortest flat leg is at least 11/40 of its perimeter, or
 * 1/4 from the large-triangle threshold on.
 */
unsigned
TriangleContest::ShapeBound(const CandidateSet &c) const noexcept
{
  if (c.df_max >= large_threshold)
    return c.df_max;
  return unsigned(std::min<std::uint64_t>(c.df_max,
                                          std::uint64_t(c.shortest_max) * 40 / 11));
}

/**
 * Whether a triangle in @p c may pass the ellipsoid shape rule, from the
 * earth-centred boxes of its full-resolution points (@p segments: its
 * ranges count thinned segments).  A chord is never longer than the
 * ellipsoid leg, which exceeds it by at most (chord / radius)² / 24 for
 * the smallest radius of curvature; a metre each way covers the
 * rounding.
 */
bool
TriangleContest::IsEllipsoidShapePossible(const CandidateSet &c,
                                          bool segments) const noexcept
{
  constexpr double radius = 6335439.;
  SpaceBox box[3];
  for (unsigned k = 0; k < 3; ++k) {
    const Range &r = c.tp[k];
    box[k] = segments
      ? fine_space.Query(fine_first[r.lo], fine_last[r.hi])
      : fine_space.Query(r.lo, r.hi);
  }

  double lower[3], upper[3];
  for (unsigned k = 0; k < 3; ++k) {
    const SpaceBox &a = box[k], &b = box[(k + 1) % 3];
    double near = 0, far = 0;
    for (unsigned i = 0; i < 3; ++i) {
      const double gap = std::max({0., double(a.min[i]) - b.max[i],
                                   double(b.min[i]) - a.max[i]});
      const double span = std::max(std::fabs(double(a.max[i]) - b.min[i]),
                                   std::fabs(double(b.max[i]) - a.min[i]));
      near += gap * gap;
      far += span * span;
    }
    lower[k] = std::max(0., std::sqrt(near) - 3);
    const double chord = std::sqrt(far) + 1;
    upper[k] = chord * (1 + chord * chord / (24 * radius * radius) * 1.01) + 2;
  }

  const double sum_lower = lower[0] + lower[1] + lower[2];
  const double sum_upper = upper[0] + upper[1] + upper[2];
  const double shortest = std::min({upper[0], upper[1], upper[2]});
  const double longest = std::max({lower[0], lower[1], lower[2]});
  if (sum_lower < 500000 && 25 * shortest >= 7 * sum_lower)
    return true;
  return sum_upper >= 500000 && 4 * shortest >= sum_lower &&
    20 * longest < 9 * sum_upper;
}

/**
 * An accepted triangle is never thin: its flat shortest leg is at least
 * 24.3 % of its perimeter and its longest at most 11/24 of it, so its
 * area is at least 3.2 % of the perimeter squared and each height at
 * least 14 % of the perimeter.  The boxes of @p c projected across the
 * line between the two farthest of them must span that much (with a
 * margin for the whole flat units); a flight along a line fails this
 * long before the legs' bounds rule out its triangles.
 */
bool
TriangleContest::IsWideEnough(const CandidateSet &c, unsigned best_key) const noexcept
{
  double cx[3], cy[3], hx[3], hy[3];
  for (unsigned k = 0; k < 3; ++k) {
    const Range &r = c.tp[k];
    cx[k] = (double(r.min_x) + r.max_x) / 2;
    cy[k] = (double(r.min_y) + r.max_y) / 2;
    hx[k] = (double(r.max_x) - r.min_x) / 2;
    hy[k] = (double(r.max_y) - r.min_y) / 2;
  }

  unsigned i = 0, j = 1;
  double far = -1;
  for (unsigned k = 0; k < 3; ++k) {
    const unsigned l = (k + 1) % 3;
    const double d = (cx[l] - cx[k]) * (cx[l] - cx[k]) + (cy[l] - cy[k]) * (cy[l] - cy[k]);
    if (d > far) {
      far = d;
      i = k;
      j = l;
    }
  }
  if (far <= 0)
    return true;

  const double length = std::sqrt(far);
  const double nx = -(cy[j] - cy[i]) / length, ny = (cx[j] - cx[i]) / length;
  double lo = INFINITY, hi = -INFINITY;
  for (unsigned k = 0; k < 3; ++k) {
    const double centre = nx * cx[k] + ny * cy[k];
    const double half = std::fabs(nx) * hx[k] + std::fabs(ny) * hy[k];
    lo = std::min(lo, centre - half);
    hi = std::max(hi, centre + half);
  }

  const double perimeter = std::max<double>(c.df_min, double(best_key) + 1);
  return hi - lo + 4 >= perimeter / 8;
}

/**
 * The flat shape test of IsFAIShape over bounds, for the triangles
 * longer than @p best_key: a shortest flat leg under 11/39 of the
 * perimeter needs the ellipsoid legs, under 11/40 (below the
 * large-triangle threshold) it fails.
 */
bool
TriangleContest::IsPromising(const CandidateSet &c, unsigned best_key,
                             bool segments) const noexcept
{
  if (c.df_max <= best_key || !IsWideEnough(c, best_key))
    return false;
  const std::uint64_t shortest = c.shortest_max;
  const std::uint64_t perimeter = std::max(c.df_min, best_key + 1);
  if (39 * shortest >= 11 * perimeter)
    return true;
  if (c.df_max < large_threshold && 40 * shortest < 11 * perimeter)
    return false;
  return IsEllipsoidShapePossible(c, segments);
}

/**
 * Every triangle over the full-resolution points of three windows whose
 * flat perimeter exceeds @p best_key, by the exact shape rule: a depth
 * first branch and bound, the more promising half first.
 */
void
TriangleContest::SearchFineWindows(const CandidateSet &root, unsigned &best_key,
                                   std::optional<std::array<unsigned, 3>> &best,
                                   unsigned &steps) const
{
  std::vector<CandidateSet> stack;
  if (IsOrderPossible(root.tp) && IsAdmissible(root, best_key + 1))
    stack.push_back(root);
  RunFineStack(stack, best_key, best, steps, fine_limit);
}

void
TriangleContest::RunFineStack(std::vector<CandidateSet> &stack, unsigned &best_key,
                              std::optional<std::array<unsigned, 3>> &best,
                              unsigned &steps, unsigned limit) const
{
  while (!stack.empty() && steps < limit) {
    ++steps;
    const CandidateSet c = stack.back();
    stack.pop_back();
    if (c.df_max <= best_key ||
        (c.tested_key != best_key && !IsPromising(c, best_key, false)))
      continue;

    if (c.IsLeaf()) {
      std::array<unsigned, 3> indices{c.tp[0].lo, c.tp[1].lo, c.tp[2].lo};
      std::sort(indices.begin(), indices.end());
      const TracePoint &a = fine[indices[0]], &b = fine[indices[1]],
        &d = fine[indices[2]];
      const unsigned d1 = a.FlatDistanceTo(b), d2 = b.FlatDistanceTo(d),
        d3 = d.FlatDistanceTo(a);
      if (d1 + d2 + d3 <= best_key)
        continue;

      /* near the shape limit the same legs come back many times */
      const auto ellipsoid = [&](unsigned k) {
        const unsigned i = indices[k == 2 ? 0 : k], j = indices[k == 2 ? 2 : k + 1];
        const std::uint64_t pair = std::uint64_t(i) << 32 | j;
        if (fine_legs.size() > 1000000)
          fine_legs.clear();
        auto [e, added] = fine_legs.try_emplace(pair, 0);
        if (added)
          e->second = std::uint64_t(fine[i].location.EllipsoidDistance(fine[j].location));
        return e->second;
      };
      if (IsFAIShape(d1, d2, d3, large_threshold, ellipsoid)) {
        best_key = d1 + d2 + d3;
        best = indices;
      }
      continue;
    }

    const auto shape_bound = [this](const CandidateSet &h) { return ShapeBound(h); };
    PushHalves(stack, c, best_key,
               [this](unsigned lo, unsigned hi) { return MakeFineRange(lo, hi); },
               shape_bound,
               [&](const CandidateSet &h) { return IsPromising(h, best_key, false); });
  }
}

/**
 * The largest triangle on the full-resolution points between loaded
 * points @p start and @p finish.  The loaded points split them into
 * segments; a branch and bound over the segments of the three turn
 * points, bounded by the boxes of the full-resolution points they hold,
 * hands each triple of segments to SearchFineWindows, most promising
 * first.  The loaded points alone miss triangles on the shape limit
 * between them, which this finds.  Returns whether @p best_key grew; at
 * the step or candidate limit the best found so far stands.
 */
bool
TriangleContest::SearchFine(unsigned start, unsigned finish, unsigned &best_key,
                            std::optional<std::array<unsigned, 3>> &best,
                            unsigned &steps)
{
  if (finish <= start || fine_first[start] >= fine_last[finish])
    return false;

  const unsigned before = best_key;
  std::multimap<unsigned, CandidateSet> frontier;
  const auto admit = [&](CandidateSet &c) {
    ComputeBounds(c);
    const unsigned key = ShapeBound(c);
    if (key > best_key && IsAdmissible(c, best_key + 1) &&
        IsPromising(c, best_key, true))
      frontier.emplace(key, c);
  };

  CandidateSet first;
  const Range r = MakeSegmentRange(start, finish);
  first.tp = {r, r, r};
  admit(first);

  while (!frontier.empty() && steps < fine_limit &&
         frontier.size() <= candidate_limit) {
    const auto top = std::prev(frontier.end());
    if (top->first <= best_key)
      break;
    const CandidateSet c = top->second;
    frontier.erase(top);
    ++steps;

    if (c.IsLeaf()) {
      CandidateSet windows;
      for (unsigned k = 0; k < 3; ++k)
        windows.tp[k] = MakeFineRange(fine_first[c.tp[k].lo], fine_last[c.tp[k].hi]);
      ComputeBounds(windows);
      SearchFineWindows(windows, best_key, best, steps);
      continue;
    }

    const unsigned widest = WidestRange(c.tp);
    const Range &w = c.tp[widest];
    const unsigned middle = (w.lo + w.hi) / 2;
    for (const auto &[lo, hi] : {std::pair{w.lo, middle}, std::pair{middle, w.hi}}) {
      if (fine_first[lo] >= fine_last[hi])
        continue;
      CandidateSet half = c;
      half.tp[widest] = MakeSegmentRange(lo, hi);
      if (IsOrderPossible(half.tp))
        admit(half);
    }
  }

  return best_key > before;
}

/**
 * After the search on the loaded points: the largest triangle on the
 * full-resolution trace within the same spans, when it beats the path.
 */
void
TriangleContest::SolveFine()
{
  fine_searched = true;
  if (refine_trace == nullptr || n_points < 3)
    return;

  LoadFine();
  if (fine.size() < 3)
    return;

  unsigned best_key = 0;
  if (complete && path.size() == 5) {
    const FlatProjection &projection = trace.GetProjection();
    const FlatGeoPoint a = projection.ProjectInteger(path[1].location),
      b = projection.ProjectInteger(path[2].location),
      c = projection.ProjectInteger(path[3].location);
    best_key = unsigned(a.Distance(b)) + unsigned(b.Distance(c)) +
      unsigned(c.Distance(a));
  }

  std::optional<std::array<unsigned, 3>> best;
  unsigned steps = 0, best_start = 0, best_finish = 0;
  if (open_triangle) {
    if (SearchFine(0, n_points - 1, best_key, best, steps))
      best_finish = n_points - 1;
  } else
    for (const auto &[s, f] : closed_ranges)
      if (SearchFine(s, f, best_key, best, steps)) {
        best_start = s;
        best_finish = f;
      }

  if (!best || best_finish == 0)
    return;

  path.clear();
  const auto add = [this](const TracePoint &p) { path.push_back({p.time, p.location}); };
  add(GetPoint(best_start));
  for (unsigned i : *best)
    add(fine[i]);
  add(GetPoint(best_finish));
  complete = true;
  best_bound = std::max(best_bound, best_key);
}

void
TriangleContest::SolveTriangle(bool exhaustive)
{
  unsigned bound = best_bound;
  std::optional<Triangle> found;
  unsigned found_start = 0, found_finish = 0;

  if (open_triangle && !exhaustive) {
    auto t = FindBestTriangle(0, n_points - 1, bound, exhaustive);
    if (t && t->key > bound) {
      found = t;
      found_start = 0;
      found_finish = n_points - 1;
    }
  } else {
    /* group the closed ranges into search spans */
    const unsigned margin = n_points * 3 / 100;
    std::vector<std::pair<unsigned, unsigned>> kept;
    for (auto i = closed_ranges.begin(); i != closed_ranges.end(); ++i) {
      unsigned span_start = i->first, span_end = i->second;
      for (auto j = std::next(i); j != closed_ranges.end() &&
             j->first <= i->first + margin; ++j)
        if (j->second <= i->second + margin)
          span_end = std::max(span_end, j->second);

      const bool contained = std::any_of(kept.begin(), kept.end(), [&](const auto &k) {
        return k.first <= span_start && k.second >= span_end;
      });
      if (contained)
        continue;

      std::erase_if(kept, [&](const auto &k) {
        return k.first > span_start && k.second < span_end;
      });
      auto same = std::find_if(kept.begin(), kept.end(), [&](const auto &k) {
        return k.first == span_start;
      });
      if (same != kept.end())
        same->second = span_end;
      else
        kept.emplace_back(span_start, span_end);
    }
    std::sort(kept.begin(), kept.end());

    std::vector<std::pair<unsigned, unsigned>> queued;
    for (const auto &[s, f] : kept) {
      running = false;
      auto t = FindBestTriangle(s, f, bound, exhaustive);
      if (!t || t->key <= bound)
        continue;

      auto enclosing = std::find_if(closed_ranges.begin(), closed_ranges.end(),
                                    [&](const auto &r) {
                                      return r.first <= t->indices[0] &&
                                        r.second >= t->indices[2];
                                    });
      if (enclosing != closed_ranges.end()) {
        found = t;
        bound = t->key;
        found_start = enclosing->first;
        found_finish = enclosing->second;
      } else {
        for (const auto &r : closed_ranges)
          if (r.first >= s && r.second <= f)
            queued.emplace_back(r.first, r.second);
      }
    }

    for (const auto &[s, f] : queued) {
      running = false;
      auto t = FindBestTriangle(s, f, bound, exhaustive);
      if (t && t->key > bound) {
        found = t;
        bound = t->key;
        found_start = s;
        found_finish = f;
      }
    }
  }

  if (found) {
    WritePath(*found, found_start, found_finish);
    Refine(*found, found_start, found_finish);
    complete = true;
    best_bound = found->key;
  } else if (best_bound > 0)
    complete = true;
}

SolverResult
TriangleContest::Solve(bool exhaustive)
{
  if (trace.size() < 3) {
    ClearTrace();
    complete = false;
    return SolverResult::FAILED;
  }

  if (IsOpenFine())
    return SolveOpenFine(exhaustive);

  /* a thinned trace invalidates the loaded points of a running search */
  if (running && trace.GetModifySerial() != modify_serial) {
    running = false;
    candidates.clear();
    search_best.reset();
  }

  if (!running) {
    if (trace.GetAppendSerial() != append_serial || !complete)
      UpdateTrace(exhaustive);
    if (complete && !running) {
      /* the loaded points are searched; after the flight the full
         resolution may still hold a longer triangle */
      if (!exhaustive || fine_searched || n_points <= 2 || !has_spans)
        return SolverResult::FAILED;
      SolveFine();
      return SaveSolution() ? SolverResult::VALID : SolverResult::FAILED;
    }
  }

  if (n_points > 2) {
    if (!has_spans)
      return SolverResult::FAILED;
    SolveTriangle(exhaustive);
    if (exhaustive)
      SolveFine();
    return SaveSolution() ? SolverResult::VALID : SolverResult::FAILED;
  }

  running = false;
  candidates.clear();
  return SolverResult::FAILED;
}

ContestResult
TriangleContest::CalculateResult() const
{
  ContestResult result;
  result.Reset();
  if (!complete || !has_spans || path.size() != 5)
    return result;

  /* in flight the same triangle is scored at every step */
  const std::array<ContestTracePoint, 3> turn_points{path[1], path[2], path[3]};
  const auto same = [](const ContestTracePoint &a, const ContestTracePoint &b) {
    return a.time == b.time && a.location == b.location;
  };
  if (!(same(turn_points[0], scored_points[0]) && same(turn_points[1], scored_points[1]) &&
        same(turn_points[2], scored_points[2]))) {
    scored_points = turn_points;
    scored_distance = path[1].location.EllipsoidDistance(path[2].location) +
      path[2].location.EllipsoidDistance(path[3].location) +
      path[3].location.EllipsoidDistance(path[1].location);
  }
  result.distance = scored_distance;
  result.time = double(path[4].time) - double(path[0].time);
  result.score = 0.1 * result.distance / GetHandicap();
  return result;
}

/**
 * The copy of the refine trace's points from the first loaded point's
 * time to the newest's: appended to while the refine trace only grows,
 * loaded again when it was thinned (the searched part keeps its
 * meaning: fewer points hold no longer triangle).
 */
void
TriangleContest::SyncOpenFine()
{
  const std::uint32_t from = GetPoint(0).time, to = GetPoint(n_points - 1).time;
  if (fine_loaded && from != fine_from)
    /* another flight, or a trace cut at its front */
    ResetOpenFine();

  if (!fine_loaded || refine_trace->GetModifySerial() != fine_serial) {
    fine_stack.clear();
    fine.clear();
    fine_legs.clear();
    AppendFineBetween(from, to);
    fine_loaded = true;
    fine_near_end = 0;
    fine_serial = refine_trace->GetModifySerial();
    fine_from = from;
    if (fine_covered > 0)
      fine_covered = unsigned(std::upper_bound(fine.begin(), fine.end(),
                                               fine_covered_time,
                                               [](std::uint32_t t, const TracePoint &p) {
                                                 return t < p.time;
                                               }) - fine.begin());
    return;
  }

  if (fine.empty() || refine_trace->empty())
    return;

  /* the points appended since, found from the newest backwards */
  const std::uint32_t newest = fine.back().time;
  auto i = refine_trace->end();
  while (i != refine_trace->begin()) {
    --i;
    if (i->time <= newest) {
      ++i;
      break;
    }
  }
  for (; i != refine_trace->end() && i->time <= to; ++i)
    if (i->time > newest)
      AppendFine(*i);
  fine_boxes.Extend();
  fine_space.Extend();
}

/**
 * The thinned points' triangle, refined near its turn points, as the
 * first bound of a search over many points.
 */
void
TriangleContest::SeedOpenFine()
{
  /* the loaded points are those of the open span */
  complete = false;
  best_bound = 0;
  BuildBoxTable();
  running = false;
  candidates.clear();
  search_best.reset();
  SolveTriangle(true);
  if (!complete || path.size() != 5)
    return;

  const FlatProjection &projection = trace.GetProjection();
  const FlatGeoPoint a = projection.ProjectInteger(path[1].location),
    b = projection.ProjectInteger(path[2].location),
    c = projection.ProjectInteger(path[3].location);
  const unsigned key = unsigned(a.Distance(b)) + unsigned(b.Distance(c)) +
    unsigned(c.Distance(a));
  if (key > fine_best_key) {
    fine_best_key = key;
    fine_best_points = {path[1], path[2], path[3]};
  }
}

std::uint64_t
TriangleContest::NextFineSearchTime() const noexcept
{
  /* after half the flight so far, at most five minutes: one search of
     many new points costs far less than many searches of a minute each,
     and a triangle away from the best one is shown at most that late */
  const std::uint32_t flown = fine_covered_time - fine.front().time;
  return std::uint64_t(fine_covered_time) + std::clamp<std::uint32_t>(flown / 2, 60, 300);
}

void
TriangleContest::SearchNearBest(unsigned &steps)
{
  const unsigned n = unsigned(fine.size());
  std::array<unsigned, 3> at;
  for (unsigned k = 0; k < 3; ++k) {
    const auto i = std::lower_bound(fine.begin(), fine.end(), fine_best_points[k].time,
                                    [](const TracePoint &p, std::uint32_t t) {
                                      return p.time < t;
                                    });
    if (i == fine.end() || i->time != fine_best_points[k].time)
      return;
    at[k] = unsigned(i - fine.begin());
  }

  const unsigned from = std::max(fine_near_end, at[2]);
  if (from >= n)
    return;

  /* the first two turn points a few fixes either side of the best's */
  constexpr unsigned w = 16;
  const auto window = [&](unsigned i) {
    return MakeFineRange(i > w ? i - w : 0, std::min(i + w + 1, n));
  };
  CandidateSet root;
  root.tp = {window(at[0]), window(at[1]), MakeFineRange(from, n)};
  ComputeBounds(root);
  if (!IsOrderPossible(root.tp) || !IsAdmissible(root, fine_best_key + 1) ||
      !IsPromising(root, fine_best_key, false))
    return;

  root.tested_key = fine_best_key;
  std::vector<CandidateSet> stack{root};
  std::optional<std::array<unsigned, 3>> best;
  RunFineStack(stack, fine_best_key, best, steps, steps + fine_step_budget);
  if (best)
    for (unsigned k = 0; k < 3; ++k)
      fine_best_points[k] = {fine[(*best)[k]].time, fine[(*best)[k]].location};
}

SolverResult
TriangleContest::SolveOpenFine(bool exhaustive)
{
  if (trace.GetAppendSerial() != append_serial || n_points == 0) {
    if (n_points == 0 || trace.GetModifySerial() != modify_serial)
      UpdateTraceFull();
    else
      UpdateTraceTail();
    closed_ranges.clear();
    if (n_points > 0)
      closed_ranges.emplace(0, n_points - 1);
    has_spans = true;
  }
  if (n_points < 3)
    return SolverResult::FAILED;

  /* while the trace grows and no search is due the copy waits: it
     takes the new points when one is */
  const bool refine_grew = refine_trace->GetAppendSerial() != fine_append_serial;
  fine_append_serial = refine_trace->GetAppendSerial();
  if (refine_grew)
    fine_still_steps = 0;
  else if (fine_still_steps < STILL_STEPS)
    ++fine_still_steps;
  const bool stopped = fine_still_steps >= STILL_STEPS;
  if (!exhaustive && refine_grew && fine_loaded && fine_stack.empty() &&
      !fine.empty() && fine_covered > 0 && fine_best_key > 0 &&
      !refine_trace->empty() && refine_trace->GetModifySerial() == fine_serial) {
    const std::uint32_t newest = refine_trace->back().time;
    if (newest > fine.back().time &&
        newest < std::min<std::uint64_t>(NextFineSearchTime(),
                                         std::uint64_t(fine_near_time) + 60))
      return SolverResult::FAILED;
  }

  SyncOpenFine();
  const unsigned n = unsigned(fine.size());
  if (n < 3)
    return SolverResult::FAILED;

  const unsigned before = fine_best_key;
  unsigned steps = 0;
  const unsigned limit = exhaustive ? fine_limit : fine_step_budget;
  /* a search starts (and takes its seed) even when no step is left */
  do {
    if (fine_stack.empty()) {
      /* a new search when the trace stopped growing, after a share of
         new points, or for the whole copy; in between, a minute of new
         points is searched near the best */
      if (fine_covered >= n)
        break;
      if (!(exhaustive || stopped || fine_covered == 0 ||
            fine.back().time >= NextFineSearchTime())) {
        if (fine_best_key > 0 &&
            fine.back().time >= std::uint64_t(fine_near_time) + 60) {
          SearchNearBest(steps);
          fine_near_time = fine.back().time;
          fine_near_end = n;
        }
        break;
      }

      if (fine_covered == 0 && fine_best_key == 0 && n > 2 * n_points)
        SeedOpenFine();

      CandidateSet root;
      const Range all = MakeFineRange(0, n);
      root.tp = {all, all, MakeFineRange(fine_covered, n)};
      ComputeBounds(root);
      if (IsOrderPossible(root.tp) && IsAdmissible(root, fine_best_key + 1) &&
          IsPromising(root, fine_best_key, false)) {
        root.tested_key = fine_best_key;
        fine_stack.push_back(root);
      }
      fine_search_end = n;
    }

    std::optional<std::array<unsigned, 3>> best;
    RunFineStack(fine_stack, fine_best_key, best, steps, limit);
    if (best)
      for (unsigned k = 0; k < 3; ++k)
        fine_best_points[k] = {fine[(*best)[k]].time, fine[(*best)[k]].location};

    if (fine_stack.empty()) {
      fine_covered = fine_search_end;
      fine_covered_time = fine[fine_covered - 1].time;
    }
  } while (steps < limit);

  if (fine_best_key == 0)
    return SolverResult::FAILED;

  if (fine_best_key != before || !complete || path.size() != 5) {
    path.clear();
    const auto add = [this](const TracePoint &p) { path.push_back({p.time, p.location}); };
    add(GetPoint(0));
    for (const ContestTracePoint &p : fine_best_points)
      path.push_back(p);
    add(GetPoint(n_points - 1));
    complete = true;
  } else if (!refine_grew)
    return SolverResult::FAILED;

  return SaveSolution() ? SolverResult::VALID : SolverResult::FAILED;
}
