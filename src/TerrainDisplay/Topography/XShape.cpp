#include "TerrainDisplay/Topography/XShape.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace {

constexpr double kMercatorLimit = 1.4844222297453327;

/** Labels that name the kind of the thing, not the thing. */
bool
IsUselessLabel(std::string_view label) noexcept
{
  return label == "RAILWAY STATION" || label == "RAILROAD STATION" ||
         label == "UNK";
}

std::unique_ptr<char[]>
ImportLabel(const char *src)
{
  if (src == nullptr)
    return nullptr;

  /* white space and control characters */
  while (*src > 0 && *src <= 0x20)
    ++src;

  const std::string_view label{src};
  if (label.empty() || IsUselessLabel(label) || !ValidateUTF8View(label))
    return nullptr;

  auto copy = std::make_unique<char[]>(label.size() + 1);
  std::memcpy(copy.get(), label.data(), label.size() + 1);
  return copy;
}

} // namespace

double
XShape::Mercator(double latitude) noexcept
{
  latitude = std::clamp(latitude, -kMercatorLimit, kMercatorLimit);
  return std::log(std::tan(latitude) + 1 / std::cos(latitude));
}

XShape::XShape(const ShapeRecord &shape, GeoPoint center, double center_y,
               const char *_label)
  :label(ImportLabel(_label))
{
  const GeoPoint north_west = GeoPoint::FromDegrees(shape.bounds.min_x,
                                                    shape.bounds.max_y);
  const GeoPoint south_east = GeoPoint::FromDegrees(shape.bounds.max_x,
                                                    shape.bounds.min_y);
  if (!north_west.Check() || !south_east.Check() ||
      shape.bounds.max_y < shape.bounds.min_y)
    throw std::runtime_error("Malformed shape bounds");

  bounds = GeoBounds(north_west, south_east);
  type = shape.type;

  if (type == ShapeKind::NONE)
    return;

  /* a point needs one point, a line two, an area three */
  const unsigned min_points = unsigned(type) + 1;

  unsigned total = 0;
  const unsigned n = std::min(shape.GetPartCount(), MAX_LINES);
  for (unsigned i = 0; i < n; ++i) {
    const std::size_t size = shape.GetPart(i).size();
    if (size < min_points)
      continue;

    const unsigned kept = unsigned(std::min<std::size_t>(size, MAX_POINTS));
    lines[num_lines++] = uint16_t(kept);
    total += kept;
  }

  if (total == 0)
    return;

  points = std::make_unique<FloatPoint2D[]>(total);
  FloatPoint2D *dest = points.get();
  const Angle center_longitude = center.longitude;
  for (unsigned i = 0; i < n; ++i) {
    const auto part = shape.GetPart(i);
    if (part.size() < min_points)
      continue;

    for (const ShapePoint &p : part.first(std::min<std::size_t>(part.size(), MAX_POINTS))) {
      const Angle x = (Angle::Degrees(p.x) - center_longitude).AsDelta();
      const double y = Mercator(Angle::Degrees(p.y).Radians()) - center_y;
      *dest++ = FloatPoint2D(float(x.Radians()), float(y));
    }
  }
}

unsigned
XShape::GetPointCount() const noexcept
{
  unsigned total = 0;
  for (unsigned i = 0; i < num_lines; ++i)
    total += lines[i];
  return total;
}
