#include "ReachCompound.hpp"
#include "MovingMap/VertexClip.hpp"
#include "MovingMapProjection/WindowProjection.hpp"

ReachCompound::ReachCompound(const FlatProjection &_flat,
                             const WindowProjection &_projection)
  :flat(_flat), projection(_projection),
   clip(_projection.GetScreenBounds().Scale(1.1))
{
  sizes.reserve(MAX_POLYGONS);
  points.reserve(1470);
}

void
ReachCompound::AddFan(std::span<const FlatGeoPoint> fan)
{
  if (fan.size() < 3 || sizes.size() >= MAX_POLYGONS)
    return;

  geo.clear();
  for (const FlatGeoPoint p : fan)
    geo.push_back(flat.Unproject(p));

  const std::size_t n = clip.ClipPolygon(clipped, geo.data(), geo.size());
  if (n < 3)
    return;

  /* inside the 1.1 box the pixels stay far within 16 bits */
  for (std::size_t i = 0; i < n; ++i)
    points.push_back(MapVertexClip::Saturate(projection.GeoToScreen(clipped[i])));
  sizes.push_back(unsigned(n));
}
