#include "Overlay.hpp"
#include "MovingMap/Projection/WindowProjection.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Image/LoadPNG.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

EdlMbTilesOverlay::EdlMbTilesOverlay(Path path, std::string _label)
  :file(path), label(std::move(_label))
{
}

bool
EdlMbTilesOverlay::GetVerticalSpeedAt(GeoPoint location,
                                      double &value) const noexcept
{
  const auto result = EDL::LookupVerticalSpeedInImage(location, file.GetMaxZoom(),
                                                      [this](const EDL::TileKey &key)
                                                      -> const UncompressedImage * {
    if (!(key == lookup_key)) {
      /* a failed read or decode is not tried again for this tile */
      lookup_key = key;
      lookup_image = {};
      const auto data = file.ReadTile(key);
      if (!data.empty())
        lookup_image = LoadPNG(data);
    }
    return &lookup_image;
  });
  if (!result)
    return false;
  value = *result;
  return true;
}

bool
EdlMbTilesOverlay::IsInside(GeoPoint p) const noexcept
{
  double value;
  return GetVerticalSpeedAt(p, value);
}

bool
EdlMbTilesOverlay::GetInfoAt(GeoPoint p, char *buffer,
                             std::size_t size) const noexcept
{
  double value;
  if (size == 0 || !GetVerticalSpeedAt(p, value))
    return false;
  const auto r = fmt::format_to_n(buffer, size - 1, "{:+.1f} m/s", value);
  *r.out = '\0';
  return true;
}

const Bitmap *
EdlMbTilesOverlay::GetTileBitmap(const EDL::TileKey &key)
{
  for (auto i = cache.begin(); i != cache.end(); ++i) {
    if (i->first == key) {
      cache.splice(cache.begin(), cache, i);
      return i->second.IsDefined() ? &i->second : nullptr;
    }
  }

  Bitmap bitmap;
  try {
    const auto data = file.ReadTile(key);
    if (!data.empty())
      bitmap.Load(LoadPNG(data));
  } catch (...) {
    /* a broken tile stays empty; the others are drawn */
  }

  cache.emplace_front(key, std::move(bitmap));
  if (cache.size() > MAX_CACHED_TILES)
    cache.pop_back();
  return cache.front().second.IsDefined() ? &cache.front().second : nullptr;
}

/** The map's tile zoom: about one tile pixel per screen pixel. */
static unsigned
MapTileZoom(const WindowProjection &projection) noexcept
{
  /* metres per pixel at the equator of zoom 0 with 256-pixel tiles */
  constexpr double ZOOM0 = 156543.034;
  const double lat = projection.GetGeoLocation().latitude.Radians();
  const double metres_per_pixel = projection.GetScreenDistanceMeters() /
    std::max(projection.GetScreenWidth(), projection.GetScreenHeight());
  if (!(metres_per_pixel > 0))
    return 0;
  const double z = std::log2(ZOOM0 * std::cos(lat) / metres_per_pixel);
  return z > 0 ? unsigned(z) : 0;
}

void
EdlMbTilesOverlay::Draw(Canvas &canvas,
                        const WindowProjection &projection) noexcept
{
  const unsigned zoom = std::clamp(MapTileZoom(projection), file.GetMinZoom(),
                                   file.GetMaxZoom());
  const auto &bounds = projection.GetScreenBounds();
  const auto nw = EDL::TileForLocation({bounds.GetWest(), bounds.GetNorth()}, zoom);
  const auto se = EDL::TileForLocation({bounds.GetEast(), bounds.GetSouth()}, zoom);
  if (se.column < nw.column || nw.tms_row < se.tms_row)
    return;

  /* never more than a screen's worth of tiles in one frame */
  constexpr unsigned MAX_TILES = 256;
  if ((se.column - nw.column + 1) * (nw.tms_row - se.tms_row + 1) > MAX_TILES)
    return;

  glEnable(GL_BLEND);
  OpenGL::EnableAlphaBlend();
  for (unsigned row = se.tms_row; row <= nw.tms_row; ++row) {
    for (unsigned column = nw.column; column <= se.column; ++column) {
      const EDL::TileKey key{zoom, column, row};
      const Bitmap *bitmap = GetTileBitmap(key);
      if (bitmap == nullptr)
        continue;

      const auto a = projection.GeoToScreen(EDL::TileNorthWest(key));
      const auto b = projection.GeoToScreen(EDL::TileSouthEast(key));
      if (b.x <= a.x || b.y <= a.y)
        continue;
      canvas.DrawBitmap(a, PixelSize(b.x - a.x, b.y - a.y), *bitmap);
    }
  }
  glDisable(GL_BLEND);
}
