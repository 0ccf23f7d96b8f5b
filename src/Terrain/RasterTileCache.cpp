#include "RasterTileCache.hpp"
#include "JPEG2000/MarkerSegment.hpp"
#include "JPEG2000/SampleMatrix.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>

const MarkerSegmentInfo *
FindTileAtOrAfter(std::span<const MarkerSegmentInfo> segments,
                  uint32_t position) noexcept
{
  for (const auto &s : segments)
    if (s.file_offset >= position)
      return &s;
  return nullptr;
}

RasterTileCache::RasterTileCache() noexcept = default;
RasterTileCache::~RasterTileCache() noexcept = default;

void
RasterTileCache::Reset() noexcept
{
  width = height = 0;
  tile_columns = tile_rows = 0;
  tile_width = tile_height = 0;
  tile_width_shift = tile_height_shift = 0;
  bounds = GeoBounds::Invalid();
  segments.clear();
  active_tiles.clear();
  overview.Reset();
  dirty = false;

  for (unsigned i = 0; i < tile_capacity; ++i)
    tiles[i].Clear();
  n_tiles = 0;
}

static unsigned
ShiftOf(unsigned size) noexcept
{
  return std::has_single_bit(size) && size > 1 ? std::countr_zero(size) : 0;
}

bool
RasterTileCache::SetSize(unsigned _width, unsigned _height,
                         unsigned _tile_width, unsigned _tile_height,
                         unsigned _tile_columns, unsigned _tile_rows)
{
  if (_width == 0 || _height == 0 ||
      _width > MAX_SIZE || _height > MAX_SIZE ||
      _tile_width == 0 || _tile_height == 0 ||
      _tile_width > 0xffff || _tile_height > 0xffff ||
      _tile_columns == 0 || _tile_rows == 0 ||
      _tile_columns > MAX_TILES || _tile_rows > MAX_TILES ||
      uint64_t(_tile_columns) * _tile_rows > MAX_TILES)
    return false;

  /* every pixel must fall into a tile of the grid */
  if (uint64_t(_tile_columns) * _tile_width < _width ||
      uint64_t(_tile_rows) * _tile_height < _height)
    return false;

  const unsigned count = _tile_columns * _tile_rows;
  for (unsigned i = 0; i < tile_capacity; ++i)
    tiles[i].Clear();
  active_tiles.clear();

  if (count > tile_capacity) {
    tiles.reset();
    tile_capacity = 0;
    tiles = std::make_unique<RasterTile[]>(count);
    tile_capacity = count;
  }

  overview.Resize((_width + OVERVIEW_FACTOR - 1) / OVERVIEW_FACTOR,
                  (_height + OVERVIEW_FACTOR - 1) / OVERVIEW_FACTOR);
  std::fill_n(overview.GetData(),
              std::size_t(overview.GetWidth()) * overview.GetHeight(),
              TerrainHeight::INVALID);

  width = _width;
  height = _height;
  tile_width = _tile_width;
  tile_height = _tile_height;
  tile_width_shift = ShiftOf(tile_width);
  tile_height_shift = ShiftOf(tile_height);
  tile_columns = _tile_columns;
  tile_rows = _tile_rows;
  n_tiles = count;
  segments.reserve(MAX_MARKER_SEGMENTS);
  active_tiles.reserve(MAX_ACTIVE_TILES);
  return true;
}

void
RasterTileCache::SetBounds(double lon1, double lon2,
                           double lat1, double lat2) noexcept
{
  bounds = GeoBounds::FromEdges(Angle::Degrees(std::min(lon1, lon2)),
                                Angle::Degrees(std::max(lon1, lon2)),
                                Angle::Degrees(std::min(lat1, lat2)),
                                Angle::Degrees(std::max(lat1, lat2)));
}

/** markers that belong to a tile-part header */
static constexpr bool
IsTilePartHeaderMarker(unsigned marker) noexcept
{
  using namespace J2kMarker;
  switch (marker) {
  case COD:
  case COC:
  case PLT:
  case QCD:
  case QCC:
  case RGN:
  case POC:
  case PPT:
  case COM:
  case SOD:
    return true;

  default:
    return false;
  }
}

void
RasterTileCache::IndexMarkerSegment(uint32_t position, unsigned marker)
{
  if (IsSegmentIndexFull())
    return;

  if (IsTilePartHeaderMarker(marker) && !segments.empty() &&
      segments.back().IsTileSegment()) {
    ++segments.back().count;
    return;
  }

  const std::size_t n = segments.size();
  if (n >= 2 && !segments[n - 1].IsTileSegment() &&
      !segments[n - 2].IsTileSegment()) {
    ++segments[n - 2].count;
    segments[n - 1].file_offset = position;
    return;
  }

  segments.push_back({position, MarkerSegmentInfo::NO_TILE, 0});
}

void
RasterTileCache::SetTilePart(unsigned tile) noexcept
{
  if (!segments.empty() && !segments.back().IsTileSegment() &&
      tile < MarkerSegmentInfo::NO_TILE)
    segments.back().tile = uint16_t(tile);
}

bool
RasterTileCache::PollTiles(int x, int y, unsigned radius)
{
  active_tiles.clear();

  const unsigned check_radius = radius <= UINT32_MAX - 256
    ? radius + 256 : UINT32_MAX;

  unsigned i = n_tiles;
  while (i > 0) {
    if (active_tiles.size() >= MAX_ACTIVE_TILES)
      break;

    --i;
    if (tiles[i].CheckVisibility(x, y, check_radius))
      active_tiles.push_back(uint16_t(i));
  }

  /* the scan stopped at the list's end: tiles it did not reach are
     neither requested nor kept, or loaded tiles would pile up beyond the
     limit */
  while (i > 0) {
    RasterTile &tile = tiles[--i];
    tile.ClearRequest();
    tile.Unload();
  }

  /* nearest first, so that the tiles around the point load first */
  std::stable_sort(active_tiles.begin(), active_tiles.end(),
                   [this](uint16_t a, uint16_t b) {
                     return tiles[a].GetDistance() < tiles[b].GetDistance();
                   });

  if (active_tiles.size() > MAX_LOADED_TILES) {
    for (std::size_t j = MAX_LOADED_TILES; j < active_tiles.size(); ++j)
      tiles[active_tiles[j]].Unload();
    active_tiles.resize(MAX_LOADED_TILES);
  }

  dirty = false;
  unsigned missing = 0;
  for (const uint16_t index : active_tiles) {
    RasterTile &tile = tiles[index];
    if (tile.IsLoaded())
      continue;

    if (++missing > MAX_REQUESTED_TILES) {
      /* the rest waits for the next pass */
      dirty = true;
      break;
    }

    tile.SetRequest();
  }

  return missing > 0;
}

void
RasterTileCache::FinishTileUpdate() noexcept
{
  for (const uint16_t index : active_tiles) {
    RasterTile &tile = tiles[index];
    if (tile.IsRequested() && !tile.IsLoaded()) {
      tile.ClearRequest();
      tile.MakeEmpty();
      LogFormat("Terrain: tile {} was not delivered; using the overview there",
                index);
    }
  }

  ++serial;
}

void
RasterTileCache::PutOverviewTile(unsigned index, unsigned x0, unsigned y0,
                                 unsigned x1, unsigned y1,
                                 const SampleMatrix &samples) noexcept
{
  if (index >= n_tiles)
    return;

  RasterTile &tile = tiles[index];
  if (x1 < x0 || y1 < y0) {
    tile.Set(x0, y0, x0, y0);
    return;
  }

  tile.Set(x0, y0, x1, y1);

  const unsigned ox = x0 / OVERVIEW_FACTOR, oy = y0 / OVERVIEW_FACTOR;
  if (ox >= overview.GetWidth() || oy >= overview.GetHeight())
    return;

  const unsigned n_rows =
    std::min((samples.GetNumRows() + OVERVIEW_FACTOR - 1) / OVERVIEW_FACTOR,
             overview.GetHeight() - oy);
  const unsigned n_cols =
    std::min((samples.GetNumCols() + OVERVIEW_FACTOR - 1) / OVERVIEW_FACTOR,
             overview.GetWidth() - ox);

  for (unsigned i = 0; i < n_rows; ++i) {
    const int32_t *src = samples.GetRow(i * OVERVIEW_FACTOR);
    int16_t *dest = overview.GetData() +
      std::size_t(oy + i) * overview.GetWidth() + ox;
    for (unsigned j = 0; j < n_cols; ++j)
      dest[j] = int16_t(src[j * OVERVIEW_FACTOR]);
  }
}

void
RasterTileCache::PutTileData(unsigned index, const SampleMatrix &samples)
{
  if (index >= n_tiles)
    return;

  RasterTile &tile = tiles[index];
  if (tile.IsEmpty())
    return;

  const unsigned w = tile.GetWidth(), h = tile.GetHeight();
  RasterBuffer &buffer = tile.GetBuffer();
  buffer.Resize(w, h);

  const unsigned n_rows = std::min(h, samples.GetNumRows());
  const unsigned n_cols = std::min(w, samples.GetNumCols());
  int16_t *dest = buffer.GetData();
  for (unsigned i = 0; i < h; ++i, dest += w) {
    if (i < n_rows) {
      const int32_t *src = samples.GetRow(i);
      for (unsigned j = 0; j < n_cols; ++j)
        dest[j] = int16_t(src[j]);
      std::fill(dest + n_cols, dest + w, TerrainHeight::INVALID);
    } else
      std::fill(dest, dest + w, TerrainHeight::INVALID);
  }
}

TerrainHeight
RasterTileCache::InterpolateAtTileEdge(const RasterTile &tile, unsigned x,
                                       unsigned y, unsigned fx,
                                       unsigned fy) const noexcept
{
  if (!tile.IsInside(x, y))
    return TerrainHeight::Invalid();

  /* a sample of a loaded tile, or nothing (INT_MIN) */
  const auto sample = [this, &tile](unsigned sx, unsigned sy) -> int {
    const RasterTile *t = &tile;
    if (!t->IsInside(sx, sy)) {
      if (sx >= width || sy >= height)
        return INT_MIN;
      t = &GetTileAt(sx, sy);
      if (!t->IsLoaded() || !t->IsInside(sx, sy))
        return INT_MIN;
    }
    return t->GetHeight(sx, sy).GetValue();
  };

  const int h00 = sample(x, y);
  const int right = sample(x + 1, y), below = sample(x, y + 1);
  const unsigned xn = right != INT_MIN ? x + 1 : x;
  const unsigned yn = below != INT_MIN ? y + 1 : y;
  const int h10 = right != INT_MIN ? right : h00;
  const int h01 = below != INT_MIN ? below : h00;
  int h11 = sample(xn, yn);
  if (h11 == INT_MIN) {
    /* both neighbours but not the diagonal tile: the plane through
       the three */
    h11 = h10 <= TerrainHeight::SPECIAL || h01 <= TerrainHeight::SPECIAL
      ? h00
      : std::clamp(h10 + h01 - h00, -29999, 32767);
  }

  return RasterBuffer::Bilinear(h00, h10, h01, h11, fx, fy);
}

void
RasterTileCache::ScanLine(unsigned ax, unsigned ay, unsigned bx, unsigned by,
                          TerrainHeight *buffer, unsigned n,
                          bool interpolate) const noexcept
{
  if (n == 0)
    return;

  if (n == 1) {
    buffer[0] = interpolate
      ? GetInterpolatedHeight(ax, ay)
      : GetHeight(ax >> 8, ay >> 8);
    return;
  }

  const int64_t dx = int64_t(bx) - int64_t(ax);
  const int64_t dy = int64_t(by) - int64_t(ay);

  /* interpolation pays only while samples are less than about three
     pixels apart */
  if (interpolate)
    interpolate = dy == 0
      ? std::llabs(dx) < 768 * int64_t(n)
      : std::llabs(dx) + std::llabs(dy) < 512 * int64_t(n - 1);

  /* 32.32 fixed point; fine positions are below 2^31 */
  const int64_t step_x = dx * (int64_t(1) << 32) / int64_t(n - 1);
  const int64_t step_y = dy * (int64_t(1) << 32) / int64_t(n - 1);
  int64_t acc_x = (int64_t(ax) << 32) + (int64_t(1) << 31);
  int64_t acc_y = (int64_t(ay) << 32) + (int64_t(1) << 31);

  /* the grid cell of the current tile, in pixels */
  unsigned cell_x0 = 0, cell_x1 = 0, cell_y0 = 0, cell_y1 = 0;
  const RasterTile *tile = nullptr;

  for (unsigned i = 0; i < n; ++i, acc_x += step_x, acc_y += step_y) {
    const unsigned x = unsigned(acc_x >> 32), y = unsigned(acc_y >> 32);
    const unsigned px = x >> 8, py = y >> 8;

    if (px - cell_x0 >= cell_x1 - cell_x0 || py - cell_y0 >= cell_y1 - cell_y0) {
      const unsigned index = GetTileIndex(px, py);
      tile = &tiles[index];
      const unsigned column = index % tile_columns, row = index / tile_columns;
      cell_x0 = column * tile_width;
      cell_x1 = cell_x0 + tile_width;
      cell_y0 = row * tile_height;
      cell_y1 = cell_y0 + tile_height;
    }

    if (tile->IsLoaded())
      buffer[i] = interpolate
        ? InterpolateInTile(*tile, px, py, x & 0xff, y & 0xff)
        : tile->GetHeight(px, py);
    else
      buffer[i] = interpolate
        ? overview.GetInterpolated(x / OVERVIEW_FACTOR, y / OVERVIEW_FACTOR)
        : TerrainHeight(overview.GetClamped(px / OVERVIEW_FACTOR,
                                            py / OVERVIEW_FACTOR));
  }
}
