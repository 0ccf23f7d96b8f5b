#include "ShapeGeometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

inline float
Manhattan(FloatPoint2D a, FloatPoint2D b) noexcept
{
  return std::abs(a.x - b.x) + std::abs(a.y - b.y);
}

/* Products in double: the differences of two floats are exact there,
   so a collinear corner really gives 0. */

/** The turn at @p b; positive for a left (convex) turn. */
inline double
Cross(FloatPoint2D a, FloatPoint2D b, FloatPoint2D c) noexcept
{
  return (double(c.y) - b.y) * (double(b.x) - a.x) -
    (double(c.x) - b.x) * (double(b.y) - a.y);
}

/** Positive when @p p lies left of a → b. */
inline double
Side(FloatPoint2D p, FloatPoint2D a, FloatPoint2D b) noexcept
{
  return (double(p.y) - a.y) * (double(b.x) - a.x) -
    (double(p.x) - a.x) * (double(b.y) - a.y);
}

/** The closed bounding box of a triangle: a quick test before the
    exact one. */
struct Box {
  float left, top, right, bottom;

  Box(FloatPoint2D a, FloatPoint2D b, FloatPoint2D c) noexcept
    :left(std::min({a.x, b.x, c.x})), top(std::min({a.y, b.y, c.y})),
     right(std::max({a.x, b.x, c.x})), bottom(std::max({a.y, b.y, c.y})) {}

  bool Contains(FloatPoint2D p) const noexcept {
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
  }
};

/**
 * A ring being thinned and clipped: a circular doubly linked list over
 * the ring's points, oriented so that convex corners turn left, and a
 * uniform grid of the remaining points so that the "is any point inside
 * this triangle" questions look only near the triangle.
 */
class Ring {
  std::span<const FloatPoint2D> pts;
  std::vector<unsigned> next, prev;
  unsigned remaining;

  /* the grid: cells in CSR form; each cell's live points are the first
     cell_count[c] entries from cell_start[c] */
  unsigned nx = 1, ny = 1;
  double min_x = 0, min_y = 0, sx = 0, sy = 0;
  std::vector<unsigned> cell_of, cell_start, cell_count, items, item_pos;
  /** a remaining point, where filing starts */
  unsigned grid_start = 0;

public:
  Ring(std::span<const FloatPoint2D> _pts, bool forward)
    :pts(_pts), next(_pts.size()), prev(_pts.size()),
     remaining(unsigned(_pts.size())) {
    const unsigned m = remaining;
    for (unsigned i = 0; i < m; ++i) {
      const unsigned after = i + 1 == m ? 0 : i + 1;
      const unsigned before = i == 0 ? m - 1 : i - 1;
      next[i] = forward ? after : before;
      prev[i] = forward ? before : after;
    }

    BuildGrid();
  }

  /** A finer grid for what thinning left. */
  void RebuildGrid(unsigned start) {
    grid_start = start;
    BuildGrid();
  }

  unsigned GetRemaining() const noexcept { return remaining; }
  unsigned Next(unsigned i) const noexcept { return next[i]; }
  unsigned Prev(unsigned i) const noexcept { return prev[i]; }
  FloatPoint2D operator[](unsigned i) const noexcept { return pts[i]; }

  /** Unlinks @p i from the ring and from the grid. */
  void Remove(unsigned i) noexcept {
    next[prev[i]] = next[i];
    prev[next[i]] = prev[i];
    --remaining;

    const unsigned c = cell_of[i];
    const unsigned slot = item_pos[i];
    const unsigned last = cell_start[c] + --cell_count[c];
    const unsigned moved = items[last];
    items[slot] = moved;
    item_pos[moved] = slot;
  }

  /** Whether a remaining point other than a, b, c lies strictly inside. */
  bool AnyStrictlyInside(unsigned a, unsigned b, unsigned c) const noexcept {
    const FloatPoint2D A = pts[a], B = pts[b], C = pts[c];
    const Box box(A, B, C);
    return AnyInBox(A, B, C, [&](unsigned p) {
      const FloatPoint2D P = pts[p];
      if (!box.Contains(P) || p == a || p == b || p == c)
        return false;
      return Side(P, A, B) > 0 && Side(P, B, C) > 0 && Side(P, C, A) > 0;
    });
  }

  /**
   * Whether a remaining point keeps a → b → c from being clipped: one
   * strictly inside, or one on the boundary whose ring neighbours do not
   * both lie on or outside a side that it lies on.
   */
  bool IsBlocked(unsigned a, unsigned b, unsigned c) const noexcept {
    const FloatPoint2D A = pts[a], B = pts[b], C = pts[c];
    const Box box(A, B, C);
    return AnyInBox(A, B, C, [&](unsigned p) {
      const FloatPoint2D P = pts[p];
      if (!box.Contains(P) || p == a || p == b || p == c)
        return false;

      const double s1 = Side(P, A, B), s2 = Side(P, B, C), s3 = Side(P, C, A);
      if (!(s1 >= 0 && s2 >= 0 && s3 >= 0))
        return false;
      if (s1 > 0 && s2 > 0 && s3 > 0)
        return true;

      const FloatPoint2D before = pts[prev[p]], after = pts[next[p]];
      const auto outside = [&](FloatPoint2D u, FloatPoint2D v) {
        return Side(before, u, v) <= 0 && Side(after, u, v) <= 0;
      };
      if (s1 == 0 && outside(A, B))
        return false;
      if (s2 == 0 && outside(B, C))
        return false;
      if (s3 == 0 && outside(C, A))
        return false;
      return true;
    });
  }

private:
  unsigned CellX(float x) const noexcept {
    const double f = (double(x) - min_x) * sx;
    if (!(f >= 0))
      return 0;
    if (f >= nx)
      return nx - 1;
    return unsigned(f);
  }

  unsigned CellY(float y) const noexcept {
    const double f = (double(y) - min_y) * sy;
    if (!(f >= 0))
      return 0;
    if (f >= ny)
      return ny - 1;
    return unsigned(f);
  }

  /** Files the remaining points (the whole ring at first) into a grid
      of about two points per cell over their bounding box. */
  void BuildGrid() {
    std::vector<unsigned> live;
    live.reserve(remaining);
    if (remaining == pts.size()) {
      for (unsigned i = 0; i < remaining; ++i)
        live.push_back(i);
    } else {
      unsigned i = grid_start;
      for (unsigned k = 0; k < remaining; ++k, i = next[i])
        live.push_back(i);
    }

    const unsigned m = unsigned(live.size());
    double max_x = -std::numeric_limits<double>::infinity();
    double max_y = max_x;
    min_x = min_y = std::numeric_limits<double>::infinity();
    for (const auto i : live) {
      const FloatPoint2D p = pts[i];
      min_x = std::min(min_x, double(p.x));
      min_y = std::min(min_y, double(p.y));
      max_x = std::max(max_x, double(p.x));
      max_y = std::max(max_y, double(p.y));
    }

    const double w = max_x - min_x, h = max_y - min_y;
    const unsigned target = std::max(m / 2, 1u);
    if (!(w > 0) && !(h > 0)) {
      nx = ny = 1;
    } else if (!(h > 0)) {
      nx = target;
      ny = 1;
    } else if (!(w > 0)) {
      nx = 1;
      ny = target;
    } else {
      const double r = std::sqrt(double(target) * w / h);
      nx = unsigned(std::clamp(r, 1.0, double(target)));
      ny = std::max(1u, target / nx);
    }

    if (!std::isfinite(min_x))
      min_x = 0;
    if (!std::isfinite(min_y))
      min_y = 0;
    sx = w > 0 && std::isfinite(w) ? nx / w : 0;
    sy = h > 0 && std::isfinite(h) ? ny / h : 0;

    const unsigned cells = nx * ny;
    cell_of.resize(pts.size());
    cell_count.assign(cells, 0);
    for (const auto i : live) {
      cell_of[i] = CellY(pts[i].y) * nx + CellX(pts[i].x);
      ++cell_count[cell_of[i]];
    }

    cell_start.resize(cells);
    unsigned sum = 0;
    for (unsigned c = 0; c < cells; ++c) {
      cell_start[c] = sum;
      sum += cell_count[c];
      cell_count[c] = 0;
    }

    items.resize(m);
    item_pos.resize(pts.size());
    for (const auto i : live) {
      const unsigned c = cell_of[i];
      const unsigned slot = cell_start[c] + cell_count[c]++;
      items[slot] = i;
      item_pos[i] = slot;
    }
  }

  /**
   * Calls @p f for the remaining points in the cells that the triangle
   * touches until it answers true.  Each grid row is searched only over
   * the triangle's extent within that row (slightly widened against
   * rounding), so long thin triangles cost their length, not their
   * bounding box.
   */
  template<typename F>
  bool AnyInBox(FloatPoint2D a, FloatPoint2D b, FloatPoint2D c,
                F &&f) const noexcept {
    const float left = std::min({a.x, b.x, c.x});
    const float right = std::max({a.x, b.x, c.x});
    const unsigned x0 = CellX(left), x1 = CellX(right);
    const unsigned y0 = CellY(std::min({a.y, b.y, c.y}));
    const unsigned y1 = CellY(std::max({a.y, b.y, c.y}));

    for (unsigned y = y0; y <= y1; ++y) {
      unsigned from = x0, to = x1;
      if (y0 < y1 && sy > 0) {
        const double row = 1 / sy, margin = row / 16;
        const double band_top = min_y + y * row - margin;
        const double band_bottom = min_y + (y + 1) * row + margin;
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        EdgeExtent(a, b, band_top, band_bottom, lo, hi);
        EdgeExtent(b, c, band_top, band_bottom, lo, hi);
        EdgeExtent(c, a, band_top, band_bottom, lo, hi);
        if (!(lo <= hi))
          continue;
        const double widen = sx > 0 ? 1 / (16 * sx) : 0;
        from = std::max(x0, CellX(float(lo - widen)));
        to = std::min(x1, CellX(float(hi + widen)));
      }

      for (unsigned x = from; x <= to; ++x) {
        const unsigned cell = y * nx + x;
        const unsigned begin = cell_start[cell];
        const unsigned end = begin + cell_count[cell];
        for (unsigned i = begin; i < end; ++i)
          if (f(items[i]))
            return true;
      }
    }
    return false;
  }

  /** Widens [lo, hi] by the x range of the segment p–q between two
      ordinates. */
  static void EdgeExtent(FloatPoint2D p, FloatPoint2D q, double top,
                         double bottom, double &lo, double &hi) noexcept {
    const double py = p.y, qy = q.y;
    const double ya = std::max(top, std::min(py, qy));
    const double yb = std::min(bottom, std::max(py, qy));
    if (!(ya <= yb))
      return;

    if (py == qy) {
      lo = std::min({lo, double(p.x), double(q.x)});
      hi = std::max({hi, double(p.x), double(q.x)});
      return;
    }

    const double slope = (double(q.x) - p.x) / (qy - py);
    const double xa = p.x + (ya - py) * slope;
    const double xb = p.x + (yb - py) * slope;
    lo = std::min({lo, xa, xb});
    hi = std::max({hi, xa, xb});
  }
};

void
ThinRing(Ring &ring, unsigned &prev, unsigned &cur, float threshold) noexcept
{
  unsigned passed = 0;
  while (ring.GetRemaining() > 3 && passed < ring.GetRemaining()) {
    const unsigned next = ring.Next(cur);
    bool remove;
    if (Cross(ring[prev], ring[cur], ring[next]) == 0) {
      remove = true;
    } else {
      const float d = Manhattan(ring[prev], ring[cur]);
      remove = d < threshold &&
        (d == 0 || !ring.AnyStrictlyInside(prev, cur, next));
    }

    if (remove) {
      ring.Remove(cur);
      passed = 0;
    } else {
      prev = cur;
      ++passed;
    }
    cur = next;
  }
}

} // namespace

unsigned
ThinLinePart(std::span<const FloatPoint2D> part, unsigned first_index,
             float threshold, uint16_t *out) noexcept
{
  const std::size_t n = part.size();
  if (n < 2)
    return 0;

  unsigned k = 0;
  out[k++] = uint16_t(first_index);
  FloatPoint2D last = part[0];
  for (std::size_t i = 1; i + 1 < n; ++i) {
    if (Manhattan(part[i], last) >= threshold) {
      out[k++] = uint16_t(first_index + i);
      last = part[i];
    }
  }

  const FloatPoint2D end = part[n - 1];
  while (k > 1 && Manhattan(part[out[k - 1] - first_index], end) < threshold)
    --k;

  out[k++] = uint16_t(first_index + n - 1);
  return k;
}

unsigned
TriangulateRing(std::span<const FloatPoint2D> ring, unsigned first_index,
                float threshold, std::vector<uint16_t> &triangles)
{
  if (ring.size() >= 2 && ring.back() == ring.front())
    ring = ring.first(ring.size() - 1);
  if (ring.size() <= 2)
    return 0;

  double sum = 0;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
    sum += double(ring[j].x) * ring[i].y - double(ring[j].y) * ring[i].x;

  Ring r(ring, sum > 0);
  unsigned cur = 0, prev = r.Prev(0);

  if (threshold > 0) {
    const unsigned before = r.GetRemaining();
    ThinRing(r, prev, cur, threshold);
    if (r.GetRemaining() < before / 4)
      r.RebuildGrid(cur);
  }

  const std::size_t old_size = triangles.size();
  unsigned idle = 0;
  while (r.GetRemaining() > 2) {
    if (idle > r.GetRemaining()) {
      /* no ear left: a partial fill would be worse than none */
      triangles.resize(old_size);
      return 0;
    }

    const unsigned next = r.Next(cur);
    const double c = Cross(r[prev], r[cur], r[next]);
    if (c > 0 && !r.IsBlocked(prev, cur, next)) {
      triangles.push_back(uint16_t(first_index + prev));
      triangles.push_back(uint16_t(first_index + cur));
      triangles.push_back(uint16_t(first_index + next));
    } else if (c != 0) {
      prev = cur;
      cur = next;
      ++idle;
      continue;
    }

    r.Remove(cur);
    idle = 0;
    cur = prev;
    prev = r.Prev(cur);
  }

  return unsigned((triangles.size() - old_size) / 3);
}

std::vector<uint16_t>
TrianglesToStrip(std::span<const uint16_t> input, unsigned point_count)
{
  using Triangle = std::array<uint16_t, 3>;
  std::vector<Triangle> t;
  t.reserve(input.size() / 3);
  for (std::size_t i = 0; i + 3 <= input.size(); i += 3) {
    const Triangle tri{input[i], input[i + 1], input[i + 2]};
    if (tri[0] >= point_count || tri[1] >= point_count ||
        tri[2] >= point_count ||
        tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2])
      continue;
    t.push_back(tri);
  }

  if (t.empty())
    return {};

  /* per point the remaining triangles using it (CSR, swap-removed), and
     per triangle corner its slot there */
  std::vector<unsigned> count(point_count, 0), start(point_count);
  for (const auto &tri : t)
    for (const auto v : tri)
      ++count[v];

  unsigned sum = 0;
  for (unsigned v = 0; v < point_count; ++v) {
    start[v] = sum;
    sum += count[v];
    count[v] = 0;
  }

  std::vector<unsigned> list(sum), pos(t.size() * 3);
  for (unsigned ti = 0; ti < t.size(); ++ti) {
    for (unsigned k = 0; k < 3; ++k) {
      const unsigned v = t[ti][k];
      const unsigned slot = start[v] + count[v]++;
      list[slot] = ti;
      pos[ti * 3 + k] = slot;
    }
  }

  /* points used by a single triangle, smallest index on top; a point is
     pushed again when its use count drops to 1 and checked when popped */
  std::vector<unsigned> ones;
  for (unsigned v = point_count; v-- > 0;)
    if (count[v] == 1)
      ones.push_back(v);

  std::size_t remaining = t.size();

  const auto corner_of = [&](unsigned ti, unsigned v) {
    return t[ti][0] == v ? 0u : t[ti][1] == v ? 1u : 2u;
  };

  const auto remove = [&](unsigned ti) {
    for (unsigned k = 0; k < 3; ++k) {
      const unsigned v = t[ti][k];
      const unsigned slot = pos[ti * 3 + k];
      const unsigned last = start[v] + --count[v];
      const unsigned moved = list[last];
      list[slot] = moved;
      pos[moved * 3 + corner_of(moved, v)] = slot;
      if (count[v] == 1)
        ones.push_back(v);
    }
    --remaining;
  };

  const auto find_start = [&]() -> int {
    while (!ones.empty()) {
      const unsigned v = ones.back();
      ones.pop_back();
      if (count[v] == 1)
        return int(v);
    }
    return -1;
  };

  std::vector<uint16_t> strip;
  strip.reserve(t.size() + 2);

  /* appends the two points of @p ti after @p v, in the triangle's order */
  const auto append_rest = [&](unsigned ti, unsigned v) {
    const unsigned k = corner_of(ti, v);
    strip.push_back(t[ti][(k + 1) % 3]);
    strip.push_back(t[ti][(k + 2) % 3]);
    remove(ti);
  };

  const auto start_at = [&](unsigned v) {
    strip.push_back(uint16_t(v));
    append_rest(list[start[v]], v);
  };

  const int first = find_start();
  if (first < 0)
    return {};

  start_at(unsigned(first));
  bool just_started = true;

  while (remaining > 0) {
    const std::size_t n = strip.size();
    const unsigned u = strip[n - 2], w = strip[n - 1];

    /* a triangle on the last edge continues the strip by one point */
    const unsigned a = count[u] <= count[w] ? u : w;
    const unsigned b = a == u ? w : u;
    bool found = false;
    for (unsigned i = start[a], end = u != w ? start[a] + count[a] : 0;
         i < end; ++i) {
      const unsigned ti = list[i];
      const unsigned kb = corner_of(ti, b);
      if (t[ti][kb] != b)
        continue;
      const unsigned ka = corner_of(ti, a);
      strip.push_back(t[ti][3 - ka - kb]);
      remove(ti);
      found = true;
      break;
    }

    if (found) {
      just_started = false;
      continue;
    }

    /* a triangle at the last point: repeat the point and go through it */
    if (count[w] == 0 && just_started && count[u] > 0)
      std::swap(strip[n - 2], strip[n - 1]);

    const unsigned last = strip.back();
    if (count[last] > 0) {
      strip.push_back(uint16_t(last));
      append_rest(list[start[last]], last);
      just_started = false;
      continue;
    }

    /* a new run, joined by two degenerate triangles */
    const int next = find_start();
    if (next < 0)
      /* every remaining triangle shares all its points with others: end
         here rather than search without end */
      break;

    strip.push_back(uint16_t(last));
    strip.push_back(uint16_t(next));
    start_at(unsigned(next));
    just_started = true;
  }

  if (strip.size() > 0xffff)
    strip.resize(0xffff);
  return strip;
}

bool
ShapeGeometry::IsValid() const noexcept
{
  if (parts.size() > MAX_PARTS || points.size() > MAX_POINTS)
    return false;

  std::size_t sum = 0;
  for (const auto n : parts)
    sum += n;
  return sum == points.size();
}

ShapeGeometry::Level
ShapeGeometry::BuildLines(float threshold) const
{
  Level level;
  if (points.size() < 3)
    return level;

  const std::size_t n_parts = parts.size();
  level.data = std::make_unique<uint16_t[]>(n_parts + points.size());
  uint16_t *const counts = level.data.get();
  uint16_t *out = counts + n_parts;

  unsigned offset = 0;
  for (std::size_t i = 0; i < n_parts; ++i) {
    const unsigned n = ThinLinePart(points.subspan(offset, parts[i]), offset,
                                    threshold, out);
    counts[i] = uint16_t(n);
    out += n;
    offset += parts[i];
  }

  level.size = unsigned(out - counts);
  return level;
}

ShapeGeometry::Level
ShapeGeometry::BuildArea(float threshold) const
{
  std::vector<uint16_t> triangles;
  unsigned offset = 0;
  for (const auto n : parts) {
    TriangulateRing(points.subspan(offset, n), offset, threshold, triangles);
    offset += n;
  }

  const auto strip = TrianglesToStrip(triangles, unsigned(points.size()));

  Level level;
  level.size = unsigned(strip.size()) + 1;
  level.data = std::make_unique<uint16_t[]>(level.size);
  level.data[0] = uint16_t(strip.size());
  std::copy(strip.begin(), strip.end(), level.data.get() + 1);
  return level;
}

std::span<const uint16_t>
ShapeGeometry::GetIndices(unsigned level, float threshold)
{
  if (level >= LEVELS)
    return {};

  Level &l = levels[level];
  if (l.data == nullptr) {
    if (!IsValid())
      return {};

    Level built = kind == Kind::LINE
      ? BuildLines(threshold)
      : BuildArea(threshold);
    if (built.data == nullptr)
      return {};
    l = std::move(built);
  }

  return {l.data.get(), l.size};
}
