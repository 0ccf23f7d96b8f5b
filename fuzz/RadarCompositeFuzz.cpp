/*
 * The OPERA radar composite (a tiled, deflated TIFF of reflectivities):
 * the header from its first bytes, then the tiles that cover a box over
 * central Europe, fetched from the input as the ranged downloads would,
 * and a small picture of them.
 */

#include "Weather/Radar/Composite.hpp"
#include "Foundation/Geo/GeoBounds.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

using namespace OPERA;

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
  const auto file = std::as_bytes(std::span{data, size});
  RadarComposite composite;
  try {
    auto header = ParseCompositeHeader(file.first(std::min(size, HEADER_SIZE)));
    composite.levels = std::move(header.levels);
    composite.big_endian = header.big_endian;
    composite.url = "fuzz";
  } catch (...) {
    return 0;
  }
  if (!composite.IsValid())
    return 0;

  const GeoBounds bounds{GeoPoint{Angle::Degrees(5), Angle::Degrees(52)},
                         GeoPoint{Angle::Degrees(15), Angle::Degrees(45)}};
  const unsigned level = composite.ChooseLevel(bounds, 64);
  unsigned fetched = 0;
  for (const unsigned tile : composite.CoveringTiles(level, bounds)) {
    if (++fetched > 4)
      break;
    try {
      CheckTileRequest(composite, level, tile);
      const auto &l = composite.levels[level];
      const std::size_t offset = l.tile_offsets[tile], count = l.tile_byte_counts[tile];
      if (count == 0 || offset > size || count > size - offset)
        continue;
      composite.AddTile(level, tile, file.subspan(offset, count));
    } catch (...) {
    }
  }

  bool any_echo = false;
  (void)composite.RenderPixels(level, bounds, 64, 48, any_echo);
  return 0;
}
