#include "MovingMap/TrailRenderer.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "MovingMap/VertexClip.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Canvas/Clip.hpp"
#include "Toolkit/Canvas/Shaders.hpp"
#include "Look/TrailLook.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>

namespace {

constexpr double SPLINE_MAX_SCALE = 6000;

bool
IsAltitudeType(unsigned type) noexcept
{
  return type == 2;
}

bool
IsDotsType(unsigned type) noexcept
{
  return type == 3 || type == 4;
}

/** Equal in all that a segment is built from. */
bool
SameTrailPoint(const TracePoint &p, const TracePoint &q) noexcept
{
  return p.time == q.time && p.location == q.location &&
    p.altitude == q.altitude && p.vario == q.vario &&
    p.drift_factor == q.drift_factor;
}

double
PointValue(const TracePoint &p, bool altitude) noexcept
{
  return altitude ? double(p.altitude) : p.vario / 256.;
}

/** Rounds halves away from zero. */
int32_t
Round(double v) noexcept
{
  return int32_t(std::lround(v));
}

/** Round() without the library call, for values well inside 32 bits:
    the fraction after truncation is exact, halves go away from zero. */
int32_t
RoundNear(double v) noexcept
{
  const int32_t i = int32_t(v);
  const double f = v - double(i);
  return i + (f >= 0.5) - (f <= -0.5);
}

} // namespace

TrailColourRamp
TrailColourRamp::FromTrace(std::span<const TracePoint> points,
                           bool altitude) noexcept
{
  TrailColourRamp r;
  r.altitude = altitude;
  if (altitude) {
    double lo = 500, hi = 1000;
    for (const auto &p : points) {
      lo = std::min(lo, double(p.altitude));
      hi = std::max(hi, double(p.altitude));
    }
    r.altitude_min = r.min = lo;
    r.max = hi;
    r.altitude_factor = hi > lo ? 14. / (hi - lo) : 0.;
  } else {
    double lo = 0, hi = 0;
    for (const auto &p : points) {
      lo = std::min(lo, p.vario / 256.);
      hi = std::max(hi, p.vario / 256.);
    }
    hi = std::clamp(hi, 0.75, 7.5);
    lo = std::clamp(lo, -5., -2.);
    r.min = lo;
    r.max = hi;
    r.negative_scale = -1. / lo;
    r.positive_scale = 1. / hi;
  }
  return r;
}

unsigned
TrailColourRamp::Index(double value) const noexcept
{
  double v;
  if (altitude)
    v = std::trunc((value - altitude_min) * altitude_factor);
  else {
    const double scaled = value < 0 ? value * negative_scale
      : value * positive_scale;
    v = std::trunc((scaled + 1) * 7.5);
  }
  if (!(v > 0))
    return 0;
  if (v >= 15)
    return 14;
  return std::min(unsigned(v), 14u);
}

TrailTraceFilter
TrailTraceFilter::Make(const WindowProjection &projection,
                       double earliest_time) noexcept
{
  TrailTraceFilter f;
  f.min_time = earliest_time > 0 ? unsigned(earliest_time) : 0;
  const GeoBounds &b = projection.GetScreenBounds();
  f.bounds = b.IsValid() ? b.Scale(4) : GeoBounds::Invalid();
  f.center = projection.GetGeoScreenCenter();
  f.resolution = projection.GetScale() > 0 ? 3 / projection.GetScale() : 0;
  f.decimation = 1;
  f.max_points = std::clamp(projection.GetMinScreenDistance(), 1024u, 4096u);
  return f;
}

bool
TrailTraceFilter::operator==(const TrailTraceFilter &o) const noexcept
{
  return min_time == o.min_time && resolution == o.resolution &&
    decimation == o.decimation && max_points == o.max_points &&
    center == o.center &&
    bounds.GetSouthWest() == o.bounds.GetSouthWest() &&
    bounds.GetNorthEast() == o.bounds.GetNorthEast();
}

void
BuildTrailProfile(std::span<const TrailVarioSample> samples,
                  std::size_t &cursor, unsigned s, double a, unsigned e,
                  double b, std::vector<TrailProfileEntry> &profile)
{
  profile.clear();
  if (e <= s)
    return;

  while (cursor < samples.size() && samples[cursor].time < s)
    ++cursor;

  profile.push_back({0, a});
  const double span = double(e - s);
  std::size_t i = cursor;
  while (i < samples.size() && samples[i].time < e) {
    /* a run of samples of one time is spread up to the next position */
    std::size_t j = i + 1;
    while (j < samples.size() && samples[j].time == samples[i].time)
      ++j;
    const double position = (samples[i].time - s) / span;
    const std::size_t r = j - i;
    if (r == 1) {
      profile.push_back({position, samples[i].vario});
    } else {
      const double previous = profile.back().position;
      const double next = j < samples.size() && samples[j].time < e
        ? (samples[j].time - s) / span
        : 1.;
      for (std::size_t k = 0; k < r; ++k)
        profile.push_back({previous + (k + 1) * (next - previous) / (r + 1),
                           samples[i + k].vario});
    }
    i = j;
  }
  cursor = i;
  profile.push_back({1, b});
}

double
TrailProfileValue(std::span<const TrailProfileEntry> profile,
                  double position) noexcept
{
  if (profile.empty())
    return 0;
  if (position <= profile.front().position)
    return profile.front().value;
  if (position >= profile.back().position)
    return profile.back().value;

  auto it = std::upper_bound(profile.begin(), profile.end(), position,
                             [](double p, const TrailProfileEntry &e) {
                               return p < e.position;
                             });
  const auto &hi = *it;
  const auto &lo = *(it - 1);
  if (hi.position == lo.position)
    return hi.value;
  const double t = (position - lo.position) / (hi.position - lo.position);
  return lo.value + t * (hi.value - lo.value);
}

void
ReduceTrailPoint(std::vector<PixelPoint> &points, PixelPoint p) noexcept
{
  if (!points.empty() && points.back() == p)
    return;
  const std::size_t n = points.size();
  if (n >= 2) {
    const PixelPoint &before = points[n - 2];
    const PixelPoint &last = points[n - 1];
    if ((std::abs(p.x - before.x) <= 1 && std::abs(p.y - before.y) <= 1) ||
        (before.x == last.x && last.x == p.x) ||
        (before.y == last.y && last.y == p.y)) {
      points.back() = p;
      return;
    }
  }
  points.push_back(p);
}

namespace {

template<typename P>
std::size_t
ThinStraight(P *points, std::size_t n) noexcept
{
  if (n < 3)
    return n;
  /* a bound on the points checked per chord */
  constexpr std::size_t kMaxSpan = 32;
  std::size_t out = 1, anchor = 0;
  P a = points[0];
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const P b = points[i + 1];
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double d2 = dx * dx + dy * dy;
    bool straight = d2 > 0 && i - anchor < kMaxSpan;
    for (std::size_t k = anchor + 1; straight && k <= i; ++k) {
      const double px = double(points[k].x) - a.x;
      const double py = double(points[k].y) - a.y;
      const double cross = px * dy - py * dx, dot = px * dx + py * dy;
      straight = cross * cross <= 0.25 * d2 && dot >= 0 && dot <= d2;
    }
    if (!straight) {
      a = points[i];
      anchor = i;
      points[out++] = a;
    }
  }
  points[out++] = points[n - 1];
  return out;
}

} // namespace

std::size_t
ThinStraightTrail(PixelPoint *points, std::size_t n) noexcept
{
  return ThinStraight(points, n);
}

std::size_t
ThinStraightTrail(BulkPixelPoint *points, std::size_t n) noexcept
{
  return ThinStraight(points, n);
}

TrailRenderer::TrailRenderer(const TrailLook &_look) noexcept
  :look(_look)
{
  cached_projection = FlatProjection();
}

void
TrailRenderer::ClearAll() noexcept
{
  cache_valid = false;
  cached_trace.clear();
  cached_samples.clear();
  segments.clear();
  segments_trace.clear();
  trace.clear();
  samples.clear();
}

bool
TrailRenderer::LoadVisibleTrace(const TraceRecorder &recorder,
                                const TrailTraceFilter &filter)
try {
  unsigned append_serial, modify_serial;
  {
    const auto lock = recorder.Lock();
    const Trace &full = recorder.GetFullTrace();
    append_serial = full.GetAppendSerial();
    modify_serial = full.GetModifySerial();

    if (cache_valid && cached_min_time == filter.min_time &&
        cached_modify_serial == modify_serial) {
      if (filter == last_filter && cached_append_serial == append_serial) {
        load_append_serial = append_serial;
        load_modify_serial = modify_serial;
        return !trace.empty();
      }

      if (cached_append_serial != append_serial) {
        /* append what is newer than the cache's newest point and sample */
        const bool had_points = !cached_trace.empty();
        const unsigned t = had_points ? cached_trace.back().time : 0;
        auto it = full.end();
        while (it != full.begin()) {
          auto prev = it;
          --prev;
          if (had_points && prev->time <= t)
            break;
          it = prev;
        }
        for (; it != full.end(); ++it)
          cached_trace.push_back(*it);

        const bool had_samples = !cached_samples.empty();
        const unsigned st = had_samples ? cached_samples.back().time : t;
        auto newer = [&](const TrailVarioSample &s) {
          return s.time > st || (!had_samples && !had_points);
        };
        const auto &archive = recorder.GetArchive();
        auto from = had_samples || had_points
          ? std::upper_bound(archive.begin(), archive.end(), st,
                             [](unsigned v, const TrailVarioSample &s) {
                               return v < s.time;
                             })
          : archive.begin();
        cached_samples.insert(cached_samples.end(), from, archive.end());
        for (const auto &s : recorder.GetRingSamples())
          if (newer(s))
            cached_samples.push_back(s);
        ++counters.appends;
      }
    } else {
      cached_trace.clear();
      auto it = full.begin();
      while (it != full.end() && it->time < filter.min_time)
        ++it;
      cached_trace.reserve(full.size());
      for (; it != full.end(); ++it)
        cached_trace.push_back(*it);
      cached_samples.clear();
      recorder.CopySamplesSince(filter.min_time, cached_samples);
      cache_valid = true;
      cached_min_time = filter.min_time;
      ++counters.copies;
    }

    cached_projection = full.GetProjection();
    cached_append_serial = append_serial;
    cached_modify_serial = modify_serial;
  }

  load_append_serial = append_serial;
  load_modify_serial = modify_serial;

  ExtractVisible(filter);
  last_filter = filter;
  return !trace.empty();
} catch (const std::bad_alloc &) {
  ClearAll();
  return false;
}

void
TrailRenderer::ExtractVisible(const TrailTraceFilter &filter)
{
  trace.clear();
  samples.clear();
  if (!filter.bounds.IsValid() || cached_trace.empty() ||
      !cached_projection.IsValid())
    return;

  const FlatBoundingBox box = cached_projection.ProjectBounds(filter.bounds);
  const double res = cached_projection.ProjectRange(filter.center,
                                                    filter.resolution);
  const double res2 = res * res;

  auto touches = [&box](FlatGeoPoint a, FlatGeoPoint b) {
    if (box.IsInside(a) || box.IsInside(b))
      return true;
    FlatBoundingBox seg(a);
    seg.Expand(b);
    return seg.Overlaps(box);
  };

  auto keep = [this](const TracePoint &p) {
    if (trace.empty() || trace.back().time != p.time)
      trace.push_back(p);
  };

  const TracePoint *previous = nullptr;
  for (const auto &p : cached_trace) {
    const bool inside = box.IsInside(p.flat_location);
    const bool seg_touches = previous != nullptr &&
      touches(previous->flat_location, p.flat_location);
    if (inside || seg_touches) {
      if (previous != nullptr && !box.IsInside(previous->flat_location) &&
          seg_touches)
        keep(*previous);
      keep(p);
    }
    previous = &p;
  }

  /* distance thinning from the newest back */
  if (trace.size() > 2) {
    std::vector<TracePoint> &v = trace;
    std::size_t out = v.size() - 1;
    for (std::size_t i = v.size() - 1; i-- > 0;) {
      const auto &last = v[out];
      const double dx = v[i].flat_location.x - last.flat_location.x;
      const double dy = v[i].flat_location.y - last.flat_location.y;
      if (dx * dx + dy * dy >= res2 || (i == 0 && v[i].time != last.time))
        v[--out] = v[i];
    }
    v.erase(v.begin(), v.begin() + out);
  }

  LimitTraceCount(trace, filter.max_points, filter.decimation);

  if (!trace.empty()) {
    const unsigned first = trace.front().time;
    auto it = std::lower_bound(cached_samples.begin(), cached_samples.end(),
                               first,
                               [](const TrailVarioSample &s, unsigned t) {
                                 return s.time < t;
                               });
    samples.assign(it, cached_samples.end());
  }
}

bool
TrailRenderer::LoadFullTrace(const TraceRecorder &recorder)
try {
  ClearAll();
  const auto lock = recorder.Lock();
  const Trace &full = recorder.GetFullTrace();
  trace.reserve(full.size());
  for (const auto &p : full)
    trace.push_back(p);
  recorder.CopySamplesSince(0, samples);
  return !trace.empty();
} catch (const std::bad_alloc &) {
  trace.clear();
  samples.clear();
  return false;
}

GeoPoint
TrailRenderer::DriftedLocation(const GeoPoint &location, unsigned time,
                               std::uint16_t drift_factor) const noexcept
{
  if (!drift)
    return location;
  const double k = drift_factor / 256. * (drift_reference_time - time);
  return GeoPoint(location.longitude + Angle::Radians(drift_longitude * k),
                  location.latitude + Angle::Radians(drift_latitude * k));
}

PixelPoint
TrailRenderer::Project(const WindowProjection &projection,
                       const CachedPathPoint &p) const noexcept
{
  return projection.GeoToScreen(DriftedLocation(p.location, p.time,
                                                p.drift_factor));
}

void
TrailRenderer::DrawPolyline(Canvas &canvas, const PixelPoint *points,
                            std::size_t n)
{
  if (n < 2)
    return;
  MapVertexClip::ClipPolylineToShort(points, n,
                                     MapVertexClip::GetBox(canvas.GetSize()),
                                     point_buffer, piece_lengths);
  const BulkPixelPoint *p = point_buffer.data();
  for (unsigned length : piece_lengths) {
    if (length >= 2)
      canvas.DrawPolyline(p, length);
    p += length;
  }
}

void
TrailRenderer::BatchPolyline(Canvas &canvas, const Pen &pen,
                             const PixelPoint *points, std::size_t n)
{
  if (n < 2 || pen.width == 0)
    return;
  if (pen.width != batch_width)
    CloseLineCall();
  batch_width = pen.width;
  batch_pen = &pen;

  MapVertexClip::ClipPolylineToShort(points, n,
                                     MapVertexClip::GetBox(canvas.GetSize()),
                                     point_buffer, piece_lengths);
  /* the floats the pen would set as the constant colour */
  const Color &c = pen.color;
  const float rgba[4] = {c.Red(), c.Green(), c.Blue(), c.Alpha()};
  /* a wide line reaches half its width beside its ends */
  const int margin = int(pen.width);
  const int width = int(canvas.GetWidth()), height = int(canvas.GetHeight());
  const BulkPixelPoint *p = point_buffer.data();
  for (unsigned length : piece_lengths) {
    for (unsigned i = 1; i < length; ++i) {
      const BulkPixelPoint a = p[i - 1], b = p[i];
      if (std::max(a.x, b.x) < -margin || std::max(a.y, b.y) < -margin ||
          std::min(a.x, b.x) > width + margin ||
          std::min(a.y, b.y) > height + margin)
        /* wholly beside the canvas: no pixel */
        continue;
      if (batch_points.size() - line_call_start >= BATCH_VERTICES)
        CloseLineCall();
      batch_points.push_back(p[i - 1]);
      batch_points.push_back(p[i]);
      batch_colours.insert(batch_colours.end(), rgba, rgba + 4);
      batch_colours.insert(batch_colours.end(), rgba, rgba + 4);
    }
    p += length;
  }
}

void
TrailRenderer::CloseLineCall() noexcept
{
  if (batch_points.size() > line_call_start)
    line_calls.push_back({line_call_start,
                          batch_points.size() - line_call_start,
                          batch_width});
  line_call_start = batch_points.size();
}

void
TrailRenderer::FlushBatch(Canvas &canvas)
{
  CloseLineCall();
  if (batch_pen != nullptr)
    /* the canvas ends with the pen of the last run, as one call per run
       leaves it */
    canvas.Select(*batch_pen);
  if (line_calls.empty())
    return;

  glEnableVertexAttribArray(OpenGL::ATTRIB_COLOR);
  for (const LineCall &call : line_calls) {
    glLineWidth(GLfloat(call.width));
    glVertexAttribPointer(OpenGL::ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0,
                          batch_colours.data() + call.first * 4);
    const OpenGL::ScopeVertexPointer vp(batch_points.data() + call.first);
    glDrawArrays(GL_LINES, 0, GLsizei(call.count));
  }
  glDisableVertexAttribArray(OpenGL::ATTRIB_COLOR);
}

namespace {

/* the corners a, b, c, e of the quad of the ribbon from p to q of half
   width h; false for a segment of no length */
bool
RibbonQuad(BulkPixelPoint p, BulkPixelPoint q, double h,
           FloatPoint2D (&corners)[4]) noexcept
{
  const double px = p.x, py = p.y;
  const double qx = q.x, qy = q.y;
  /* exact squares of 16-bit differences: no need for hypot's care */
  const double d = std::sqrt((qx - px) * (qx - px) + (qy - py) * (qy - py));
  if (d <= 0)
    return false;
  const double ux = (qx - px) / d, uy = (qy - py) / d;
  const double nx = -uy * h, ny = ux * h;
  /* within a pixel of the clipped 16-bit points */
  auto corner = [](double x, double y) {
    return FloatPoint2D{float(RoundNear(x)), float(RoundNear(y))};
  };
  corners[0] = corner(px - 0.5 * ux + nx, py - 0.5 * uy + ny);
  corners[1] = corner(px - 0.5 * ux - nx, py - 0.5 * uy - ny);
  corners[2] = corner(qx + 0.5 * ux - nx, qy + 0.5 * uy - ny);
  corners[3] = corner(qx + 0.5 * ux + nx, qy + 0.5 * uy + ny);
  return true;
}

/* false when the quad lies wholly beside the canvas, where it would
   cover no pixel centre: the trail's points reach four screens out */
bool
QuadTouches(const FloatPoint2D (&q)[4], PixelSize size) noexcept
{
  const auto [x0, x1] = std::minmax({q[0].x, q[1].x, q[2].x, q[3].x});
  const auto [y0, y1] = std::minmax({q[0].y, q[1].y, q[2].y, q[3].y});
  return x1 > 0 && y1 > 0 && x0 < float(size.width) &&
    y0 < float(size.height);
}

/* the two triangles of each segment of a ribbon piece of half width h */
void
RibbonTriangles(const BulkPixelPoint *piece, unsigned length, double h,
                std::vector<FloatPoint2D> &triangles)
{
  FloatPoint2D q[4];
  for (unsigned i = 0; i + 1 < length; ++i)
    if (RibbonQuad(piece[i], piece[i + 1], h, q))
      triangles.insert(triangles.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
}

} // namespace

double
TrailRenderer::RibbonHalfWidth(unsigned colour,
                               bool large_screen) const noexcept
{
  double w = look.trail_widths[0];
  if (w < look.trail_widths[colour])
    w += (look.trail_widths[colour] - look.trail_widths[0]) *
      (large_screen ? 1.0 : 0.5);
  return w > 2 ? w / 2 : 1;
}

void
TrailRenderer::DrawRibbon(Canvas &canvas, unsigned colour,
                          const PixelPoint *points, std::size_t n,
                          bool large_screen)
{
  if (n < 2)
    return;

  const double h = RibbonHalfWidth(colour, large_screen);
  const unsigned join = unsigned(std::ceil(h));

  canvas.SelectNullPen();
  canvas.Select(Brush(look.colors[colour]));

  /* a piece wholly beside the canvas covers no pixel: its quads and
     joins reach at most h + 1 beyond its points */
  {
    const int m = int(join) + 2;
    const int width = int(canvas.GetWidth()), height = int(canvas.GetHeight());
    bool left = true, right = true, above = true, below = true;
    for (std::size_t i = 0; i < n; ++i) {
      left = left && points[i].x < -m;
      right = right && points[i].x > width + m;
      above = above && points[i].y < -m;
      below = below && points[i].y > height + m;
    }
    if (left || right || above || below)
      return;
  }

  /* the centre line is clipped first, so that every corner fits */
  MapVertexClip::ClipPolylineToShort(points, n,
                                     MapVertexClip::GetBox(canvas.GetSize()),
                                     point_buffer, piece_lengths);

  auto &triangles = ribbon;
  BulkPixelPoint *piece = point_buffer.data();
  for (unsigned cut : piece_lengths) {
    /* without round joins, what lies straight is one quad */
    const unsigned length = join >= 2 ? cut
      : unsigned(ThinStraightTrail(piece, cut));
    if (!batching) {
      triangles.clear();
      triangles.reserve(length * 6);
      RibbonTriangles(piece, length, h, triangles);
      canvas.DrawFilledTriangles(triangles.data(), triangles.size());
      if (join >= 2)
        for (unsigned i = 1; i + 1 < length; ++i)
          canvas.DrawCircle({piece[i].x, piece[i].y}, join);
      piece += cut;
      continue;
    }

    /* what the canvas skips: a hollow brush fills nothing */
    const Color &c = look.colors[colour];
    if (c.Alpha() <= 0) {
      piece += cut;
      continue;
    }

    /* the same triangles and round joins, appended in the same order,
       each pair of triangles as a quad of four shared vertices; the
       look's colours are bytes, which the attribute carries as they are */
    const std::array<std::uint8_t, 4> rgba{c.RedByte(), c.GreenByte(),
                                           c.BlueByte(), c.AlphaByte()};
    FloatPoint2D q[4];
    for (unsigned i = 0; i + 1 < length; ++i)
      if (RibbonQuad(piece[i], piece[i + 1], h, q) &&
          QuadTouches(q, canvas.GetSize()))
        /* the triangles a, b, c and a, c, e */
        AddRibbonVertices<4, 6>({q[0], q[1], q[2], q[3]}, {0, 1, 2, 0, 2, 3},
                                rgba, {0, 0, -1});

    if (join >= 2) {
      const CanvasClip::Box box = CanvasClip::GetClipBox(canvas.GetSize());
      const int64_t r = join;
      for (unsigned i = 1; i + 1 < length; ++i) {
        const PixelPoint center{piece[i].x, piece[i].y};
        if (!canvas.IsCircleVisible(center, join))
          continue;
        const PixelRect quad{
          int32_t(std::max<int64_t>(center.x - r, box.min_x)),
          int32_t(std::max<int64_t>(center.y - r, box.min_y)),
          int32_t(std::min<int64_t>(center.x + r, box.max_x)),
          int32_t(std::min<int64_t>(center.y + r, box.max_y)),
        };
        if (quad.IsEmpty())
          continue;
        /* one triangle holding the square: the disc test leaves the same
           pixels, since none of them comes near its long side (r * 1.41
           from the centre) and those beyond the clipped square lie
           outside the clip box, which holds the whole canvas */
        const float l = float(quad.left), t = float(quad.top);
        const float w = float(quad.right - quad.left);
        const float h = float(quad.bottom - quad.top);
        AddRibbonVertices<3, 3>({FloatPoint2D{l, t},
                                 FloatPoint2D{l + 2 * w, t},
                                 FloatPoint2D{l, t + 2 * h}},
                                {0, 1, 2}, rgba,
                                {float(center.x), float(center.y),
                                 float(join)});
      }
    }
    piece += cut;
  }
}

void
TrailRenderer::RibbonBuffer::CloseCall() noexcept
{
  if (index_count > call_index)
    calls.push_back({call_vertex, call_index, index_count - call_index});
  call_vertex = vertex_count;
  call_index = index_count;
}

void
TrailRenderer::RibbonBuffer::Reserve(std::size_t n, std::size_t m)
{
  if (n > vertices.size()) {
    const std::size_t size = std::max({n, 2 * vertices.size(),
                                       std::size_t(1024)});
    vertices.resize(size);
    colours.resize(size * 4);
    discs.resize(size * 3);
  }
  if (m > indices.size())
    indices.resize(std::max({m, 2 * indices.size(), std::size_t(1536)}));
}

template<std::size_t N, std::size_t M>
inline void
TrailRenderer::AddRibbonVertices(const std::array<FloatPoint2D, N> &corners,
                                 const std::array<std::uint8_t, M> &order,
                                 const std::array<std::uint8_t, 4> &rgba,
                                 const std::array<float, 3> &disc)
{
  RibbonBuffer &b = *ribbons;
  /* 16-bit indices, which every GL takes: a full call is closed first */
  if (b.vertex_count - b.call_vertex + N > ribbon_capacity)
    b.CloseCall();
  b.Reserve(b.vertex_count + N, b.index_count + M);

  const std::size_t n = b.vertex_count;
  FloatPoint2D *vertex = b.vertices.data() + n;
  std::uint8_t *colour = b.colours.data() + n * 4;
  float *d = b.discs.data() + n * 3;
  for (std::size_t k = 0; k < N; ++k, colour += 4, d += 3) {
    vertex[k] = corners[k];
    std::memcpy(colour, rgba.data(), 4);
    d[0] = disc[0];
    d[1] = disc[1];
    d[2] = disc[2];
  }
  std::uint16_t *index = b.indices.data() + b.index_count;
  const auto base = std::uint16_t(n - b.call_vertex);
  for (std::size_t k = 0; k < M; ++k)
    index[k] = std::uint16_t(base + order[k]);
  b.vertex_count += N;
  b.index_count += M;
}

void
TrailRenderer::DrawRibbonCalls(RibbonBuffer &b)
{
  b.CloseCall();
  if (b.calls.empty())
    return;

  OpenGL::disc_shader.Use();
  glEnableVertexAttribArray(OpenGL::ATTRIB_COLOR);
  glEnableVertexAttribArray(OpenGL::ATTRIB_TEXCOORD);
  for (const RibbonCall &call : b.calls) {
    glVertexAttribPointer(OpenGL::ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE,
                          0, b.colours.data() + call.vertex * 4);
    glVertexAttribPointer(OpenGL::ATTRIB_TEXCOORD, 3, GL_FLOAT, GL_FALSE, 0,
                          b.discs.data() + call.vertex * 3);
    const OpenGL::ScopeVertexPointer vp(b.vertices.data() + call.vertex);
    glDrawElements(GL_TRIANGLES, GLsizei(call.count), GL_UNSIGNED_SHORT,
                   b.indices.data() + call.index);
  }
  glDisableVertexAttribArray(OpenGL::ATTRIB_TEXCOORD);
  glDisableVertexAttribArray(OpenGL::ATTRIB_COLOR);
  OpenGL::solid_shader.Use();
}

void
TrailRenderer::FlushRibbons()
{
  DrawRibbonCalls(newest_ribbons);
  newest_ribbons.Clear();
}

bool
TrailRenderer::SameSegmentInput(std::size_t i, std::size_t j, bool spline,
                                std::size_t &x,
                                std::size_t &y) const noexcept
{
  const std::size_t n = trace.size(), m = segments_trace.size();
  if (j + 1 >= m || !SameTrailPoint(trace[i], segments_trace[j]) ||
      !SameTrailPoint(trace[i + 1], segments_trace[j + 1]))
    return false;

  if (spline) {
    if ((i > 0) != (j > 0) ||
        (i > 0 && !SameTrailPoint(trace[i - 1], segments_trace[j - 1])))
      return false;
    if ((i + 2 < n) != (j + 2 < m) ||
        (i + 2 < n && !SameTrailPoint(trace[i + 2], segments_trace[j + 2])))
      return false;
  }

  /* the climb samples from the segment's start up to its end; the
     cursors only move forward, as the segments do */
  const unsigned start = trace[i].time, end = trace[i + 1].time;
  if (samples.empty() != segments_samples.empty())
    return false;
  while (x < samples.size() && samples[x].time < start)
    ++x;
  while (y < segments_samples.size() && segments_samples[y].time < start)
    ++y;
  for (std::size_t a = x, b = y;; ++a, ++b) {
    const bool more = a < samples.size() && samples[a].time < end;
    if (more != (b < segments_samples.size() &&
                 segments_samples[b].time < end))
      return false;
    if (!more)
      return true;
    if (samples[a].time != segments_samples[b].time ||
        samples[a].vario != segments_samples[b].vario)
      return false;
  }
}

bool
TrailRenderer::SameInputAsSegments() const noexcept
{
  return segments_trace.size() == trace.size() &&
    segments.size() + 1 == trace.size() &&
    segments_samples.size() == samples.size() &&
    std::equal(trace.begin(), trace.end(), segments_trace.begin(),
               SameTrailPoint) &&
    std::equal(samples.begin(), samples.end(), segments_samples.begin(),
               [](const TrailVarioSample &a, const TrailVarioSample &b) {
                 return a.time == b.time && a.vario == b.vario;
               });
}

void
TrailRenderer::UpdateSegments(const TrailColourRamp &ramp, unsigned type,
                              bool spline, unsigned first_spline,
                              bool reuse)
{
  /* the segments of the last build whose input is the same again are
     taken as they are: a build would give exactly them */
  reuse = reuse && !segments_trace.empty() &&
    segments_trace.size() == segments.size() + 1;
  previous_segments.swap(segments);
  segments.clear();
  sample_cursor = 0;

  if (trace.size() < 2) {
    segments_trace.clear();
    return;
  }

  const std::size_t needed = trace.size() - 1;
  segments.reserve(needed);

  auto seek_samples = [this](unsigned t) {
    sample_cursor = std::lower_bound(samples.begin(), samples.end(), t,
                                     [](const TrailVarioSample &s,
                                        unsigned v) {
                                       return s.time < v;
                                     }) - samples.begin();
  };

  std::size_t j = 0, x = 0, y = 0;
  bool reused = false;
  while (segments.size() < needed) {
    const std::size_t i = segments.size();
    const bool spline_i = spline && i >= first_spline;
    if (reuse) {
      while (j < previous_segments.size() &&
             segments_trace[j].time < trace[i].time)
        ++j;
      if (j < previous_segments.size() &&
          spline_i == previous_spline[j] &&
          SameSegmentInput(i, j, spline_i, x, y)) {
        segments.push_back(std::move(previous_segments[j]));
        reused = true;
        continue;
      }
    }
    if (reused) {
      /* where a build in one pass would have its cursor */
      seek_samples(trace[i].time);
      reused = false;
    }
    segments.emplace_back();
    BuildSegment(i, ramp, type, spline_i);
  }
  if (reused)
    seek_samples(trace.back().time);

  segments_trace.assign(trace.begin(), trace.end());
  segments_samples.assign(samples.begin(), samples.end());
  previous_spline.resize(needed);
  for (std::size_t i = 0; i < needed; ++i)
    previous_spline[i] = spline && i >= first_spline;
}

void
TrailRenderer::BuildSegment(std::size_t i, const TrailColourRamp &ramp,
                            unsigned type, bool spline)
{
  ++counters.segments_built;
  const bool altitude = IsAltitudeType(type);
  const TracePoint &a = trace[i], &b = trace[i + 1];
  const double va = PointValue(a, altitude), vb = PointValue(b, altitude);

  if (!altitude && !samples.empty())
    BuildTrailProfile(samples, sample_cursor, a.time, va, b.time, vb,
                      profile);
  else
    profile.clear();

  CachedTrailSegment &segment = segments[i];
  auto add = [&segment](const CachedPathPoint &p, unsigned colour) {
    if (!segment.runs.empty() && segment.runs.back().colour == colour) {
      segment.runs.back().points.push_back(p);
      return;
    }
    CachedColourRun run{colour, {}};
    if (!segment.runs.empty())
      run.points.push_back(segment.runs.back().points.back());
    run.points.push_back(p);
    segment.runs.push_back(std::move(run));
  };

  const bool use_profile = profile.size() > 2;
  auto value_of = [&](unsigned g, unsigned k) {
    if (use_profile)
      return TrailProfileValue(profile, (g + 0.5) / k);
    return va + (vb - va) * (g + 1.) / k;
  };

  auto interpolate = [&](double t) {
    return CachedPathPoint{
      t <= 0 ? a.location : t >= 1 ? b.location
        : a.location.Interpolate(b.location, t),
      unsigned(std::lround(a.time + (double(b.time) - a.time) * t)),
      std::uint16_t(std::lround(a.drift_factor +
                                (double(b.drift_factor) - a.drift_factor) * t)),
    };
  };

  if (!spline) {
    const unsigned k = use_profile ? unsigned(profile.size() - 1) : 1;
    for (unsigned g = 0; g < k; ++g)
      add(interpolate(double(g) / k), ramp.Index(value_of(g, k)));
    add(interpolate(1), ramp.Index(vb));
  } else {
    const TracePoint &p0 = i > 0 ? trace[i - 1] : a;
    const TracePoint &p3 = i + 2 < trace.size() ? trace[i + 2] : b;
    add(interpolate(0), ramp.Index(va));
    const unsigned k = SPLINE_PIECES;
    for (unsigned j = 0; j < k; ++j) {
      const double t = (j + 1.) / k;
      CachedPathPoint p = interpolate(t);
      if (j + 1 < k) {
        const double t2 = t * t, t3 = t2 * t;
        const double w0 = -0.5 * t3 + t2 - 0.5 * t;
        const double w1 = 1.5 * t3 - 2.5 * t2 + 1;
        const double w2 = -1.5 * t3 + 2 * t2 + 0.5 * t;
        const double w3 = 0.5 * t3 - 0.5 * t2;
        /* longitudes relative to A, so that the date line does no harm */
        auto rel = [&a](const GeoPoint &g) {
          return (g.longitude - a.location.longitude).AsDelta().Radians();
        };
        const double lon = w0 * rel(p0.location) + w2 * rel(b.location) +
          w3 * rel(p3.location);
        const double lat = w0 * p0.location.latitude.Radians() +
          w1 * a.location.latitude.Radians() +
          w2 * b.location.latitude.Radians() +
          w3 * p3.location.latitude.Radians();
        p.location = GeoPoint(a.location.longitude + Angle::Radians(lon),
                              Angle::Radians(lat));
      }
      add(p, ramp.Index(value_of(j, k)));
    }
  }

  /* merge neighbouring runs of one colour */
  auto &runs = segment.runs;
  auto merge = [&runs](std::size_t r) {
    auto &dst = runs[r - 1].points;
    auto &src = runs[r].points;
    auto from = src.begin();
    if (!dst.empty() && from != src.end() &&
        from->location == dst.back().location)
      ++from;
    dst.insert(dst.end(), from, src.end());
    runs.erase(runs.begin() + r);
  };
  for (std::size_t r = 1; r < runs.size();) {
    if (runs[r].colour == runs[r - 1].colour)
      merge(r);
    else
      ++r;
  }

  /* a run shorter than a pixel shows no colour of its own, as drawing
     finds it again on the screen: the next run of the segment starts
     where it starts (each run begins at the end of the one before) */
  const double min_length = draw_key.scale > 0 ? 1 / draw_key.scale : 0;
  for (std::size_t r = 0; r + 1 < runs.size();) {
    const auto &points = runs[r].points;
    if (points.size() < 2 ||
        !(points.front().location.Distance(points.back().location) <
          min_length)) {
      ++r;
      continue;
    }
    runs[r + 1].points.front() = points.front();
    runs.erase(runs.begin() + r);
    if (r > 0 && runs[r].colour == runs[r - 1].colour)
      merge(r);
  }
}

TrailRenderer::ReplayKey
TrailRenderer::MakeReplayKey(const Canvas &canvas,
                             const WindowProjection &projection, bool scaled,
                             bool ribbon) const noexcept
{
  ReplayKey k;
  k.location = projection.GetGeoLocation();
  k.mercator_scale = projection.GetMercatorScale();
  k.center_y = projection.GetCenterY();
  k.series_limit = projection.GetSeriesLimit();
  k.rotation_cos = projection.GetRotationCos();
  k.rotation_sin = projection.GetRotationSin();
  k.origin = projection.GetScreenOrigin();
  k.canvas = canvas.GetSize();
  k.drift = drift;
  if (drift) {
    k.drift_longitude = drift_longitude;
    k.drift_latitude = drift_latitude;
    k.drift_time = drift_reference_time;
  }
  k.scaled = scaled;
  k.ribbon = ribbon;
  k.pens = look.trail_pens;
  k.scaled_pens = look.scaled_trail_pens;
  return k;
}

void
TrailRenderer::Replay(Canvas &canvas)
{
  DrawRibbonCalls(segment_ribbons);
  FlushBatch(canvas);
  canvas.Select(recorded_pen);
  canvas.Select(recorded_brush);
}

void
TrailRenderer::DrawSegments(Canvas &canvas,
                            const WindowProjection &projection,
                            unsigned type, bool scaled, bool ribbon,
                            bool same)
{
  const ReplayKey key = MakeReplayKey(canvas, projection, scaled, ribbon);
  if (batching && same && replay_valid && key == replay_key) {
    ++counters.replays;
    Replay(canvas);
    return;
  }

  replay_valid = false;
  segment_ribbons.Clear();
  batch_points.clear();
  batch_colours.clear();
  line_calls.clear();
  line_call_start = 0;
  batch_pen = nullptr;
  ribbons = &segment_ribbons;
  DrawSegmentCalls(canvas, projection, type, scaled, ribbon);
  ribbons = &newest_ribbons;
  if (batching) {
    replay_key = key;
    replay_valid = true;
    recorded_pen = canvas.GetPen();
    recorded_brush = canvas.GetBrush();
  }
}

void
TrailRenderer::DrawSegmentCalls(Canvas &canvas,
                                const WindowProjection &projection,
                                unsigned type, bool scaled, bool ribbon)
{
  const bool large = projection.GetMinScreenDistance() > 600;

  if (ribbon) {
    /* a run starts where the one before ends: that point is projected
       once */
    const CachedPathPoint *last = nullptr;
    PixelPoint last_screen{};
    auto project = [&](const CachedPathPoint &p) {
      if (last == nullptr || !(p.location == last->location) ||
          p.time != last->time || p.drift_factor != last->drift_factor)
        last_screen = Project(projection, p);
      last = &p;
      return last_screen;
    };
    /* a segment whose points and spline neighbours lie far beside the
       canvas draws nothing there: a spline strays from them by less
       than their own extent */
    const int width = int(canvas.GetWidth()), height = int(canvas.GetHeight());
    const bool aligned = segments.size() + 1 == screen_points.size();
    auto beside = [&](std::size_t i) {
      const std::size_t from = i > 0 ? i - 1 : 0;
      const std::size_t to = std::min(i + 2, screen_points.size() - 1);
      int64_t x0 = INT64_MAX, x1 = INT64_MIN, y0 = INT64_MAX, y1 = INT64_MIN;
      for (std::size_t k = from; k <= to; ++k) {
        const PixelPoint &p = screen_points[k].point;
        x0 = std::min<int64_t>(x0, p.x);
        x1 = std::max<int64_t>(x1, p.x);
        y0 = std::min<int64_t>(y0, p.y);
        y1 = std::max<int64_t>(y1, p.y);
      }
      const int64_t m = 64 + std::max(x1 - x0, y1 - y0);
      return x1 < -m || y1 < -m || x0 > width + m || y0 > height + m;
    };
    auto add = [large](std::vector<PixelPoint> &points, PixelPoint s) {
      if (large) {
        if (points.empty() || points.back() != s)
          points.push_back(s);
      } else
        ReduceTrailPoint(points, s);
    };

    /* a ribbon without round joins goes on through the runs of its
       colour that follow, in the next segments too: one polyline, whose
       straight pieces are one quad each */
    unsigned open_colour = ~0u;
    auto close = [&]() {
      if (open_colour != ~0u)
        DrawRibbon(canvas, open_colour, scratch.data(), scratch.size(),
                   large);
      open_colour = ~0u;
      scratch.clear();
    };

    for (std::size_t i = 0; i < segments.size(); ++i) {
      const auto &segment = segments[i];
      if (aligned && beside(i)) {
        close();
        continue;
      }
      /* the start of a run of a pixel or less, which the next run of the
         segment draws in its colour: a colour shown on a pixel of a
         straight piece is not seen, its quad costs as much as any */
      std::optional<PixelPoint> carried;
      for (std::size_t r = 0; r < segment.runs.size(); ++r) {
        const auto &run = segment.runs[r];
        if (run.points.size() < 2)
          continue;
        run_screen.clear();
        if (carried)
          run_screen.push_back(*carried);
        carried.reset();
        for (const auto &p : run.points)
          add(run_screen, project(p));
        if (run_screen.size() == 2 && r + 1 < segment.runs.size() &&
            segment.runs[r + 1].points.size() >= 2 &&
            std::abs(run_screen[1].x - run_screen[0].x) <= 1 &&
            std::abs(run_screen[1].y - run_screen[0].y) <= 1) {
          carried = run_screen[0];
          continue;
        }

        if (run.colour == open_colour && !scratch.empty() &&
            scratch.back() == run_screen.front()) {
          for (std::size_t k = 1; k < run_screen.size(); ++k)
            add(scratch, run_screen[k]);
          continue;
        }
        close();
        if (std::ceil(RibbonHalfWidth(run.colour, large)) < 2) {
          open_colour = run.colour;
          scratch.swap(run_screen);
        } else
          DrawRibbon(canvas, run.colour, run_screen.data(), run_screen.size(),
                     large);
      }
    }
    close();
    DrawRibbonCalls(segment_ribbons);
    return;
  }

  const bool skip_sink = IsDotsType(type);
  unsigned pending_colour = ~0u;
  auto flush = [&]() {
    if (scratch.size() > 1 && pending_colour < TrailLook::NUMSNAILCOLORS) {
      scratch.resize(ThinStraightTrail(scratch.data(), scratch.size()));
      const Pen &pen = scaled ? look.scaled_trail_pens[pending_colour]
        : look.trail_pens[pending_colour];
      if (batching)
        BatchPolyline(canvas, pen, scratch.data(), scratch.size());
      else {
        canvas.Select(pen);
        DrawPolyline(canvas, scratch.data(), scratch.size());
      }
    }
    scratch.clear();
  };

  scratch.clear();
  /* as in the ribbons, a run of a pixel or less goes to the next run of
     its segment */
  std::optional<PixelPoint> carried;
  for (const auto &segment : segments)
    for (std::size_t r = 0; r < segment.runs.size(); ++r) {
      const auto &run = segment.runs[r];
      if (skip_sink && run.colour < 7) {
        flush();
        pending_colour = ~0u;
        carried.reset();
        continue;
      }
      run_screen.clear();
      for (const auto &p : run.points)
        run_screen.push_back(Project(projection, p));
      if (!skip_sink && r + 1 < segment.runs.size() &&
          segment.runs[r + 1].points.size() >= 2 && !run_screen.empty()) {
        const PixelPoint from = carried ? *carried : run_screen.front();
        const bool within = std::all_of(run_screen.begin(), run_screen.end(),
                                        [&](const PixelPoint &s) {
          return std::abs(s.x - from.x) <= 1 && std::abs(s.y - from.y) <= 1;
        });
        if (within) {
          carried = from;
          continue;
        }
      }
      if (run.colour != pending_colour) {
        flush();
        pending_colour = run.colour;
        if (carried)
          scratch.push_back(*carried);
      }
      carried.reset();
      bool first = true;
      for (const PixelPoint &s : run_screen) {
        if (first && !scratch.empty() && scratch.back() == s) {
          first = false;
          continue;
        }
        first = false;
        if (scratch.empty() || scratch.back() != s)
          scratch.push_back(s);
      }
    }
  flush();
  FlushBatch(canvas);
}

void
TrailRenderer::DrawNewestPiece(Canvas &canvas, PixelPoint aircraft,
                               double now, const TrailColourRamp &ramp,
                               unsigned type, bool scaled, bool ribbon)
{
  if (screen_points.empty())
    return;
  const TrailPointData &newest = screen_points.back();
  if (newest.value < 0 && IsDotsType(type))
    return;

  /* spline mode too draws the piece up to the aircraft: without it the
     trail would end short of the aircraft by up to one fix */
  const unsigned now_s = now > 0 ? unsigned(now) : 0;
  std::size_t cursor = sample_cursor;
  if (!IsAltitudeType(type) && !samples.empty())
    BuildTrailProfile(samples, cursor, newest.time, newest.value, now_s,
                      newest.value, profile);
  else
    profile.clear();

  const bool use_profile = profile.size() > 2;
  const unsigned k = use_profile ? unsigned(profile.size() - 1) : 1;
  auto at = [&](double t) {
    return PixelPoint{
      Round(newest.point.x + (aircraft.x - newest.point.x) * t),
      Round(newest.point.y + (aircraft.y - newest.point.y) * t)};
  };

  const bool large = canvas.GetWidth() > 600 && canvas.GetHeight() > 600;
  const bool reduce = !large && (!scaled || type == 0 || type == 1);

  scratch.clear();
  unsigned colour = ~0u;
  auto flush = [&]() {
    if (scratch.size() > 1 && colour < TrailLook::NUMSNAILCOLORS) {
      if (ribbon)
        DrawRibbon(canvas, colour, scratch.data(), scratch.size(), large);
      else {
        canvas.Select(scaled ? look.scaled_trail_pens[colour]
                             : look.trail_pens[colour]);
        DrawPolyline(canvas, scratch.data(), scratch.size());
      }
    }
  };

  for (unsigned g = 0; g < k; ++g) {
    const double v = use_profile
      ? TrailProfileValue(profile, (g + 0.5) / k)
      : newest.value;
    const unsigned c = ramp.Index(v);
    const PixelPoint start = at(use_profile ? profile[g].position : 0);
    const PixelPoint end = at(use_profile ? profile[g + 1].position : 1);
    if (c != colour) {
      flush();
      scratch.clear();
      scratch.push_back(start);
      colour = c;
    }
    if (reduce)
      ReduceTrailPoint(scratch, end);
    else if (scratch.back() != end)
      scratch.push_back(end);
  }
  flush();
}

void
TrailRenderer::Draw(Canvas &canvas, const TraceRecorder &recorder,
                    const WindowProjection &projection, double earliest_time,
                    bool allow_drift, PixelPoint aircraft,
                    const MoreData &basic, const DerivedInfo &calculated,
                    const MapSettings::Trail &settings)
{
  if (settings.length == 0)
    return;

  const TrailTraceFilter filter = TrailTraceFilter::Make(projection,
                                                         earliest_time);
  if (!LoadVisibleTrace(recorder, filter))
    return;
  ribbons = &newest_ribbons;

  const unsigned type = settings.type;
  const double map_scale = projection.GetMapScale();
  const bool scaled = settings.scaling_enabled && map_scale <= SPLINE_MAX_SCALE;
  const bool ribbon = scaled && (type == 0 || type == 1);

  /* the wind drift as a per-second shift at the full factor */
  drift = basic.location_available.IsValid() && allow_drift &&
    calculated.wind_available.IsValid();
  if (drift) {
    const GeoPoint reached = FindLatitudeLongitude(basic.location,
                                                   calculated.wind.bearing,
                                                   calculated.wind.norm);
    drift_longitude =
      (basic.location.longitude - reached.longitude).AsDelta().Radians();
    drift_latitude = std::clamp(
      (basic.location.latitude - reached.latitude).Radians(),
      -M_PI / 2, M_PI / 2);
  }

  const TrailColourRamp ramp = TrailColourRamp::FromTrace(trace,
                                                          IsAltitudeType(type));

  const std::size_t needed = trace.size() - 1;
  if (drift_reference_time < 0 ||
      load_append_serial != draw_append_serial ||
      load_modify_serial != draw_modify_serial ||
      segments.size() < needed)
    drift_reference_time = basic.time;

  screen_points.clear();
  screen_points.reserve(trace.size());
  for (const auto &p : trace)
    screen_points.push_back({
      projection.GeoToScreen(DriftedLocation(p.location, p.time,
                                             p.drift_factor)),
      PointValue(p, IsAltitudeType(type)), p.time});

  const bool spline = !IsDotsType(type) && map_scale <= SPLINE_MAX_SCALE;
  const unsigned first_spline = spline && trace.size() > SPLINE_SEGMENTS + 1
    ? unsigned(trace.size() - 1 - SPLINE_SEGMENTS)
    : 0;

  const DrawKey key{projection.GetScale(), ramp.min, ramp.max,
                    type + (spline ? 0x100u : 0u)};

  /* Nothing is built while the trace and samples are those the segments
     were built from, whatever bounds they were taken in.  Any other
     change builds them all again, taking those whose input is the same
     as they are: the trace is not the last one and some more, as the
     trail's start moves on with the time and its thinning runs from the
     newest point back. */
  const bool same = key == draw_key && SameInputAsSegments();
  const bool reuse = !same && key == draw_key;

  draw_append_serial = load_append_serial;
  draw_modify_serial = load_modify_serial;
  draw_key = key;

  if (!same)
    UpdateSegments(ramp, type, spline, first_spline, reuse);

  /* dots */
  if (type >= 3 && type <= 6) {
    const bool all = type == 5 || type == 6;
    const PixelRect rc = canvas.GetRect();
    for (std::size_t i = 1; i < screen_points.size(); ++i) {
      const auto &p = screen_points[i];
      const bool negative = p.value < 0;
      if (!negative && !all)
        continue;
      const PixelPoint m{(p.point.x + screen_points[i - 1].point.x) / 2,
                         (p.point.y + screen_points[i - 1].point.y) / 2};
      const unsigned c = ramp.Index(p.value);
      const unsigned radius = look.trail_widths[c];
      if (m.x < rc.left - int(radius) || m.x > rc.right + int(radius) ||
          m.y < rc.top - int(radius) || m.y > rc.bottom + int(radius))
        continue;
      canvas.Select(Brush(look.colors[c]));
      if (negative)
        canvas.SelectNullPen();
      else
        canvas.Select(look.trail_pens[c]);
      canvas.DrawCircle(m, radius);
    }
  }

  DrawSegments(canvas, projection, type, scaled, ribbon, same);
  /* without a position there is no aircraft to lead to: its point is no
     place on the map */
  if (basic.location_available)
    DrawNewestPiece(canvas, aircraft, basic.time, ramp, type, scaled, ribbon);
  FlushRibbons();
}

void
TrailRenderer::DrawRecent(Canvas &canvas, const TraceRecorder &recorder,
                          const WindowProjection &projection,
                          double earliest_time)
{
  if (LoadVisibleTrace(recorder, TrailTraceFilter::Make(projection,
                                                        earliest_time)))
    DrawTrace(canvas, projection);
}

void
TrailRenderer::DrawTrace(Canvas &canvas, const WindowProjection &projection)
{
  canvas.Select(look.trace_pen);
  scratch.clear();
  scratch.reserve(trace.size());
  for (const auto &p : trace)
    scratch.push_back(projection.GeoToScreen(p.location));
  DrawPolyline(canvas, scratch.data(), scratch.size());
}

void
TrailRenderer::DrawContestTrace(Canvas &canvas,
                                const WindowProjection &projection,
                                std::span<const GeoPoint> locations)
{
  scratch.clear();
  for (const auto &l : locations)
    scratch.push_back(projection.GeoToScreen(l));
  DrawPolyline(canvas, scratch.data(), scratch.size());
}
