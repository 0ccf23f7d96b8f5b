#pragma once

/*
 * Writes small code streams for the tests: marker segments, and packet
 * headers through a bit writer with bit stuffing and a tag-tree encoder,
 * as an encoder would (ISO/IEC 15444-1 Annex B).
 */

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace j2k_test {

using Bytes = std::vector<uint8_t>;

struct BuilderComponent {
  unsigned precision = 8;
  bool is_signed = false;
  unsigned dx = 1, dy = 1;
};

struct CodParams {
  unsigned scod = 0;
  unsigned order = 0;
  unsigned layers = 1;
  unsigned mct = 0;
  unsigned levels = 0;

  /** coded values (exponent - 2) */
  unsigned cbw = 4, cbh = 4;

  unsigned style = 0;
  unsigned transform = 1;

  /** one byte per resolution level when scod bit 0 is set */
  Bytes precincts;
};

class CodeStreamBuilder {
public:
  Bytes out;

  unsigned num_components = 1;

  void U8(unsigned v) {
    out.push_back(uint8_t(v));
  }

  void U16(unsigned v) {
    U8(v >> 8);
    U8(v);
  }

  void U32(uint32_t v) {
    U16(v >> 16);
    U16(v & 0xffff);
  }

  void Append(const Bytes &b) {
    out.insert(out.end(), b.begin(), b.end());
  }

  /** a marker segment with its length field */
  void Segment(unsigned marker, const Bytes &params) {
    U16(marker);
    U16(params.size() + 2);
    Append(params);
  }

  void SOC() { U16(0xff4f); }
  void SOD() { U16(0xff93); }
  void EOC() { U16(0xffd9); }
  void EPH() { U16(0xff92); }

  void SIZ(uint32_t width, uint32_t height, uint32_t tile_width,
           uint32_t tile_height,
           const std::vector<BuilderComponent> &components = {{}},
           uint32_t xoff = 0, uint32_t yoff = 0,
           uint32_t tile_xoff = 0, uint32_t tile_yoff = 0) {
    num_components = components.size();
    Bytes p;
    auto u16 = [&](unsigned v) { p.push_back(v >> 8); p.push_back(v); };
    auto u32 = [&](uint32_t v) { u16(v >> 16); u16(v & 0xffff); };
    u16(0);
    u32(width);
    u32(height);
    u32(xoff);
    u32(yoff);
    u32(tile_width);
    u32(tile_height);
    u32(tile_xoff);
    u32(tile_yoff);
    u16(components.size());
    for (const auto &c : components) {
      p.push_back(uint8_t((c.precision - 1) | (c.is_signed ? 0x80 : 0)));
      p.push_back(uint8_t(c.dx));
      p.push_back(uint8_t(c.dy));
    }
    Segment(0xff51, p);
  }

  static Bytes CodingStyle(const CodParams &c) {
    Bytes p{uint8_t(c.levels), uint8_t(c.cbw), uint8_t(c.cbh),
            uint8_t(c.style), uint8_t(c.transform)};
    p.insert(p.end(), c.precincts.begin(), c.precincts.end());
    return p;
  }

  void COD(const CodParams &c) {
    Bytes p{uint8_t(c.scod), uint8_t(c.order), uint8_t(c.layers >> 8),
            uint8_t(c.layers), uint8_t(c.mct)};
    const Bytes s = CodingStyle(c);
    p.insert(p.end(), s.begin(), s.end());
    Segment(0xff52, p);
  }

  Bytes ComponentIndex(unsigned c) const {
    if (num_components > 256)
      return {uint8_t(c >> 8), uint8_t(c)};
    return {uint8_t(c)};
  }

  void COC(unsigned component, const CodParams &c) {
    Bytes p = ComponentIndex(component);
    p.push_back(uint8_t(c.scod));
    const Bytes s = CodingStyle(c);
    p.insert(p.end(), s.begin(), s.end());
    Segment(0xff53, p);
  }

  /** no quantisation: one exponent byte per band */
  static Bytes Reversible(unsigned guard_bits, unsigned num_bands,
                          unsigned exponent = 9) {
    Bytes p{uint8_t(guard_bits << 5)};
    for (unsigned i = 0; i < num_bands; ++i)
      p.push_back(uint8_t(exponent << 3));
    return p;
  }

  void QCD(const Bytes &params) {
    Segment(0xff5c, params);
  }

  void QCC(unsigned component, const Bytes &params) {
    Bytes p = ComponentIndex(component);
    p.insert(p.end(), params.begin(), params.end());
    Segment(0xff5d, p);
  }

  void RGN(unsigned component, unsigned shift) {
    Bytes p = ComponentIndex(component);
    p.push_back(0);
    p.push_back(uint8_t(shift));
    Segment(0xff5e, p);
  }

  struct Poc {
    unsigned rs, cs, lye, re, ce, order;
  };

  void POC(const std::vector<Poc> &entries) {
    Bytes p;
    for (const auto &e : entries) {
      p.push_back(uint8_t(e.rs));
      const Bytes cs = ComponentIndex(e.cs);
      p.insert(p.end(), cs.begin(), cs.end());
      p.push_back(uint8_t(e.lye >> 8));
      p.push_back(uint8_t(e.lye));
      p.push_back(uint8_t(e.re));
      const Bytes ce = ComponentIndex(e.ce);
      p.insert(p.end(), ce.begin(), ce.end());
      p.push_back(uint8_t(e.order));
    }
    Segment(0xff5f, p);
  }

  void COM(const std::string &text) {
    Bytes p{0, 1};
    p.insert(p.end(), text.begin(), text.end());
    Segment(0xff64, p);
  }

  /** @return the offset of the SOT, for PatchPsot() */
  std::size_t SOT(unsigned tile, unsigned part, unsigned num_parts,
                  uint32_t psot = 0) {
    const std::size_t start = out.size();
    U16(0xff90);
    U16(10);
    U16(tile);
    U32(psot);
    U8(part);
    U8(num_parts);
    return start;
  }

  /** Sets Psot of the SOT at @p start to reach the end of the data. */
  void PatchPsot(std::size_t start) {
    const uint32_t psot = out.size() - start;
    for (unsigned i = 0; i < 4; ++i)
      out[start + 6 + i] = uint8_t(psot >> (24 - 8 * i));
  }

  /** A tile-part: SOT, SOD, the packet data, with its Psot. */
  void TilePart(unsigned tile, unsigned part, unsigned num_parts,
                const Bytes &data) {
    const std::size_t sot = SOT(tile, part, num_parts);
    SOD();
    Append(data);
    PatchPsot(sot);
  }

  void SOP(unsigned nsop) {
    Segment(0xff91, {uint8_t(nsop >> 8), uint8_t(nsop)});
  }
};

/** Writes bits with the stuffing of packet headers. */
class BitWriter {
  Bytes bytes;
  unsigned current = 0, count = 0;
  bool after_ff = false;

public:
  void Bit(unsigned bit) {
    current = current << 1 | (bit & 1);
    ++count;
    if (count == (after_ff ? 7u : 8u))
      Flush();
  }

  void Bits(uint32_t value, unsigned n) {
    for (unsigned i = n; i-- > 0;)
      Bit(value >> i);
  }

  /** Pads the byte with @p fill bits; after 0xFF a 0 byte follows. */
  Bytes Finish(unsigned fill = 0) {
    if (count > 0) {
      const unsigned pad = (after_ff ? 7 : 8) - count;
      for (unsigned i = 0; i < pad; ++i)
        Bit(fill);
    }
    if (after_ff)
      bytes.push_back(0);
    return bytes;
  }

private:
  void Flush() {
    bytes.push_back(uint8_t(current));
    after_ff = current == 0xff;
    current = 0;
    count = 0;
  }
};

/** A tag-tree encoder (ISO/IEC 15444-1 B.10.2). */
class TagTreeEncoder {
  struct Node {
    int parent;
    int value;
    int low;
    bool known;
  };
  std::vector<Node> nodes;

public:
  TagTreeEncoder(unsigned w, unsigned h, const std::vector<int> &values) {
    std::vector<std::pair<unsigned, unsigned>> levels;
    unsigned lw = w, lh = h;
    while (true) {
      levels.emplace_back(lw, lh);
      if (lw == 1 && lh == 1)
        break;
      lw = (lw + 1) / 2;
      lh = (lh + 1) / 2;
    }

    std::size_t start = 0;
    for (std::size_t l = 0; l < levels.size(); ++l) {
      const auto [cw, ch] = levels[l];
      const std::size_t next = start + std::size_t(cw) * ch;
      for (unsigned y = 0; y < ch; ++y)
        for (unsigned x = 0; x < cw; ++x) {
          int parent = -1;
          if (l + 1 < levels.size())
            parent = int(next + (y / 2) * levels[l + 1].first + x / 2);
          nodes.push_back({parent, INT_MAX, 0, false});
        }
      start = next;
    }

    for (std::size_t i = 0; i < values.size(); ++i)
      for (int n = int(i); n >= 0; n = nodes[n].parent)
        nodes[n].value = std::min(nodes[n].value, values[i]);
  }

  void Encode(unsigned leaf, int threshold, BitWriter &w) {
    std::vector<int> path;
    for (int n = int(leaf); n >= 0; n = nodes[n].parent)
      path.push_back(n);

    int low = 0;
    for (auto i = path.rbegin(); i != path.rend(); ++i) {
      Node &node = nodes[*i];
      if (low > node.low)
        node.low = low;
      else
        low = node.low;

      while (low < threshold) {
        if (low >= node.value) {
          if (!node.known) {
            w.Bit(1);
            node.known = true;
          }
          break;
        }
        w.Bit(0);
        ++low;
      }
      node.low = low;
    }
  }
};

/** What one code block brings to one packet. */
struct Contribution {
  bool included = false;

  /** (passes, length) per codeword group, as the segments split them */
  std::vector<std::pair<unsigned, unsigned>> groups;
};

/**
 * Writes the packet headers of one precinct whose code blocks (w × h)
 * are first included in the given layers and have the given IMSBs.
 */
class PacketHeaderWriter {
  unsigned w, h;
  TagTreeEncoder inclusion, imsb;
  std::vector<bool> included_before;
  std::vector<unsigned> lblock;
  std::vector<int> imsb_values;

public:
  PacketHeaderWriter(unsigned _w, unsigned _h,
                     const std::vector<int> &first_layers,
                     const std::vector<int> &imsbs)
    :w(_w), h(_h), inclusion(_w, _h, first_layers), imsb(_w, _h, imsbs),
     included_before(_w * _h, false), lblock(_w * _h, 3),
     imsb_values(imsbs) {}

  static void NumPasses(BitWriter &bw, unsigned n) {
    if (n == 1)
      bw.Bit(0);
    else if (n == 2)
      bw.Bits(2, 2);
    else if (n <= 5)
      bw.Bits(0xc | (n - 3), 4);
    else if (n <= 36)
      bw.Bits((0xf << 5) | (n - 6), 9);
    else
      bw.Bits((0x1ff << 7) | (n - 37), 16);
  }

  /**
   * The header bits of a packet of @p layer (without the final
   * alignment), for a non-empty packet.
   */
  void Write(BitWriter &bw, unsigned layer,
             const std::vector<Contribution> &contributions) {
    bw.Bit(1);
    for (unsigned i = 0; i < w * h; ++i) {
      const Contribution &c = contributions[i];
      if (!included_before[i]) {
        inclusion.Encode(i, int(layer) + 1, bw);
        if (!c.included)
          continue;

        /* IMSB: thresholds 1, 2, … up to the one it is below */
        for (int t = 1; t <= imsb_values[i] + 1; ++t)
          imsb.Encode(i, t, bw);
        included_before[i] = true;
      } else {
        bw.Bit(c.included);
        if (!c.included)
          continue;
      }

      unsigned passes = 0;
      unsigned needed = lblock[i];
      for (const auto &[n, length] : c.groups) {
        passes += n;
        const unsigned bits = unsigned(std::bit_width(length));
        const unsigned extra = unsigned(std::bit_width(n)) - 1;
        if (bits > extra)
          needed = std::max(needed, bits - extra);
      }
      NumPasses(bw, passes);

      for (unsigned k = lblock[i]; k < needed; ++k)
        bw.Bit(1);
      bw.Bit(0);
      lblock[i] = needed;

      for (const auto &[n, length] : c.groups)
        bw.Bits(length, lblock[i] + unsigned(std::bit_width(n)) - 1);
    }
  }

};

} // namespace j2k_test
