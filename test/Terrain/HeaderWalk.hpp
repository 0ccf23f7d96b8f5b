#pragma once

/*
 * Marker actions for tests that walk real code streams through the
 * decode driver without decoding any packet: SIZ announces the size,
 * SOT opens a tile-part, SOD skips its data.
 */

#include "Terrain/JPEG2000/J2kDecoder.hpp"
#include "Terrain/JPEG2000/Stream.hpp"
#include "Terrain/JPEG2000/TileCallback.hpp"

#include <vector>

namespace HeaderWalk {

inline uint32_t
Get(const std::vector<uint8_t> &raw, std::size_t offset, unsigned n)
{
  uint32_t v = 0;
  for (unsigned i = 0; i < n; ++i)
    v = v << 8 | (offset + i < raw.size() ? raw[offset + i] : 0);
  return v;
}

inline int
SIZ(J2kDecoder &d, J2kMarkerSegment &ms)
{
  const auto &r = ms.raw;
  d.xend = Get(r, 2, 4);
  d.yend = Get(r, 6, 4);
  d.tile_width = Get(r, 18, 4);
  d.tile_height = Get(r, 22, 4);
  d.tile_xoffset = Get(r, 26, 4);
  d.tile_yoffset = Get(r, 30, 4);
  d.num_htiles = (d.xend - d.tile_xoffset + d.tile_width - 1) / d.tile_width;
  d.num_vtiles = (d.yend - d.tile_yoffset + d.tile_height - 1) / d.tile_height;
  d.state = J2kDecoderState::MAIN_HEADER;
  d.callback->SetSize(d.xend, d.yend, d.tile_width, d.tile_height,
                      d.num_htiles, d.num_vtiles);
  return 0;
}

inline int
SOT(J2kDecoder &d, J2kMarkerSegment &ms)
{
  /* the segment was 12 bytes with its marker */
  d.tile_part_end = d.in->GetTransferCount() - 12 + int32_t(Get(ms.raw, 2, 4));
  d.callback->SetTilePart(Get(ms.raw, 0, 2));
  d.state = J2kDecoderState::TILE_PART_HEADER;
  return 0;
}

inline int
SOD(J2kDecoder &d, J2kMarkerSegment &)
{
  const long n = d.tile_part_end - d.in->GetTransferCount();
  if (n > 0 && d.in->Skip(n) != n)
    return -1;
  d.state = J2kDecoderState::EXPECT_SOT;
  return 0;
}

/** the default table with the three actions above */
inline std::vector<J2kDecoderMarkerInfo>
MakeTable()
{
  const auto defaults = J2kDefaultDecoderMarkers();
  std::vector<J2kDecoderMarkerInfo> table(defaults.begin(), defaults.end());
  for (auto &row : table) {
    if (row.id == J2kMarker::SIZ)
      row.action = SIZ;
    else if (row.id == J2kMarker::SOT)
      row.action = SOT;
    else if (row.id == J2kMarker::SOD)
      row.action = SOD;
  }
  return table;
}

} // namespace HeaderWalk
