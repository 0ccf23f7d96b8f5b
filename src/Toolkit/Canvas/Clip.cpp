#include "Clip.hpp"

#include <algorithm>
#include <cmath>

namespace CanvasClip {

Box
GetClipBox(PixelSize size) noexcept
{
  const int64_t w = size.width, h = size.height;
  auto limit = [](int64_t v) {
    return int32_t(std::clamp<int64_t>(v, -kLimit, kLimit));
  };
  return {limit(-kMargin), limit(-kMargin),
          limit(w + kMargin), limit(h + kMargin)};
}

Box
GetVisibleClipBox(PixelPoint translate, PixelSize screen_size) noexcept
{
  auto limit = [](int64_t v) {
    return int32_t(std::clamp<int64_t>(v, -kLimit, kLimit));
  };
  return {limit(int64_t(-translate.x) - kMargin),
          limit(int64_t(-translate.y) - kMargin),
          limit(int64_t(screen_size.width) - translate.x + kMargin),
          limit(int64_t(screen_size.height) - translate.y + kMargin)};
}

Box
GetBounds(const PixelPoint *points, std::size_t n) noexcept
{
  Box b{points[0].x, points[0].y, points[0].x, points[0].y};
  for (std::size_t i = 1; i < n; ++i) {
    b.min_x = std::min(b.min_x, points[i].x);
    b.max_x = std::max(b.max_x, points[i].x);
    b.min_y = std::min(b.min_y, points[i].y);
    b.max_y = std::max(b.max_y, points[i].y);
  }
  return b;
}

namespace {

inline int32_t
Round(double v) noexcept
{
  return int32_t(std::lround(v));
}

} // namespace

bool
ClipSegment(PixelPoint &a, PixelPoint &b, const Box &box) noexcept
{
  if (box.Contains(a) && box.Contains(b))
    return true;

  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {
    double(a.x) - box.min_x, double(box.max_x) - a.x,
    double(a.y) - box.min_y, double(box.max_y) - a.y,
  };

  double t0 = 0, t1 = 1;
  for (unsigned i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0)
        return false;
      continue;
    }

    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }

  if (t0 > t1)
    return false;

  const PixelPoint origin = a;
  if (t0 > 0)
    a = {Round(origin.x + t0 * dx), Round(origin.y + t0 * dy)};
  if (t1 < 1)
    b = {Round(origin.x + t1 * dx), Round(origin.y + t1 * dy)};
  return true;
}

namespace {

/* Scratch for the intermediate stages (UI thread). */
thread_local std::vector<PixelPoint> stage;

/**
 * One Sutherland–Hodgman stage against the half plane where
 * inside(p) holds; cut(a, b) gives the crossing of a–b with its border.
 */
template<typename Inside, typename Cut>
void
ClipStage(const std::vector<PixelPoint> &in, std::vector<PixelPoint> &out,
          Inside inside, Cut cut) noexcept
{
  out.clear();
  const std::size_t n = in.size();
  if (n == 0)
    return;

  PixelPoint previous = in[n - 1];
  bool previous_inside = inside(previous);
  for (const PixelPoint &current : in) {
    const bool current_inside = inside(current);
    if (current_inside != previous_inside)
      out.push_back(cut(previous, current));
    if (current_inside)
      out.push_back(current);
    previous = current;
    previous_inside = current_inside;
  }
}

inline PixelPoint
CutAtX(PixelPoint a, PixelPoint b, int32_t x) noexcept
{
  const double t = (double(x) - a.x) / (double(b.x) - a.x);
  return {x, Round(a.y + t * (double(b.y) - a.y))};
}

inline PixelPoint
CutAtY(PixelPoint a, PixelPoint b, int32_t y) noexcept
{
  const double t = (double(y) - a.y) / (double(b.y) - a.y);
  return {Round(a.x + t * (double(b.x) - a.x)), y};
}

} // namespace

void
ClipPolygon(const PixelPoint *points, std::size_t n, const Box &box,
            std::vector<PixelPoint> &out) noexcept
{
  out.assign(points, points + n);

  ClipStage(out, stage, [&](PixelPoint p) { return p.x >= box.min_x; },
            [&](PixelPoint a, PixelPoint b) { return CutAtX(a, b, box.min_x); });
  ClipStage(stage, out, [&](PixelPoint p) { return p.x <= box.max_x; },
            [&](PixelPoint a, PixelPoint b) { return CutAtX(a, b, box.max_x); });
  ClipStage(out, stage, [&](PixelPoint p) { return p.y >= box.min_y; },
            [&](PixelPoint a, PixelPoint b) { return CutAtY(a, b, box.min_y); });
  ClipStage(stage, out, [&](PixelPoint p) { return p.y <= box.max_y; },
            [&](PixelPoint a, PixelPoint b) { return CutAtY(a, b, box.max_y); });
}

void
ClipPolyline(const PixelPoint *points, std::size_t n, const Box &box,
             std::vector<BulkPixelPoint> &out,
             std::vector<unsigned> &lengths) noexcept
{
  out.clear();
  lengths.clear();

  /* wholly inside, the usual case: one piece of the points as they are */
  if (n >= 2 && std::all_of(points, points + n,
                            [&box](PixelPoint p) { return box.Contains(p); })) {
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i)
      out[i] = Narrow(points[i]);
    lengths.push_back(unsigned(n));
    return;
  }

  bool open = false;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    PixelPoint a = points[i], b = points[i + 1];
    if (!ClipSegment(a, b, box)) {
      open = false;
      continue;
    }

    const BulkPixelPoint na = Narrow(a), nb = Narrow(b);
    if (open && out.back() == na) {
      out.push_back(nb);
      ++lengths.back();
    } else {
      out.push_back(na);
      out.push_back(nb);
      lengths.push_back(2);
    }

    /* the piece goes on only when the end was not cut */
    open = b == points[i + 1];
  }
}

} // namespace CanvasClip
