#include "TerrainTileLoader.hpp"
#include "RasterTileCache.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "Foundation/Util/Exception.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>

static constexpr std::size_t MAX_COMMENT_LENGTH = 1000000;

/**
 * Reads one number as "%f" would (leading white space, an optional sign),
 * but independent of the locale; NaN and infinity are refused.
 */
static bool
ParseFloat(const char *&p, const char *end, float &value) noexcept
{
  while (p < end && std::isspace(static_cast<unsigned char>(*p)))
    ++p;
  if (p < end && *p == '+')
    ++p;

  const auto [next, ec] = std::from_chars(p, end, value);
  if (ec != std::errc{} || !std::isfinite(value))
    return false;

  p = next;
  return true;
}

long
TerrainTileLoader::SkipTiles(long position) noexcept
{
  if (error || env.IsCancelled())
    return -1;

  if (scan_overview)
    /* the whole file is read */
    return 0;

  if (remaining_segments > 0) {
    --remaining_segments;
    return 0;
  }

  if (position < 0 || position > long(UINT32_MAX))
    return 0;

  const auto segments = cache.GetSegments();
  const MarkerSegmentInfo *s = cache.FindMarkerSegment(uint32_t(position));
  if (s == nullptr)
    return 0;

  /* jump over the tile-parts of tiles that are not wanted */
  const MarkerSegmentInfo *const last = &segments.back();
  while (s->IsTileSegment() && !cache.IsTileRequested(s->tile) &&
         s->tile < cache.GetTileCount()) {
    if (s == last) {
      /* the index ended: read on from there */
      remaining_segments = 0;
      return long(s->file_offset) - position;
    }
    ++s;
  }

  remaining_segments = s->count;
  return long(s->file_offset) - position;
}

void
TerrainTileLoader::StartTile(long position, unsigned marker) noexcept
{
  if (!scan_overview || cache.IsSegmentIndexFull() ||
      position < 0 || position > long(UINT32_MAX))
    return;

  env.SetProgressPosition(unsigned(position / 65536));

  try {
    cache.IndexMarkerSegment(uint32_t(position), marker);
  } catch (...) {
    error = std::current_exception();
  }
}

void
TerrainTileLoader::SetSize(unsigned width, unsigned height,
                           unsigned tile_width, unsigned tile_height,
                           unsigned tiles_across, unsigned tiles_down) noexcept
{
  if (!scan_overview)
    return;

  try {
    if (!cache.SetSize(width, height, tile_width, tile_height,
                       tiles_across, tiles_down)) {
      char msg[160];
      std::snprintf(msg, sizeof(msg),
                    "Unsupported terrain tiling: %u x %u pixels in %u x %u tiles",
                    width, height, tiles_across, tiles_down);
      throw std::runtime_error(msg);
    }
  } catch (...) {
    error = std::current_exception();
  }
}

void
TerrainTileLoader::ProcessComment(const char *data, std::size_t length) noexcept
{
  if (length > MAX_COMMENT_LENGTH) {
    LogFormat("Terrain: skipping comment of unreasonable size {}", length);
    return;
  }

  if (data == nullptr) {
    LogString("Terrain: skipping comment with null data");
    return;
  }

  if (!scan_overview)
    return;

  static constexpr std::string_view marker = "Zeplor";

  try {
    const std::string text(data, length);
    const auto found = text.find(marker);
    if (found == std::string::npos)
      return;

    const char *p = text.data() + found + marker.size();
    const char *const end = text.data() + text.size();
    float v[4];
    for (float &value : v)
      if (!ParseFloat(p, end, value))
        return;

    cache.SetBounds(v[0], v[1], v[2], v[3]);
  } catch (...) {
    error = std::current_exception();
  }
}

void
TerrainTileLoader::SetTilePart(unsigned index) noexcept
{
  if (scan_overview)
    cache.SetTilePart(index);
}

void
TerrainTileLoader::PutTileData(unsigned index, unsigned x0, unsigned y0,
                               unsigned x1, unsigned y1,
                               const SampleMatrix &samples) noexcept
{
  if (scan_overview)
    cache.PutOverviewTile(index, x0, y0, x1, y1, samples);

  if (!scan_tiles)
    return;

  try {
    const std::unique_lock lock{mutex};
    if (scan_overview || cache.IsTileRequested(index))
      cache.PutTileData(index, samples);
  } catch (...) {
    error = std::current_exception();
  }
}
