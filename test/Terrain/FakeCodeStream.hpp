#pragma once

/*
 * A stand-in for the JPEG 2000 decoder: it walks an imaginary code stream
 * (main header, one tile-part per tile, EOC) exactly as the decode driver
 * does, calling the tile callbacks, honouring SkipTiles() jumps (a jump
 * that does not land on a marker segment is a failure) and delivering
 * tiles whose samples come from a height function.
 */

#include "Terrain/JPEG2000/MarkerSegment.hpp"
#include "Terrain/JPEG2000/SampleMatrix.hpp"
#include "Terrain/JPEG2000/TileCallback.hpp"

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

struct FakeCodeStream {
  unsigned width, height, tile_width, tile_height;
  unsigned columns, rows;

  std::function<int(unsigned x, unsigned y)> height_at;

  std::string comment;

  struct Marker {
    long position;
    unsigned id;
    unsigned tile;
  };

  std::vector<Marker> markers;

  /* what the last Decode() did */
  std::vector<unsigned> delivered;
  unsigned n_markers_read = 0;

  /* tiles whose tile-part is there but which are never delivered */
  std::set<unsigned> withheld;

  /* decoding fails at the SOD of this tile */
  unsigned fail_at = ~0u;

  static constexpr long TILE_PART_SIZE = 1000;

  FakeCodeStream(unsigned _width, unsigned _height,
                 unsigned _tile_width, unsigned _tile_height,
                 std::function<int(unsigned, unsigned)> _height_at,
                 std::string _comment = "Zeplor 5 10 45 47")
    :width(_width), height(_height),
     tile_width(_tile_width), tile_height(_tile_height),
     columns((_width + _tile_width - 1) / _tile_width),
     rows((_height + _tile_height - 1) / _tile_height),
     height_at(std::move(_height_at)), comment(std::move(_comment)) {
    using namespace J2kMarker;
    markers = {{0, SOC, 0}, {2, SIZ, 0}, {47, COD, 0}, {61, QCD, 0}, {80, COM, 0}};
    long p = 200;
    for (unsigned t = 0; t < columns * rows; ++t, p += TILE_PART_SIZE) {
      markers.push_back({p, SOT, t});
      markers.push_back({p + 12, SOD, t});
    }
    markers.push_back({p, EOC, 0});
  }

  unsigned TileCount() const {
    return columns * rows;
  }

  /** the rectangle of a tile: x0, y0, x1, y1 */
  std::array<unsigned, 4> TileRect(unsigned t) const {
    const unsigned x0 = (t % columns) * tile_width, y0 = (t / columns) * tile_height;
    return {x0, y0, std::min(x0 + tile_width, width), std::min(y0 + tile_height, height)};
  }

  bool Decode(J2kTileCallback &cb) {
    using namespace J2kMarker;
    delivered.clear();
    n_markers_read = 0;

    long position = 0;
    while (true) {
      const long skip = cb.SkipTiles(position);
      if (skip < 0)
        return false;
      position += skip;

      const auto i = std::find_if(markers.begin(), markers.end(),
                                  [position](const Marker &m) {
                                    return m.position == position;
                                  });
      if (i == markers.end())
        return false;

      ++n_markers_read;
      cb.StartTile(position, i->id);
      switch (i->id) {
      case SIZ:
        cb.SetSize(width, height, tile_width, tile_height, columns, rows);
        break;

      case COM:
        cb.ProcessComment(comment.data(), comment.size());
        break;

      case SOT:
        cb.SetTilePart(i->tile);
        break;

      case SOD:
        if (i->tile == fail_at)
          return false;
        if (!withheld.contains(i->tile))
          Deliver(cb, i->tile);
        break;

      case EOC:
        return true;
      }

      position = std::next(i)->position;
    }
  }

  void Deliver(J2kTileCallback &cb, unsigned t) {
    const auto [x0, y0, x1, y1] = TileRect(t);
    SampleMatrix m;
    if (!m.Create(y1 - y0, x1 - x0))
      throw std::bad_alloc();
    for (unsigned y = y0; y < y1; ++y)
      for (unsigned x = x0; x < x1; ++x)
        m.Set(y - y0, x - x0, height_at(x, y));
    cb.PutTileData(t, x0, y0, x1, y1, m);
    delivered.push_back(t);
  }
};
