#include "Triangulate.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

/**
 * Which side of the edge a→b the point p lies on: positive on the inner
 * side of an ear in the orientation the triangulation links its vertices.
 */
inline int64_t
EdgeTest(BulkPixelPoint a, BulkPixelPoint b, BulkPixelPoint p) noexcept
{
  return int64_t(b.x - a.x) * (p.y - a.y) - int64_t(b.y - a.y) * (p.x - a.x);
}

inline bool
SameSign(int64_t a, int64_t b, int64_t c) noexcept
{
  return (a > 0 && b > 0 && c > 0) || (a < 0 && b < 0 && c < 0);
}

/* One link per vertex, reused by every call (UI thread). */
thread_local std::vector<uint16_t> links;

class Polygon {
  const BulkPixelPoint *const points;
  uint16_t *const next;

public:
  Polygon(const BulkPixelPoint *_points, uint16_t *_next) noexcept
    :points(_points), next(_next) {}

  const BulkPixelPoint &operator[](unsigned i) const noexcept {
    return points[i];
  }

  unsigned Next(unsigned i) const noexcept { return next[i]; }

  void Unlink(unsigned after) noexcept {
    next[after] = next[next[after]];
  }

  /** Whether a vertex other than e, d, f lies strictly inside (e, d, f). */
  bool AnyStrictlyInside(unsigned e, unsigned d, unsigned f) const noexcept {
    const BulkPixelPoint a = points[e], b = points[d], c = points[f];
    for (unsigned v = next[f]; v != e; v = next[v]) {
      const BulkPixelPoint p = points[v];
      if (SameSign(EdgeTest(a, b, p), EdgeTest(b, c, p), EdgeTest(c, a, p)))
        return true;
    }
    return false;
  }

  /**
   * Whether another vertex keeps (f, e, d) from being an ear: one strictly
   * inside does; one on an edge does unless both its neighbours lie on the
   * outer side of an edge it touches (a bridge to a hole, for example).
   */
  bool IsEarBlocked(unsigned f, unsigned e, unsigned d) const noexcept {
    const BulkPixelPoint corners[3] = {points[f], points[e], points[d]};
    const int16_t min_x = std::min({corners[0].x, corners[1].x, corners[2].x});
    const int16_t max_x = std::max({corners[0].x, corners[1].x, corners[2].x});
    const int16_t min_y = std::min({corners[0].y, corners[1].y, corners[2].y});
    const int16_t max_y = std::max({corners[0].y, corners[1].y, corners[2].y});

    unsigned previous = d;
    for (unsigned v = next[d]; v != f; previous = v, v = next[v]) {
      const BulkPixelPoint p = points[v];
      /* most vertices lie far from the ear */
      if (p.x < min_x || p.x > max_x || p.y < min_y || p.y > max_y)
        continue;

      int64_t t[3];
      bool outside = false;
      for (unsigned k = 0; k < 3; ++k) {
        t[k] = EdgeTest(corners[k], corners[(k + 1) % 3], p);
        if (t[k] < 0) {
          outside = true;
          break;
        }
      }
      if (outside)
        continue;

      if (t[0] > 0 && t[1] > 0 && t[2] > 0)
        return true;

      bool exempt = false;
      for (unsigned k = 0; k < 3 && !exempt; ++k) {
        if (t[k] != 0)
          continue;
        const BulkPixelPoint a = corners[k], b = corners[(k + 1) % 3];
        exempt = EdgeTest(a, b, points[previous]) <= 0 &&
          EdgeTest(a, b, points[next[v]]) <= 0;
      }
      if (!exempt)
        return true;
    }

    return false;
  }
};

} // namespace

unsigned
PolygonToTriangles(const BulkPixelPoint *points, unsigned n,
                   GLushort *indices, unsigned min_distance) noexcept
{
  if (n >= 2 && points[n - 1] == points[0])
    --n;
  if (n < 3 || n > 65536)
    return 0;

  if (links.size() < n)
    links.resize(n);
  uint16_t *const next = links.data();

  /* link in the orientation in which ears have a positive cross product */
  int64_t sum = 0;
  for (unsigned i = 0, prev = n - 1; i < n; prev = i++)
    sum += int64_t(points[i].y) * points[prev].x -
      int64_t(points[prev].y) * points[i].x;

  if (sum <= 0) {
    next[0] = uint16_t(n - 1);
    for (unsigned i = 1; i < n; ++i)
      next[i] = uint16_t(i - 1);
  } else {
    for (unsigned i = 0; i + 1 < n; ++i)
      next[i] = uint16_t(i + 1);
    next[n - 1] = 0;
  }

  Polygon polygon(points, next);
  unsigned remaining = n;
  unsigned head = 0;

  if (min_distance > 0) {
    unsigned e = head, kept = 0;
    while (kept < remaining && remaining > 3) {
      const unsigned d = polygon.Next(e), f = polygon.Next(d);
      const BulkPixelPoint pe = polygon[e], pd = polygon[d], pf = polygon[f];

      bool remove = EdgeTest(pe, pd, pf) == 0;
      if (!remove) {
        const unsigned distance =
          unsigned(std::abs(pe.x - pd.x) + std::abs(pe.y - pd.y));
        remove = distance < min_distance &&
          (distance == 0 || !polygon.AnyStrictlyInside(e, d, f));
      }

      if (remove) {
        polygon.Unlink(e);
        --remaining;
        kept = 0;
        if (d == head)
          head = f;
      } else {
        e = d;
        ++kept;
      }
    }
  }

  unsigned count = 0;
  unsigned f = head, misses = 0;
  while (remaining > 2) {
    const unsigned e = polygon.Next(f), d = polygon.Next(e);
    const int64_t cross = EdgeTest(polygon[f], polygon[e], polygon[d]);

    if (cross == 0 || (cross > 0 && !polygon.IsEarBlocked(f, e, d))) {
      if (cross > 0) {
        indices[count++] = GLushort(f);
        indices[count++] = GLushort(e);
        indices[count++] = GLushort(d);
      }
      polygon.Unlink(f);
      --remaining;
      misses = 0;
      continue;
    }

    f = e;
    if (++misses >= remaining)
      /* no ear left: self-intersecting, give up */
      return 0;
  }

  return count;
}

namespace {

struct LongPoint {
  int64_t x, y;
};

/** @p v scaled to @p length, rounded. */
inline LongPoint
ScaleTo(LongPoint v, double length) noexcept
{
  const double l = std::hypot(double(v.x), double(v.y));
  return {std::llround(v.x * length / l), std::llround(v.y * length / l)};
}

inline int16_t
Narrow(int64_t v) noexcept
{
  return int16_t(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v);
}

class StripWriter {
  BulkPixelPoint *const strip;
  unsigned count = 0;

public:
  /** the side of the strip the first vertex of a pair lies on */
  bool swapped = false;

  explicit StripWriter(BulkPixelPoint *_strip) noexcept :strip(_strip) {}

  unsigned GetCount() const noexcept { return count; }
  BulkPixelPoint operator[](unsigned i) const noexcept { return strip[i]; }

  void Append(LongPoint p) noexcept {
    strip[count++] = {Narrow(p.x), Narrow(p.y)};
  }

  void Append(BulkPixelPoint p) noexcept {
    strip[count++] = p;
  }

  /** q ∓ offset, in the order of the current side */
  void AppendPair(LongPoint q, LongPoint offset) noexcept {
    const LongPoint minus{q.x - offset.x, q.y - offset.y};
    const LongPoint plus{q.x + offset.x, q.y + offset.y};
    if (swapped) {
      Append(plus);
      Append(minus);
    } else {
      Append(minus);
      Append(plus);
    }
  }
};

/* Deduplicated input, reused by every call (UI thread). */
thread_local std::vector<LongPoint> line_points;

/** The joint at q between r and p; nothing when they are collinear. */
void
AppendJoint(StripWriter &out, LongPoint r, LongPoint q, LongPoint p,
            int64_t h) noexcept
{
  const LongPoint a0{q.x - r.x, q.y - r.y}, b0{p.x - q.x, p.y - q.y};
  if (a0.x * b0.y - a0.y * b0.x == 0)
    return;

  const LongPoint a = ScaleTo(a0, 1000), b = ScaleTo(b0, 1000);
  const LongPoint s{a.x + b.x, a.y + b.y};
  const int64_t A = a.x * s.x + a.y * s.y;

  if (A < 400000) {
    /* sharper than about 127°: a mitre would reach too far; bevel along
       the bisector, and the strip changes sides */
    const int64_t c = a.x * s.y - a.y * s.x;
    if (c == 0)
      return;
    const double factor = double(h) * 1000. / double(-c);
    out.swapped = !out.swapped;
    out.AppendPair(q, {std::llround(s.x * factor), std::llround(s.y * factor)});
  } else {
    const double factor = double(h) * 1000. / double(A);
    out.AppendPair(q, {std::llround(-s.y * factor),
                       std::llround(s.x * factor)});
  }
}

} // namespace

unsigned
LineToTriangles(const BulkPixelPoint *points, unsigned n,
                BulkPixelPoint *strip, unsigned width,
                bool loop, bool square_caps) noexcept
{
  if (line_points.size() < n)
    line_points.resize(n);

  unsigned m = 0;
  for (unsigned i = 0; i < n; ++i) {
    const LongPoint p{points[i].x, points[i].y};
    if (m > 0 && p.x == line_points[m - 1].x && p.y == line_points[m - 1].y)
      continue;
    line_points[m++] = p;
  }

  if (loop && m > 1 && line_points[m - 1].x == line_points[0].x &&
      line_points[m - 1].y == line_points[0].y)
    --m;

  if (m < 2)
    return 0;
  if (m < 3)
    loop = false;

  const LongPoint *const pts = line_points.data();
  const int64_t h = width / 2;
  StripWriter out(strip);

  if (loop) {
    bool first_swapped = false;
    for (unsigned i = 0; i < m; ++i) {
      const unsigned before = out.GetCount();
      AppendJoint(out, pts[i == 0 ? m - 1 : i - 1], pts[i],
                  pts[i + 1 == m ? 0 : i + 1], h);
      if (before == 0 && out.GetCount() > 0)
        /* the side the first pair was written for */
        first_swapped = out.swapped;
    }

    if (out.GetCount() < 2)
      return 0;

    const BulkPixelPoint v0 = out[0], v1 = out[1];
    if (out.swapped == first_swapped) {
      out.Append(v0);
      out.Append(v1);
    } else {
      out.Append(v1);
      out.Append(v0);
    }
    return out.GetCount();
  }

  /* open line: start, joints, end */
  {
    const LongPoint back = ScaleTo({pts[0].x - pts[1].x, pts[0].y - pts[1].y},
                                   double(h));
    if (square_caps)
      out.Append(LongPoint{pts[0].x + back.x, pts[0].y + back.y});
    /* the perpendicular of the forward direction */
    out.AppendPair(pts[0], {back.y, -back.x});
  }

  for (unsigned i = 1; i + 1 < m; ++i)
    AppendJoint(out, pts[i - 1], pts[i], pts[i + 1], h);

  {
    const LongPoint last = pts[m - 1];
    const LongPoint forward = ScaleTo({last.x - pts[m - 2].x,
                                       last.y - pts[m - 2].y}, double(h));
    out.AppendPair(last, {-forward.y, forward.x});
    if (square_caps)
      out.Append(LongPoint{last.x + forward.x, last.y + forward.y});
  }

  return out.GetCount();
}
