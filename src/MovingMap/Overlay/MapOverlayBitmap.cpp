#include "MovingMap/Overlay/MapOverlayBitmap.hpp"
#include "MovingMap/Overlay/GeoImage.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "MovingMap/VertexClip.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Canvas/GLTexture.hpp"
#include "Toolkit/Canvas/Shaders.hpp"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <algorithm>
#include <vector>

namespace bg = boost::geometry;

namespace {

using PlanePoint = bg::model::d2::point_xy<double>;
using PlanePolygon = bg::model::polygon<PlanePoint>;
using PlaneBox = bg::model::box<PlanePoint>;

PlanePoint
ToPlane(const GeoPoint &p) noexcept
{
  return {p.longitude.Radians(), p.latitude.Radians()};
}

PlanePolygon
ToPolygon(const GeoQuadrilateral &q)
{
  PlanePolygon polygon;
  auto &ring = polygon.outer();
  for (const GeoPoint &p : {q.top_left, q.top_right, q.bottom_right,
                            q.bottom_left, q.top_left})
    ring.push_back(ToPlane(p));
  /* corners may come in either turning sense */
  bg::correct(polygon);
  return polygon;
}

} // namespace

MapOverlayBitmap::MapOverlayBitmap(Path path)
  :corners(LoadGeoImage(path, bitmap)),
   bounds(corners.GetBounds()),
   label(path.GetBase().IsNull() ? "" : path.GetBase().c_str())
{
}

MapOverlayBitmap::MapOverlayBitmap(Bitmap &&_bitmap,
                                   const GeoQuadrilateral &_corners,
                                   std::string _label) noexcept
  :bitmap(std::move(_bitmap)), corners(_corners),
   bounds(corners.GetBounds()), label(std::move(_label))
{
}

bool
MapOverlayBitmap::IsInside(GeoPoint p) const noexcept
{
  if (!p.longitude.IsBetween(bounds.GetWest(), bounds.GetEast()) ||
      !p.latitude.IsBetween(bounds.GetSouth(), bounds.GetNorth()))
    return false;

  try {
    /* on the edge counts as inside */
    return bg::covered_by(ToPlane(p), ToPolygon(corners));
  } catch (...) {
    return false;
  }
}

PixelSize
MapOverlayBitmap::GetGrid(PixelSize size) noexcept
{
  if (size.width <= 512 && size.height <= 512)
    return {0, 0};

  auto cells = [](unsigned pixels) {
    return std::clamp((pixels + 127) / 128, 1u, 32u);
  };
  return {cells(size.width), cells(size.height)};
}

void
MapOverlayBitmap::Draw(Canvas &canvas,
                       const WindowProjection &projection) noexcept
try {
  if (!bitmap.IsDefined())
    return;

  const GeoBounds &screen = projection.GetScreenBounds();
  if (!screen.IsValid() || !BoundsOverlap(screen, bounds))
    return;

  const GLTexture &texture = bitmap.GetNative();
  const PixelSize allocated = texture.GetAllocatedSize();
  const PixelSize size = bitmap.GetSize();
  if (allocated.width == 0 || allocated.height == 0 ||
      size.width == 0 || size.height == 0)
    return;

  const double us = double(size.width) / allocated.width;
  const double vs = double(size.height) / allocated.height;
  const bool flipped = bitmap.IsFlipped();

  using MapVertexClip::TexturedPoint;
  using MapVertexClip::TexturedVertex;

  auto at = [&](const GeoPoint &g, double u, double v) {
    const PixelPoint p = projection.GeoToScreen(g);
    return TexturedPoint{double(p.x), double(p.y), float(u * us),
                         float((flipped ? 1 - v : v) * vs)};
  };

  static thread_local std::vector<TexturedVertex> triangles, clipped;
  triangles.clear();

  /* every quad is clipped to the screen with its texture coordinates:
     a tile drawn far above its zoom or a continent-wide cell spans more
     pixels than a 16-bit vertex holds */
  const CanvasClip::Box box = MapVertexClip::GetBox(canvas.GetSize());
  auto add_quad = [&](const GeoPoint &tl, const GeoPoint &tr,
                      const GeoPoint &br, const GeoPoint &bl,
                      double u0, double v0, double u1, double v1) {
    const std::array<TexturedPoint, 4> strip{
      at(tl, u0, v0), at(bl, u0, v1), at(tr, u1, v0), at(br, u1, v1),
    };
    MapVertexClip::ClipTexturedQuad(strip, box, clipped);
    triangles.insert(triangles.end(), clipped.begin(), clipped.end());
  };

  const PixelSize grid = GetGrid(size);
  if (simple_quad) {
    add_quad(corners.top_left, corners.top_right, corners.bottom_right,
             corners.bottom_left, 0, 0, 1, 1);
  } else if (grid.width > 0) {
    auto point = [&](double u, double v) {
      return corners.top_left.Interpolate(corners.top_right, u)
        .Interpolate(corners.bottom_left.Interpolate(corners.bottom_right, u),
                     v);
    };

    for (unsigned i = 0; i < grid.height; ++i) {
      const double v0 = double(i) / grid.height;
      const double v1 = double(i + 1) / grid.height;
      for (unsigned j = 0; j < grid.width; ++j) {
        const double u0 = double(j) / grid.width;
        const double u1 = double(j + 1) / grid.width;
        const GeoQuadrilateral cell{point(u0, v0), point(u1, v0),
                                    point(u0, v1), point(u1, v1)};
        if (!BoundsOverlap(screen, cell.GetBounds()))
          continue;
        add_quad(cell.top_left, cell.top_right, cell.bottom_right,
                 cell.bottom_left, u0, v0, u1, v1);
      }
    }
  } else {
    /* small pictures: cut to the screen first so that no off-screen
       vertex is projected */
    const PlanePolygon polygon = ToPolygon(corners);
    const double west = screen.GetWest().AsDelta().Radians();
    const double east = screen.GetEast().AsDelta().Radians();
    const double south = screen.GetSouth().Radians();
    const double north = screen.GetNorth().Radians();

    std::vector<PlaneBox> boxes;
    if (west > east) {
      boxes.emplace_back(PlanePoint{west, south}, PlanePoint{M_PI, north});
      boxes.emplace_back(PlanePoint{-M_PI, south}, PlanePoint{east, north});
    } else
      boxes.emplace_back(PlanePoint{west, south}, PlanePoint{east, north});

    for (const PlaneBox &b : boxes) {
      std::vector<PlanePolygon> inside;
      try {
        bg::intersection(polygon, b, inside);
      } catch (...) {
        continue;
      }

      for (const PlanePolygon &p : inside) {
        const auto &ring = p.outer();
        std::size_t n = ring.size();
        if (n > 1 && bg::equals(ring.front(), ring.back()))
          --n;
        if (n < 3)
          continue;

        auto vertex = [&](const PlanePoint &pp) {
          const QuadUV uv = InverseBilinear(corners, pp.x(), pp.y());
          const PixelPoint s =
            projection.GeoToScreen(GeoPoint(Angle::Radians(pp.x()),
                                            Angle::Radians(pp.y())));
          const double v = std::clamp(uv.v, 0., 1.);
          return TexturedVertex{MapVertexClip::Saturate(s),
                                float(std::clamp(uv.u, 0., 1.) * us),
                                float((flipped ? 1 - v : v) * vs)};
        };

        const TexturedVertex first = vertex(ring[0]);
        TexturedVertex previous = vertex(ring[1]);
        for (std::size_t k = 2; k < n; ++k) {
          const TexturedVertex next = vertex(ring[k]);
          triangles.push_back(first);
          triangles.push_back(previous);
          triangles.push_back(next);
          previous = next;
        }
      }
    }
  }

  if (triangles.empty())
    return;

  constexpr GLsizei stride = sizeof(TexturedVertex);
  const ScopeTextureAlpha scope(use_bitmap_alpha, alpha);
  texture.Bind();
  glEnableVertexAttribArray(OpenGL::ATTRIB_POSITION);
  glVertexAttribPointer(OpenGL::ATTRIB_POSITION, 2, GL_SHORT, GL_FALSE, stride,
                        &triangles.front().position);
  glEnableVertexAttribArray(OpenGL::ATTRIB_TEXCOORD);
  glVertexAttribPointer(OpenGL::ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, stride,
                        &triangles.front().u);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(triangles.size()));
  glDisableVertexAttribArray(OpenGL::ATTRIB_TEXCOORD);
  glDisableVertexAttribArray(OpenGL::ATTRIB_POSITION);
} catch (...) {
  /* drawing never throws into the map */
}
