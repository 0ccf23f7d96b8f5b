#pragma once

/*
 * An independent walk over a code stream for the tests: the markers with
 * their offsets, following each tile-part's Psot over its data, and the
 * packets that PLT markers announce.
 */

#include <cstdint>
#include <map>
#include <vector>

namespace j2k_test {

struct WalkMarker {
  std::size_t position;
  unsigned code;

  /** the parameter bytes (after the length field) */
  std::size_t params, length;
};

struct Walk {
  bool ok = false;
  std::vector<WalkMarker> markers;

  /* SIZ */
  uint32_t width = 0, height = 0, xoff = 0, yoff = 0;
  uint32_t tile_width = 0, tile_height = 0, tile_xoff = 0, tile_yoff = 0;
  std::vector<std::pair<unsigned, unsigned>> sampling;

  /** per tile: packets (from PLT) and the bytes of their bodies (the part
      after EPH) */
  std::map<unsigned, unsigned> packets;
  std::map<unsigned, uint64_t> body_bytes;
  bool has_plt = false;

  unsigned TilesAcross() const {
    return (width - tile_xoff + tile_width - 1) / tile_width;
  }

  unsigned TilesDown() const {
    return (height - tile_yoff + tile_height - 1) / tile_height;
  }
};

inline unsigned
Get16(const std::vector<uint8_t> &d, std::size_t i)
{
  return unsigned(d[i]) << 8 | d[i + 1];
}

inline uint32_t
Get32(const std::vector<uint8_t> &d, std::size_t i)
{
  return uint32_t(Get16(d, i)) << 16 | Get16(d, i + 2);
}

inline Walk
WalkCodeStream(const std::vector<uint8_t> &d, std::size_t start)
{
  Walk w;
  std::size_t i = start;
  std::size_t tile_part_end = 0;
  unsigned tile = 0;
  std::vector<uint32_t> plt;

  while (i + 2 <= d.size()) {
    const unsigned code = Get16(d, i);
    WalkMarker m{i, code, i + 2, 0};
    const bool no_length = code == 0xff4f || code == 0xff93 || code == 0xffd9;
    if (!no_length) {
      m.length = Get16(d, i + 2) - 2;
      m.params = i + 4;
    }
    w.markers.push_back(m);

    if (code == 0xffd9) {
      w.ok = true;
      break;
    }

    if (code == 0xff51) {
      const std::size_t p = m.params;
      w.width = Get32(d, p + 2);
      w.height = Get32(d, p + 6);
      w.xoff = Get32(d, p + 10);
      w.yoff = Get32(d, p + 14);
      w.tile_width = Get32(d, p + 18);
      w.tile_height = Get32(d, p + 22);
      w.tile_xoff = Get32(d, p + 26);
      w.tile_yoff = Get32(d, p + 30);
      const unsigned n = Get16(d, p + 34);
      for (unsigned c = 0; c < n; ++c)
        w.sampling.emplace_back(d[p + 37 + 3 * c], d[p + 38 + 3 * c]);
    } else if (code == 0xff90) {
      tile = Get16(d, m.params);
      tile_part_end = i + Get32(d, m.params + 2);
      plt.clear();
    } else if (code == 0xff58) {
      /* Zplt, then lengths of 7 bits a byte, high bit: more follows */
      w.has_plt = true;
      uint32_t v = 0;
      for (std::size_t k = m.params + 1; k < m.params + m.length; ++k) {
        v = v << 7 | (d[k] & 0x7f);
        if (!(d[k] & 0x80)) {
          plt.push_back(v);
          v = 0;
        }
      }
    } else if (code == 0xff93) {
      /* the packets: SOP, header up to EPH, body */
      std::size_t p = i + 2;
      for (const uint32_t length : plt) {
        std::size_t k = p;
        while (k + 1 < p + length && !(d[k] == 0xff && d[k + 1] == 0x92))
          ++k;
        const std::size_t body = k + 2;
        w.packets[tile] += 1;
        w.body_bytes[tile] += p + length - body;
        p += length;
      }
      i = tile_part_end;
      continue;
    }

    i += no_length ? 2 : 4 + m.length;
  }

  return w;
}

} // namespace j2k_test
