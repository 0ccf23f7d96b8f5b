#include "RasterTileCache.hpp"
#include "Foundation/IO/BufferedReader.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"

#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

/*
 * The content of the terrain cache file, little-endian: a 64-byte header,
 * the marker segment index, one record per non-empty tile, an end mark
 * and the overview.
 */

static_assert(std::endian::native == std::endian::little,
              "the cache file is written in the machine's byte order");

namespace {

constexpr uint32_t CACHE_VERSION = 11;
constexpr uint32_t END_MARK = 0xffffffff;

/* the limits of what is read back, which the writer checks too: a small
   map (the loader takes any raster from one pixel on) is cached like a
   large one */
constexpr unsigned MIN_SIZE = 1, MAX_SIZE = 1024 * 1024;
constexpr unsigned MIN_TILE_SIZE = 1, MAX_TILE_SIZE = 16 * 1024;
constexpr unsigned MAX_TILE_GRID = 1024;
constexpr unsigned MIN_SEGMENTS = 1;

struct CacheHeader {
  uint32_t version;
  uint32_t width, height;
  uint16_t tile_width, tile_height;
  uint32_t tile_columns, tile_rows;
  uint32_t num_marker_segments;
  uint32_t reserved;
  double west, east, south, north;
};

static_assert(sizeof(CacheHeader) == 64);

struct TileRecord {
  uint32_t xstart, ystart, xend, yend;
};

static_assert(sizeof(TileRecord) == 16);

void
ReadExact(BufferedReader &reader, std::span<std::byte> dest)
{
  while (true) {
    dest = dest.subspan(reader.Read(dest));
    if (dest.empty())
      return;

    if (!reader.Fill())
      throw std::runtime_error("Unexpected end of file");
  }
}

template<typename T>
void
ReadT(BufferedReader &reader, T &value)
{
  ReadExact(reader, std::as_writable_bytes(std::span{&value, 1}));
}

template<typename T>
void
WriteT(BufferedOutputStream &os, const T &value)
{
  os.Write(std::as_bytes(std::span{&value, 1}));
}

[[noreturn]] void
MalformedHeader()
{
  throw std::runtime_error("Malformed terrain cache header");
}

bool
InRange(unsigned value, unsigned min, unsigned max) noexcept
{
  return value >= min && value <= max;
}

/** The header rules after the version. */
bool
IsValidHeader(const CacheHeader &header) noexcept
{
  return InRange(header.width, MIN_SIZE, MAX_SIZE) &&
    InRange(header.height, MIN_SIZE, MAX_SIZE) &&
    InRange(header.tile_width, MIN_TILE_SIZE, MAX_TILE_SIZE) &&
    InRange(header.tile_height, MIN_TILE_SIZE, MAX_TILE_SIZE) &&
    InRange(header.tile_columns, 1, MAX_TILE_GRID) &&
    InRange(header.tile_rows, 1, MAX_TILE_GRID) &&
    InRange(header.num_marker_segments, MIN_SEGMENTS,
            RasterTileCache::MAX_MARKER_SEGMENTS) &&
    header.west != header.east && header.south != header.north;
}

} // namespace

bool
RasterTileCache::LoadCache(BufferedReader &reader)
{
  Reset();

  CacheHeader header;
  ReadT(reader, header);

  /* written by another version of the program: not an error, the full
     pass replaces it */
  if (header.version != CACHE_VERSION)
    return false;

  if (!IsValidHeader(header))
    MalformedHeader();

  /* a tiling with too many tiles or one that leaves pixels uncovered */
  if (!SetSize(header.width, header.height,
               header.tile_width, header.tile_height,
               header.tile_columns, header.tile_rows))
    MalformedHeader();

  if (!(header.north <= Angle::kPi) || !std::isfinite(header.west) ||
      !std::isfinite(header.east) || !std::isfinite(header.south))
    throw std::runtime_error("Malformed terrain cache bounds");

  bounds = GeoBounds::FromEdges(Angle::Radians(header.west),
                                Angle::Radians(header.east),
                                Angle::Radians(header.south),
                                Angle::Radians(header.north));

  segments.resize(header.num_marker_segments);
  ReadExact(reader, std::as_writable_bytes(std::span{segments}));

  for (const auto &s : segments)
    /* SkipTiles() takes the tile field as an index */
    if (s.IsTileSegment() && s.tile >= n_tiles)
      throw std::runtime_error("Bad tile index");

  while (true) {
    uint32_t index;
    ReadT(reader, index);
    if (index == END_MARK)
      break;

    if (index >= n_tiles)
      throw std::runtime_error("Bad tile index");

    TileRecord r;
    ReadT(reader, r);

    /* a damaged rectangle would make a tile of any size, or one that
       reaches outside the raster */
    if (r.xend < r.xstart || r.yend < r.ystart ||
        r.xend > width || r.yend > height ||
        r.xend - r.xstart > tile_width || r.yend - r.ystart > tile_height)
      MalformedHeader();

    tiles[index].Set(r.xstart, r.ystart, r.xend, r.yend);
  }

  ReadExact(reader, std::as_writable_bytes(std::span{
        overview.GetData(),
        std::size_t(overview.GetWidth()) * overview.GetHeight()}));
  return true;
}

void
RasterTileCache::SaveCache(BufferedOutputStream &os) const
{
  if (!bounds.IsValid())
    throw std::runtime_error("Terrain invalid");

  CacheHeader header;
  std::memset(&header, 0, sizeof(header));
  header.version = CACHE_VERSION;
  header.width = width;
  header.height = height;
  header.tile_width = uint16_t(tile_width);
  header.tile_height = uint16_t(tile_height);
  header.tile_columns = tile_columns;
  header.tile_rows = tile_rows;
  header.num_marker_segments = uint32_t(segments.size());
  header.reserved = 0;
  header.west = bounds.GetWest().Radians();
  header.east = bounds.GetEast().Radians();
  header.south = bounds.GetSouth().Radians();
  header.north = bounds.GetNorth().Radians();

  /* a cache that would never be read back is not written */
  if (!IsValidHeader(header))
    throw std::runtime_error("Terrain too large for the cache");

  WriteT(os, header);

  os.Write(std::as_bytes(std::span{segments}));

  for (unsigned i = 0; i < n_tiles; ++i) {
    const RasterTile &tile = tiles[i];
    if (tile.IsEmpty())
      continue;

    const uint32_t index = i;
    const TileRecord r{tile.GetStartX(), tile.GetStartY(),
                       tile.GetEndX(), tile.GetEndY()};
    WriteT(os, index);
    WriteT(os, r);
  }

  WriteT(os, END_MARK);

  os.Write(std::as_bytes(std::span{
        overview.GetData(),
        std::size_t(overview.GetWidth()) * overview.GetHeight()}));
}
