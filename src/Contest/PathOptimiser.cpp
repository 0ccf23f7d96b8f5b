#include "PathOptimiser.hpp"
#include "Foundation/Geo/FlatGeoPoint.hpp"
#include "Foundation/Geo/Geodesy.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <climits>
#include <cmath>
#include <queue>

static constexpr std::int64_t NONE = -1;

static std::uint64_t
CellKey(const PathOptimiser::Point &p) noexcept
{
  return std::uint64_t(std::uint32_t(p.x)) << 32 | std::uint32_t(p.y);
}

static std::int64_t
FlatDistance(const PathOptimiser::Point &a, const PathOptimiser::Point &b) noexcept
{
  return std::int64_t(FlatGeoPoint(a.x, a.y).Distance(FlatGeoPoint(b.x, b.y)));
}

void
PathOptimiser::Reset(unsigned _legs, int _finish_alt_diff, double _min_leg,
                     bool _shorter)
{
  assert(_legs >= 1 && _legs <= MAX_LEGS);
  assert(!_shorter || _legs >= 2);
  legs = _legs;
  shorter = _shorter;
  finish_alt_diff = _finish_alt_diff;
  min_leg = _min_leg;
  min_leg_flat_squared = (min_leg / 80) * (min_leg / 80);
  points.clear();
  space.clear();
  space_boxes.clear();
  capacity = 0;
  boxes.clear();
  ResetProgramme(live, INT_MAX, INT_MIN);
  for (Answer &a : answers)
    a = Answer{};
}

void
PathOptimiser::Grow(unsigned min_capacity)
{
  const unsigned old_capacity = capacity;
  capacity = std::max(64u, std::bit_ceil(min_capacity));

  constexpr Box empty{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  boxes.assign(2 * std::size_t(capacity), empty);
  for (std::size_t i = 0; i < points.size(); ++i)
    boxes[capacity + i] = {points[i].x, points[i].y, points[i].x, points[i].y};
  for (std::size_t node = capacity - 1; node >= 1; --node) {
    const Box &a = boxes[2 * node], &b = boxes[2 * node + 1];
    boxes[node] = {std::min(a.min_x, b.min_x), std::min(a.min_y, b.min_y),
                   std::max(a.max_x, b.max_x), std::max(a.max_y, b.max_y)};
  }

  if (min_leg > 0) {
    constexpr SpaceBox none{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
    space_boxes.assign(2 * std::size_t(capacity), none);
    for (std::size_t i = 0; i < points.size(); ++i)
      SetSpaceLeaf(capacity + i, unsigned(i));
    for (std::size_t node = capacity - 1; node >= 1; --node)
      for (unsigned k = 0; k < 3; ++k) {
        space_boxes[node].min[k] = std::min(space_boxes[2 * node].min[k],
                                            space_boxes[2 * node + 1].min[k]);
        space_boxes[node].max[k] = std::max(space_boxes[2 * node].max[k],
                                            space_boxes[2 * node + 1].max[k]);
      }
  }

  if (old_capacity != capacity)
    Resize(live);
}

void
PathOptimiser::Resize(Programme &p) const
{
  for (unsigned s = 0; s < legs; ++s) {
    std::vector<std::int64_t> maxima(2 * std::size_t(capacity), NONE);
    const std::vector<std::int64_t> &old = p.maxima[s];
    const std::size_t old_capacity = old.size() / 2;
    for (std::size_t i = 0; i < p.done && i < old_capacity; ++i)
      maxima[capacity + i] = old[old_capacity + i];
    for (std::size_t node = capacity - 1; node >= 1; --node)
      maxima[node] = std::max(maxima[2 * node], maxima[2 * node + 1]);
    p.maxima[s] = std::move(maxima);
    p.parents[s].resize(capacity);
  }
}

void
PathOptimiser::ResetProgramme(Programme &p, int start_ceiling,
                              int finish_floor) const
{
  p.start_ceiling = start_ceiling;
  p.finish_floor = finish_floor;
  for (unsigned s = 0; s < legs; ++s) {
    p.maxima[s].assign(2 * std::size_t(capacity), NONE);
    p.parents[s].resize(capacity);
    p.cells[s].clear();
  }
  p.hints.fill(0);
  p.done = 0;
  p.best.reset();
}

/*
 * The chord through the earth is never longer than the ellipsoid leg,
 * which exceeds it by at most (chord / radius)² / 24 for the smallest
 * radius of curvature: only legs near the minimum need the ellipsoid.
 */
bool
PathOptimiser::IsLegLongEnough(unsigned i, unsigned j) const noexcept
{
  const Point &a = points[i], &b = points[j];
  if (a.x == b.x && a.y == b.y)
    return true;

  const auto &p = space[i], &q = space[j];
  const double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
  const double chord = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (chord >= min_leg + 0.01)
    return true;
  constexpr double radius = 6335439.;
  if (chord * (1 + chord * chord / (24 * radius * radius) * 1.01) + 0.01 < min_leg)
    return false;
  return a.location.EllipsoidDistance(b.location) >= min_leg;
}

void
PathOptimiser::SetSpaceLeaf(std::size_t node, unsigned i) noexcept
{
  SpaceBox &b = space_boxes[node];
  for (unsigned k = 0; k < 3; ++k)
    b.min[k] = b.max[k] = float(space[i][k] - space[0][k]);
}

bool
PathOptimiser::IsNodeWithinMinLeg(std::size_t node, unsigned j) const noexcept
{
  const SpaceBox &b = space_boxes[node];
  double far = 0;
  for (unsigned k = 0; k < 3; ++k) {
    const double q = space[j][k] - space[0][k];
    const double d = std::max(std::fabs(q - b.min[k]), std::fabs(b.max[k] - q));
    far += d * d;
  }
  /* a metre for the single precision of the boxes */
  const double chord = std::sqrt(far) + 1;
  constexpr double radius = 6335439.;
  return chord * (1 + chord * chord / (24 * radius * radius) * 1.01) + 0.01 < min_leg;
}

void
PathOptimiser::Append(const Point &p)
{
  points.push_back(p);
  if (min_leg > 0)
    space.push_back(EarthCentred(p.location));
  const unsigned n = unsigned(points.size());
  if (n > capacity) {
    Grow(n);
    return;
  }

  std::size_t node = capacity + n - 1;
  boxes[node] = {p.x, p.y, p.x, p.y};
  if (min_leg > 0)
    SetSpaceLeaf(node, n - 1);
  const SpaceBox leaf = min_leg > 0 ? space_boxes[node] : SpaceBox{};
  for (node /= 2; node >= 1; node /= 2) {
    Box &b = boxes[node];
    b.min_x = std::min(b.min_x, p.x);
    b.min_y = std::min(b.min_y, p.y);
    b.max_x = std::max(b.max_x, p.x);
    b.max_y = std::max(b.max_y, p.y);
    if (min_leg > 0)
      for (unsigned k = 0; k < 3; ++k) {
        space_boxes[node].min[k] = std::min(space_boxes[node].min[k], leaf.min[k]);
        space_boxes[node].max[k] = std::max(space_boxes[node].max[k], leaf.max[k]);
      }
  }
}

std::pair<std::int64_t, unsigned>
PathOptimiser::Query(const Programme &p, unsigned stage, const Point &q,
                     unsigned hint, unsigned exclude, unsigned origin) const noexcept
{
  const bool keep_away = min_leg > 0 && origin != UINT32_MAX;
  const std::vector<std::int64_t> &m = p.maxima[stage];
  std::int64_t best_value = NONE;
  unsigned best_index = 0;
  if (hint < points.size() && hint != exclude &&
      !(keep_away && !IsLegLongEnough(hint, origin))) {
    const std::int64_t v = m[capacity + hint];
    if (v >= 0) {
      best_value = v + FlatDistance(q, points[hint]);
      best_index = hint;
    }
  }

  /* legs of length 0 from the same flat place: the subtrees within the
     minimum leg are skipped below */
  if (keep_away) {
    const auto cell = p.cells[stage].find(CellKey(q));
    if (cell != p.cells[stage].end())
      for (unsigned k = 0; k < 2; ++k) {
        const CellBest &c = cell->second;
        if (c.value[k] > best_value && c.index[k] != exclude) {
          best_value = c.value[k];
          best_index = c.index[k];
        }
      }
  }

  struct Entry {
    std::size_t node;
    std::int64_t bound;
  };
  /* depth first, the better child on top: at most two entries per level */
  std::array<Entry, 2 * 33> stack;
  unsigned top = 0;
  if (m[1] >= 0)
    stack[top++] = {1, INT64_MAX};

  while (top > 0) {
    const Entry e = stack[--top];
    if (e.bound <= best_value)
      continue;

    if (e.node >= capacity) {
      const unsigned i = unsigned(e.node - capacity);
      if (i == exclude)
        continue;
      const std::int64_t v = m[e.node] + FlatDistance(q, points[i]);
      if (v > best_value && !(keep_away && !IsLegLongEnough(i, origin))) {
        best_value = v;
        best_index = i;
      }
      continue;
    }

    Entry children[2];
    for (unsigned c = 0; c < 2; ++c) {
      const std::size_t child = 2 * e.node + c;
      const std::int64_t v = m[child];
      if (v < 0) {
        children[c] = {child, NONE};
        continue;
      }
      const Box &b = boxes[child];
      const std::int64_t dx = std::max(std::int64_t(q.x) - b.min_x,
                                       std::int64_t(b.max_x) - q.x);
      const std::int64_t dy = std::max(std::int64_t(q.y) - b.min_y,
                                       std::int64_t(b.max_y) - q.y);
      const std::int64_t d2 = dx * dx + dy * dy;
      /* the root only for a child that can beat the best */
      const std::int64_t need = best_value - v;
      /* a flat unit is about 111 m: a node reaching far in the plane
         holds a point beyond the minimum leg */
      if ((need > 0 && d2 < need * need) ||
          (keep_away && double(d2) < min_leg_flat_squared &&
           IsNodeWithinMinLeg(child, origin))) {
        children[c] = {child, NONE};
        continue;
      }
      /* a leg is the integer root of its squared length, never above the
         node's: a child that can only tie the best (in a thermal, many
         do) is not searched */
      const std::int64_t bound = v + std::int64_t(IntegerSquareRoot(std::uint64_t(d2)));
      if (bound <= best_value) {
        children[c] = {child, NONE};
        continue;
      }
      children[c] = {child, bound};
    }
    if (children[0].bound > children[1].bound)
      std::swap(children[0], children[1]);
    for (const Entry &c : children)
      if (c.bound > best_value)
        stack[top++] = c;
  }

  return {best_value, best_index};
}

void
PathOptimiser::SetValue(Programme &p, unsigned stage, unsigned j,
                        std::int64_t value, unsigned parent) const noexcept
{
  p.parents[stage][j] = parent;
  if (min_leg > 0) {
    CellBest &c = p.cells[stage][CellKey(points[j])];
    if (value > c.value[0]) {
      c.value[1] = c.value[0];
      c.index[1] = c.index[0];
      c.value[0] = value;
      c.index[0] = j;
    } else if (value > c.value[1]) {
      c.value[1] = value;
      c.index[1] = j;
    }
  }
  std::vector<std::int64_t> &m = p.maxima[stage];
  std::size_t node = capacity + j;
  m[node] = value;
  for (node /= 2; node >= 1 && m[node] < value; node /= 2)
    m[node] = value;
}

PathOptimiser::Path
PathOptimiser::Trace(const Programme &p, unsigned finish, unsigned parent,
                     std::int64_t value, unsigned n) const noexcept
{
  Path path;
  path.value = std::uint64_t(value);
  path.indices[n] = finish;
  path.indices[n - 1] = parent;
  for (unsigned s = n - 1; s > 0; --s)
    path.indices[s - 1] = p.parents[s][path.indices[s]];
  return path;
}

bool
PathOptimiser::IsValid(const Path &path, unsigned n) const noexcept
{
  const unsigned f = path.indices[n];
  if (f == EXTRA_FINISH)
    return true;
  return points[path.indices[0]].altitude - finish_alt_diff <=
    PathFinishAltitude(path, n);
}

std::optional<PathOptimiser::Path>
PathOptimiser::Step(Programme &p, unsigned j, unsigned first_finish, unsigned n,
                    std::optional<Path> *one_leg_less) const
{
  const Point &q = points[j];
  if (q.altitude <= p.start_ceiling)
    SetValue(p, 0, j, 0, j);

  const unsigned stages = one_leg_less != nullptr ? legs : n;
  for (unsigned s = 1; s < stages; ++s) {
    const auto [v, i] = Query(p, s - 1, q, p.hints[s], UINT32_MAX, j);
    if (v >= 0) {
      p.hints[s] = i;
      SetValue(p, s, j, v, i);
      /* without height limits the best path of one leg less to this
         finish is the last stage's value */
      if (one_leg_less != nullptr && s + 1 == legs)
        *one_leg_less = Trace(p, j, i, v, legs - 1);
    }
  }

  p.done = j + 1;

  if (j < first_finish || FinishAltitude(j, 0) < p.finish_floor)
    return std::nullopt;

  /* a finish admitted only through its predecessor needs a last turn
     point before it */
  const unsigned exclude = q.altitude < p.finish_floor ? j : UINT32_MAX;
  const auto [v, i] = Query(p, n - 1, q, p.hints[n], exclude, j);
  if (v < 0)
    return std::nullopt;
  p.hints[n] = i;
  return Trace(p, j, i, v, n);
}

void
PathOptimiser::Offer(Answer &a, const std::optional<Path> &candidate, unsigned n)
{
  if (!candidate || (a.best && candidate->value <= a.best->value))
    return;
  if (IsValid(*candidate, n))
    a.best = candidate;
  else
    a.pending = true;
}

bool
PathOptimiser::Advance(unsigned max_points)
{
  const unsigned n = size();
  for (unsigned count = 0; live.done < n && count < max_points; ++count) {
    std::optional<Path> one_leg_less;
    const auto candidate = Step(live, live.done, 0, legs,
                                shorter ? &one_leg_less : nullptr);
    Offer(answers[0], candidate, legs);
    if (shorter)
      Offer(answers[1], one_leg_less, legs - 1);
  }
  return live.done == n;
}

std::optional<PathOptimiser::Path>
PathOptimiser::BestToExtra(const Point &extra, bool one_leg_less) const
{
  const unsigned n = one_leg_less ? legs - 1 : legs;
  if (live.done == 0)
    return std::nullopt;
  const auto [v, i] = Query(live, n - 1, extra, 0);
  if (v < 0)
    return std::nullopt;
  return Trace(live, EXTRA_FINISH, i, v, n);
}

void
PathOptimiser::SolveExact(bool one_leg_less)
{
  Answer &a = answers[one_leg_less ? 1 : 0];
  const unsigned n = one_leg_less ? legs - 1 : legs;
  if (a.pending) {
    auto found = SolveBands(a.first_unchecked, a.best ? a.best->value : 0, n);
    if (found && (!a.best || found->value > a.best->value))
      a.best = found;
  }
  a.pending = false;
  a.first_unchecked = live.done;
}

std::optional<PathOptimiser::Path>
PathOptimiser::SolveBands(unsigned first_finish, std::uint64_t floor,
                          unsigned legs_of_path)
{
  const unsigned n = live.done;
  if (first_finish >= n)
    return std::nullopt;

  int lowest = INT_MAX, highest = INT_MIN;
  for (unsigned f = first_finish; f < n; ++f) {
    lowest = std::min(lowest, points[f].altitude);
    highest = std::max(highest, FinishAltitude(f, 0));
  }

  struct Band {
    std::int64_t bound;
    int lo, hi;
    bool operator<(const Band &o) const noexcept { return bound < o.bound; }
  };
  std::priority_queue<Band> bands;
  bands.push({INT64_MAX, lowest, highest});

  std::optional<Path> found;
  std::int64_t floor_value = std::int64_t(floor);
  while (!bands.empty()) {
    const Band band = bands.top();
    bands.pop();
    if (band.bound <= floor_value)
      break;

    /* nothing after the band's last finish or before its first start
       can be part of its paths */
    const int ceiling = band.hi >= INT_MAX - finish_alt_diff
      ? INT_MAX : band.hi + finish_alt_diff;
    unsigned last = n;
    while (last > first_finish && FinishAltitude(last - 1, 0) < band.lo)
      --last;
    if (last == first_finish)
      continue;

    ResetProgramme(scratch, ceiling, band.lo);
    std::optional<Path> top;
    for (unsigned j = 0; j < last; ++j) {
      auto c = Step(scratch, j, first_finish, legs_of_path);
      if (c && (!top || c->value > top->value))
        top = c;
    }

    if (!top || std::int64_t(top->value) <= floor_value)
      continue;

    if (IsValid(*top, legs_of_path)) {
      found = top;
      floor_value = std::int64_t(top->value);
      continue;
    }

    const int m = PathFinishAltitude(*top, legs_of_path);
    const std::int64_t bound = std::int64_t(top->value);
    bands.push({bound, band.lo, m});
    bands.push({bound, m + 1, band.hi});
  }

  return found;
}
