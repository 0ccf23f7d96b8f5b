#include "RasterHeightMap.hpp"

#include <algorithm>
#include <cstdlib>

void
RasterHeightMap::UpdateProjection() noexcept
{
  projection.Set(tile_cache.GetBounds(), tile_cache.GetFineWidth(),
                 tile_cache.GetFineHeight());
}

bool
RasterHeightMap::LoadCache(BufferedReader &reader)
{
  bool loaded;
  try {
    loaded = tile_cache.LoadCache(reader);
  } catch (...) {
    tile_cache.Reset();
    throw;
  }

  if (!loaded) {
    tile_cache.Reset();
    return false;
  }

  UpdateProjection();
  return true;
}

TerrainHeight
RasterHeightMap::GetHeight(const GeoPoint &location) const noexcept
{
  const RasterLocation pixel = projection.ProjectFine(location) >> 8;
  if (!IsInside(pixel))
    return TerrainHeight::Invalid();

  return tile_cache.GetHeight(pixel.x, pixel.y);
}

TerrainHeight
RasterHeightMap::GetInterpolatedHeight(const GeoPoint &location) const noexcept
{
  const RasterLocation fine = projection.ProjectFine(location);
  return tile_cache.GetInterpolatedHeight(fine.x, fine.y);
}

namespace {

/* Cohen-Sutherland outcodes */
constexpr unsigned LEFT = 1, RIGHT = 2, BOTTOM = 4, TOP = 8;

struct ClipBox {
  double x_max, y_min, y_max;

  unsigned Code(double x, double y) const noexcept {
    unsigned code = 0;
    if (x < 0)
      code |= LEFT;
    else if (x > x_max)
      code |= RIGHT;
    if (y < y_min)
      code |= BOTTOM;
    else if (y > y_max)
      code |= TOP;
    return code;
  }
};

/**
 * Clips the segment to the bounds, longitudes taken relative to the west
 * edge.  The clipped longitudes are west plus the relative value, not
 * normalised, so that they project consistently.
 *
 * @return false when nothing is left
 */
bool
ClipSegment(const GeoBounds &bounds, GeoPoint &a, GeoPoint &b) noexcept
{
  const Angle west = bounds.GetWest();
  const ClipBox box{bounds.GetWidth().Radians(),
                    bounds.GetSouth().Radians(), bounds.GetNorth().Radians()};

  double x0 = (a.longitude - west).AsDelta().Radians(), y0 = a.latitude.Radians();
  double x1 = (b.longitude - west).AsDelta().Radians(), y1 = b.latitude.Radians();
  unsigned code0 = box.Code(x0, y0), code1 = box.Code(x1, y1);

  while (true) {
    if ((code0 | code1) == 0)
      break;
    if (code0 & code1)
      return false;

    const unsigned code = code0 != 0 ? code0 : code1;
    double x, y;
    if (code & TOP) {
      x = x0 + (x1 - x0) * (box.y_max - y0) / (y1 - y0);
      y = box.y_max;
    } else if (code & BOTTOM) {
      x = x0 + (x1 - x0) * (box.y_min - y0) / (y1 - y0);
      y = box.y_min;
    } else if (code & RIGHT) {
      y = y0 + (y1 - y0) * (box.x_max - x0) / (x1 - x0);
      x = box.x_max;
    } else {
      y = y0 + (y1 - y0) * (0 - x0) / (x1 - x0);
      x = 0;
    }

    if (code == code0) {
      x0 = x;
      y0 = y;
      code0 = box.Code(x0, y0);
    } else {
      x1 = x;
      y1 = y;
      code1 = box.Code(x1, y1);
    }
  }

  a = GeoPoint(west + Angle::Radians(x0), Angle::Radians(y0));
  b = GeoPoint(west + Angle::Radians(x1), Angle::Radians(y1));
  return true;
}

/**
 * A four-connected walk from one pixel to another: each step moves one
 * pixel along x or along y, |dx| + |dy| steps in all.  Any step's pixel
 * is computed directly, so that sparse sampling costs nothing for the
 * pixels in between.
 */
class PixelWalk {
  RasterLocation origin;
  int sx, sy;
  unsigned adx;
  unsigned length;

public:
  PixelWalk(RasterLocation from, RasterLocation to) noexcept
    :origin(from),
     sx(to.x >= from.x ? 1 : -1), sy(to.y >= from.y ? 1 : -1),
     adx(unsigned(std::llabs(int64_t(to.x) - from.x))),
     length(adx + unsigned(std::llabs(int64_t(to.y) - from.y))) {}

  unsigned GetLength() const noexcept {
    return length;
  }

  RasterLocation At(unsigned step) const noexcept {
    const unsigned nx = unsigned((uint64_t(step) * adx + length / 2) / length);
    const unsigned ny = step - nx;
    return {int(origin.x + int64_t(sx) * nx), int(origin.y + int64_t(sy) * ny)};
  }
};

/**
 * The next sampling step: @p loaded_step pixels on when that pixel's tile
 * is loaded, else @p overview_step; never beyond the end, whose pixel is
 * always sampled.
 *
 * @return false when the end was sampled already
 */
bool
NextSample(const RasterHeightMap &map, const PixelWalk &walk,
           unsigned &step, unsigned loaded_step, unsigned overview_step,
           RasterLocation &pixel, int &height, bool &inside) noexcept
{
  const unsigned length = walk.GetLength();
  if (step >= length)
    return false;

  const auto &cache = map.GetTileCache();
  const auto sample = [&](unsigned s) {
    step = s;
    pixel = walk.At(s);
    inside = unsigned(pixel.x) < cache.GetWidth() &&
      unsigned(pixel.y) < cache.GetHeight();
    bool loaded = false;
    if (inside)
      height = cache.GetNearestSample(pixel.x, pixel.y, loaded);
    return loaded;
  };

  const unsigned first = std::min(step + loaded_step, length);
  const bool loaded = sample(first);
  if (inside && !loaded && overview_step > loaded_step && first < length)
    sample(std::min(first - loaded_step + overview_step, length));

  return true;
}

} // namespace

void
RasterHeightMap::ScanLine(const GeoPoint &start, const GeoPoint &end,
                          TerrainHeight *buffer, unsigned n,
                          bool interpolate) const noexcept
{
  if (n == 0)
    return;

  const double distance = start.Distance(end);
  GeoPoint clipped_start = start, clipped_end = end;
  if (!(distance > 0) || !IsDefined() ||
      !ClipSegment(GetBounds(), clipped_start, clipped_end)) {
    std::fill_n(buffer, n, TerrainHeight::Invalid());
    return;
  }

  const unsigned i0 = unsigned(n * std::max(0., start.Distance(clipped_start))
                               / distance);
  const unsigned i1 =
    std::min(n, unsigned(n * std::max(0., start.Distance(clipped_end))
                         / distance + 0.5));
  if (i1 < i0 + 2 || i0 >= n) {
    std::fill_n(buffer, n, TerrainHeight::Invalid());
    return;
  }

  std::fill(buffer, buffer + i0, TerrainHeight::Invalid());
  std::fill(buffer + i1, buffer + n, TerrainHeight::Invalid());

  const int max_x = int(tile_cache.GetFineWidth() - 1);
  const int max_y = int(tile_cache.GetFineHeight() - 1);
  const auto clamp = [max_x, max_y](RasterLocation p) {
    return RasterLocation{std::clamp(p.x, 0, max_x), std::clamp(p.y, 0, max_y)};
  };

  const RasterLocation a = clamp(projection.ProjectFine(clipped_start));
  const RasterLocation b = clamp(projection.ProjectFine(clipped_end));
  tile_cache.ScanLine(a.x, a.y, b.x, b.y, buffer + i0, i1 - i0, interpolate);
}

GeoPoint
RasterHeightMap::Intersection(const GeoPoint &origin, int origin_height,
                              int height_drop, const GeoPoint &destination,
                              int min_height) const noexcept
{
  RasterLocation start = projection.ProjectCoarseRound(origin);
  RasterLocation end = projection.ProjectCoarseRound(destination);

  const unsigned total_length = PixelWalk(start, end).GetLength();
  if (total_length == 0 || !IsDefined())
    return GeoPoint::Invalid();

  /* glide height lost per pixel step, in 1/4096 m */
  const int64_t slope = int64_t(height_drop) * 4096 / total_length;

  int64_t start_height = origin_height;
  bool refining = false;

  while (true) {
    const PixelWalk walk(start, end);
    const unsigned length = walk.GetLength();
    if (length == 0)
      return projection.UnprojectCoarse(start);

    const unsigned loaded_step = length < 64 ? 1 : length / 32;
    const unsigned overview_step = length < 512 ? 16 : length / 32;

    RasterLocation clear = start;
    int64_t clear_height = start_height;
    RasterLocation pixel;
    int height;
    bool inside;
    bool obstacle = false;

    unsigned step = 0;
    while (NextSample(*this, walk, step, loaded_step, overview_step,
                      pixel, height, inside)) {
      if (!inside || height == TerrainHeight::INVALID)
        return GeoPoint::Invalid();

      const int terrain = height <= TerrainHeight::SPECIAL ? 0 : height;
      const int64_t glide_height = start_height - slope * step / 4096;
      if (glide_height < std::max(min_height, terrain)) {
        obstacle = true;
        break;
      }

      if (glide_height <= 0)
        return GeoPoint::Invalid();

      clear = pixel;
      clear_height = glide_height;
    }

    if (!obstacle)
      /* a refinement that does not meet the obstacle again (rounding of
         the glide height) keeps its last clear sample */
      return refining ? projection.UnprojectCoarse(clear) : GeoPoint::Invalid();

    if (length < 96)
      return projection.UnprojectCoarse(clear);

    /* refine between the last clear sample and the obstacle */
    start = clear;
    start_height = clear_height;
    end = pixel;
    refining = true;
  }
}

RasterHeightMap::FirstIntersectionResult
RasterHeightMap::FirstIntersection(RasterLocation start, RasterLocation end,
                                   int start_height, int end_height,
                                   int slope, int ceiling, int safety_height,
                                   bool limit_line) const noexcept
{
  const TerrainHeight start_terrain = IsInside(start)
    ? tile_cache.GetHeight(start.x, start.y)
    : TerrainHeight::Invalid();

  int64_t origin_height = start_height;
  if (!start_terrain.IsInvalid() && start_terrain.GetValue() > origin_height)
    origin_height = start_terrain.GetValue();

  if (start_terrain.IsInvalid() || origin_height > ceiling)
    return {start, int(origin_height), true};

  const PixelWalk walk(start, end);
  const unsigned length = walk.GetLength();
  if (length == 0)
    return {start, int(origin_height), false};

  const unsigned loaded_step = length <= 255 ? 1 : length / 128;
  const unsigned overview_step = length <= 2047 ? 16 : length / 128;

  int64_t line_limit = std::max<int64_t>(origin_height, end_height);

  RasterLocation clear = start;
  int64_t clear_height = origin_height;
  bool climbing = false;
  unsigned climb_distance = 0;
  int64_t line_height = origin_height;

  RasterLocation pixel;
  int height;
  bool inside;
  unsigned step = 0, previous_step = 0;
  while (NextSample(*this, walk, step, loaded_step, overview_step,
                    pixel, height, inside)) {
    if (!inside || height == TerrainHeight::INVALID) {
      if (climbing)
        return {clear, int(clear_height), true};
      return {pixel, int(line_height), false};
    }

    const int obstacle = (height <= TerrainHeight::SPECIAL ? 0 : height)
      + safety_height;

    line_height = origin_height + int64_t(slope) * step / 4096;
    if (limit_line)
      line_height = std::min(line_height, line_limit);

    if (line_height > ceiling)
      return {clear, int(clear_height), true};

    if (obstacle > line_height) {
      if (obstacle > ceiling)
        return {clear, int(clear_height), true};

      if (limit_line && obstacle > line_limit)
        line_limit = obstacle;

      origin_height += obstacle - line_height;
      line_height = obstacle;
      climbing = true;
    } else if (climbing) {
      climb_distance += step - previous_step;
      if (climb_distance > 31)
        return {pixel, int(line_height), true};
    } else {
      clear = pixel;
      clear_height = line_height;
    }

    previous_step = step;
  }

  if (climbing)
    return {clear, int(clear_height), true};

  return {end, int(line_height), false};
}
