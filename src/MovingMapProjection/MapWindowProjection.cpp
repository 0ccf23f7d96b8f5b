#include "MovingMapProjection/MapWindowProjection.hpp"

#include <algorithm>
#include <cmath>

void
MapWindowProjection::SetGeoLocation(const GeoPoint &location) noexcept
{
  GeoPoint p = location;
  if (p.IsValid()) {
    p.longitude = p.longitude.AsDelta();
    p.latitude = Angle::Radians(std::clamp(p.latitude.Radians(),
                                           -1.5707963268, 1.5707963268));
  }
  WindowProjection::SetGeoLocation(p);

  if (!p.IsValid())
    return;

  if (zoom_level != 0)
    /* the pixel size of a zoom level depends on the latitude */
    WindowProjection::SetZoomLevel(zoom_level);
  else if (scale_pending)
    SetScale(GetScale());
}

double
MapWindowProjection::LatitudeFactor() const noexcept
{
  const GeoPoint &location = GetGeoLocation();
  return location.IsValid() ? location.latitude.cos() : 1.0;
}

double
MapWindowProjection::MapScaleToZoom(double map_scale) const noexcept
{
  return std::log2(LatitudeFactor() * kZoom0MetresPerPixel *
                   GetMapScalePixels() / map_scale);
}

double
MapWindowProjection::ZoomToMapScale(double z) const noexcept
{
  return GetMapScalePixels() * LatitudeFactor() * std::exp2(-z) *
    kZoom0MetresPerPixel;
}

unsigned
MapWindowProjection::FindZoomIndex(double map_scale) const noexcept
{
  const double z = MapScaleToZoom(map_scale);
  const unsigned n = GetZoomLevelCount();

  unsigned best = 0;
  double best_diff = std::fabs(kZoomLevels[0] - z);
  for (unsigned i = 1; i < n; ++i) {
    const double diff = std::fabs(kZoomLevels[i] - z);
    /* a tie keeps the closer zoom */
    if (diff < best_diff) {
      best = i;
      best_diff = diff;
    }
  }
  return best;
}

void
MapWindowProjection::SetScale(double _scale) noexcept
{
  if (!GetGeoLocation().IsValid()) {
    /* snapping depends on the latitude: wait for the first location */
    scale_pending = true;
    zoom_level = 0;
    WindowProjection::SetScale(_scale);
    return;
  }

  scale_pending = false;
  const double m = GetMapScalePixels() / _scale;
  const unsigned i = FindZoomIndex(m);
  const double z = MapScaleToZoom(m);
  if (std::fabs(z - kZoomLevels[i]) < kZoomSnap) {
    SetZoomLevel(kZoomLevels[i]);
    return;
  }

  zoom_level = 0;
  WindowProjection::SetScale(_scale);
}

void
MapWindowProjection::SetMapScale(double map_scale) noexcept
{
  const double max = GetMaxMapScale();
  if (max > 0 && max < map_scale)
    map_scale = max;
  SetScale(GetMapScalePixels() / map_scale);
}

void
MapWindowProjection::SetZoomLevel(unsigned z) noexcept
{
  scale_pending = false;
  zoom_level = z;
  if (GetGeoLocation().IsValid())
    WindowProjection::SetZoomLevel(z);
  else
    WindowProjection::SetScale(GetMapScalePixels() / ZoomToMapScale(z));
}

void
MapWindowProjection::SetNearestZoomLevel(double map_scale) noexcept
{
  SetZoomLevel(kZoomLevels[FindZoomIndex(map_scale)]);
}

double
MapWindowProjection::StepMapScale(double map_scale, int steps) const noexcept
{
  const int count = int(GetZoomLevelCount());
  const int i = std::clamp(int(FindZoomIndex(map_scale)) + steps, 0, count - 1);
  return ZoomIndexToMapScale(unsigned(i));
}

double
MapWindowProjection::CalculateMapScale(double map_scale) const noexcept
{
  return ZoomIndexToMapScale(FindZoomIndex(map_scale));
}

double
MapWindowProjection::GetMaxMapScale() const noexcept
{
  const unsigned width = GetScreenWidth();
  if (width == 0 || max_map_width == 0)
    return 0;

  const uint32_t layout_width = uint32_t(width * layout_scale_1024) >> 10;
  if (layout_width == 0)
    return 0;

  return double(max_map_width) * GetMapScalePixels() / layout_width;
}

unsigned
MapWindowProjection::GetZoomLevelCount() const noexcept
{
  const double max = GetMaxMapScale();
  if (max <= 0)
    return unsigned(kZoomLevels.size());

  for (unsigned i = 0; i < kZoomLevels.size(); ++i)
    if (ZoomIndexToMapScale(i) > max)
      return std::max(i, 1u);

  return unsigned(kZoomLevels.size());
}
