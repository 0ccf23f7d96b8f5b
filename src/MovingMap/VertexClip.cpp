#include "MovingMap/VertexClip.hpp"

#include <cmath>

namespace MapVertexClip {

void
ClipPolygonToShort(const PixelPoint *points, std::size_t n,
            const CanvasClip::Box &box,
            std::vector<BulkPixelPoint> &out) noexcept
{
  out.clear();
  if (n == 0)
    return;

  std::vector<PixelPoint> clipped;
  CanvasClip::ClipPolygon(points, n, box, clipped);
  out.reserve(clipped.size());
  for (const auto &p : clipped)
    out.push_back(Saturate(p));
}

void
ClipPolylineToShort(const PixelPoint *points, std::size_t n,
             const CanvasClip::Box &box,
             std::vector<BulkPixelPoint> &out,
             std::vector<unsigned> &lengths) noexcept
{
  out.clear();
  lengths.clear();
  if (n == 0)
    return;
  CanvasClip::ClipPolyline(points, n, box, out, lengths);
}

namespace {

using Polygon = std::vector<TexturedPoint>;

TexturedPoint
Lerp(const TexturedPoint &a, const TexturedPoint &b, double t) noexcept
{
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
          float(a.u + (b.u - a.u) * t), float(a.v + (b.v - a.v) * t)};
}

/* one Sutherland–Hodgman pass against the half plane d(p) >= 0 */
template<typename D>
void
ClipEdge(const Polygon &in, Polygon &out, D d) noexcept
{
  out.clear();
  const std::size_t n = in.size();
  for (std::size_t i = 0; i < n; ++i) {
    const TexturedPoint &a = in[i], &b = in[(i + 1) % n];
    const double da = d(a), db = d(b);
    if (da >= 0)
      out.push_back(a);
    if ((da >= 0) != (db >= 0))
      out.push_back(Lerp(a, b, da / (da - db)));
  }
}

void
ClipTriangle(const TexturedPoint &a, const TexturedPoint &b,
             const TexturedPoint &c, const CanvasClip::Box &box,
             std::vector<TexturedVertex> &out) noexcept
{
  Polygon p{a, b, c}, q;
  q.reserve(8);
  ClipEdge(p, q, [&](const TexturedPoint &t) { return t.x - box.min_x; });
  ClipEdge(q, p, [&](const TexturedPoint &t) { return box.max_x - t.x; });
  ClipEdge(p, q, [&](const TexturedPoint &t) { return t.y - box.min_y; });
  ClipEdge(q, p, [&](const TexturedPoint &t) { return box.max_y - t.y; });

  if (p.size() < 3)
    return;

  auto store = [](const TexturedPoint &t) {
    return TexturedVertex{{SaturateShort(std::llround(t.x)),
                           SaturateShort(std::llround(t.y))},
                          t.u, t.v};
  };

  /* the clipped triangle is convex: a fan */
  for (std::size_t i = 1; i + 1 < p.size(); ++i) {
    out.push_back(store(p[0]));
    out.push_back(store(p[i]));
    out.push_back(store(p[i + 1]));
  }
}

} // namespace

void
ClipTexturedQuad(const std::array<TexturedPoint, 4> &s,
                 const CanvasClip::Box &box,
                 std::vector<TexturedVertex> &out) noexcept
{
  out.clear();
  for (const auto &p : s)
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      return;

  /* the strip's two triangles, each clipped on its own so that the
     texture mapping of each stays affine as GL draws it */
  ClipTriangle(s[0], s[1], s[2], box, out);
  ClipTriangle(s[1], s[3], s[2], box, out);
}

} // namespace MapVertexClip
