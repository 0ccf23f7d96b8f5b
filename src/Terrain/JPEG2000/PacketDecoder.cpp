#include "PacketDecoder.hpp"
#include "BitReader.hpp"
#include "CodeStream.hpp"
#include "J2kDecoder.hpp"
#include "MarkerParams.hpp"
#include "MarkerSegment.hpp"
#include "PacketIterator.hpp"
#include "Stream.hpp"
#include "TileStructure.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>

namespace {

constexpr unsigned MAX_IMSB = (J2K_MAX_PASS_NUMBER - 1) / 3;

/** the most passes a segment starting at pass @p p may hold */
unsigned
SegmentMaxPasses(unsigned p, unsigned first, unsigned style) noexcept
{
  unsigned n;
  if (style & J2kCodeBlockStyle::TERMALL)
    n = 1;
  else if (style & J2kCodeBlockStyle::BYPASS) {
    if (p < first + 10)
      n = 10 - (p - first);
    else
      n = p % 3 == 1 ? 2 : 1;
  } else
    n = 94;

  return std::min(n, J2K_MAX_PASS_NUMBER - p);
}

unsigned
SegmentKind(unsigned p, unsigned first, unsigned style) noexcept
{
  return (style & J2kCodeBlockStyle::BYPASS) && p >= first + 10 && p % 3 != 0
    ? J2kSegment::RAW
    : J2kSegment::MQ;
}

/** Table B.4: @return the number of new passes, 0 on a read error */
unsigned
ReadNumPasses(J2kBitReader &br) noexcept
{
  int bit = br.ReadBit();
  if (bit <= 0)
    return bit == 0 ? 1 : 0;

  bit = br.ReadBit();
  if (bit <= 0)
    return bit == 0 ? 2 : 0;

  int64_t v = br.ReadBits(2);
  if (v < 0)
    return 0;
  if (v < 3)
    return 3 + unsigned(v);

  v = br.ReadBits(5);
  if (v < 0)
    return 0;
  if (v < 31)
    return 6 + unsigned(v);

  v = br.ReadBits(7);
  if (v < 0)
    return 0;
  return 37 + unsigned(v);
}

/** Peeks at the next two bytes. @return their value or -1 */
int
Peek16(J2kStream &in) noexcept
{
  const int hi = in.ReadByte();
  if (hi < 0)
    return -1;
  const int lo = in.ReadByte();
  if (lo < 0 || in.PutBack(lo) < 0 || in.PutBack(hi) < 0)
    return -1;
  return hi << 8 | lo;
}

bool
CopyBytes(J2kStream &in, J2kStream &out, uint32_t n) noexcept
{
  uint8_t buffer[4096];
  while (n > 0) {
    const int chunk = int(std::min<uint32_t>(n, sizeof(buffer)));
    if (in.Read(buffer, chunk) != chunk || out.Write(buffer, chunk) != chunk)
      return false;
    n -= chunk;
  }
  return true;
}

/** the code blocks included in the packet being decoded */
struct Included {
  J2kCodeBlock *cb;
};

/**
 * Reads the header part of one code block (after its inclusion).
 *
 * @return false on failure
 */
bool
ReadCodeBlockHeader(J2kBitReader &br, J2kCodeBlock &cb, J2kPrecinct &prc,
                    unsigned leaf, bool first_inclusion, unsigned layer,
                    bool store, unsigned style, uint64_t &body_total) noexcept
{
  if (first_inclusion) {
    unsigned threshold = 1;
    while (true) {
      const int r = prc.imsb.Decode(leaf, threshold, br);
      if (r < 0)
        return false;
      if (r > 0)
        break;
      if (threshold > MAX_IMSB)
        /* the first pass would be beyond the last pass number */
        return false;
      ++threshold;
    }
    cb.imsb = threshold - 1;
    cb.first_pass = 3 * cb.imsb;
  }

  const unsigned new_passes = ReadNumPasses(br);
  if (new_passes == 0)
    return false;

  if (cb.first_pass > J2K_MAX_PASS_NUMBER)
    return false;

  /* Lblock grows by the count of 1 bits up to the first 0 bit; the
     ones that the reader delivers past the end would never stop */
  while (true) {
    const int bit = br.ReadBit();
    if (bit < 0 || br.IsEOF())
      return false;
    if (bit == 0)
      break;
    if (++cb.lblock > 31)
      return false;
  }

  unsigned p = cb.first_pass + cb.num_passes;
  if (p >= J2K_MAX_PASS_NUMBER)
    return false;

  cb.body_first = cb.segments.size();
  if (store && cb.open && cb.open_passes < cb.open_max_passes &&
      !cb.segments.empty())
    cb.body_first = cb.segments.size() - 1;

  unsigned left = new_passes;
  while (left > 0) {
    if (!cb.open || cb.open_passes >= cb.open_max_passes) {
      cb.open = true;
      cb.open_first_pass = p;
      cb.open_passes = 0;
      cb.open_max_passes = SegmentMaxPasses(p, cb.first_pass, style);
      if (store) {
        J2kSegment &seg = cb.segments.emplace_back();
        seg.first_pass = p;
        seg.max_passes = cb.open_max_passes;
        seg.kind = SegmentKind(p, cb.first_pass, style);
      }
    }

    const unsigned n = std::min(left, cb.open_max_passes - cb.open_passes);
    const unsigned num_bits = cb.lblock + unsigned(std::bit_width(n)) - 1;
    if (num_bits > 31)
      return false;

    const int64_t length = br.ReadBits(num_bits);
    if (length < 0)
      return false;

    cb.open_passes += n;
    if (store) {
      J2kSegment &seg = cb.segments.back();
      const uint64_t announced = uint64_t(seg.announced) + uint64_t(length);
      if (announced > UINT32_MAX)
        return false;
      seg.num_passes += n;
      seg.announced = uint32_t(announced);
      seg.layer = layer;
    }

    body_total += uint64_t(length);
    p += n;
    left -= n;
    if (p >= J2K_MAX_PASS_NUMBER)
      return false;
  }

  cb.num_passes += new_passes;
  return true;
}

bool
CopyBody(J2kStream &in, const std::vector<Included> &included) noexcept
{
  for (const Included &i : included) {
    J2kCodeBlock &cb = *i.cb;
    for (std::size_t s = cb.body_first; s < cb.segments.size(); ++s) {
      J2kSegment &seg = cb.segments[s];
      if (seg.announced == 0)
        continue;

      if (seg.stream == nullptr) {
        seg.stream.reset(J2kMemoryStream::Open());
        if (seg.stream == nullptr)
          return false;
      }

      if (!CopyBytes(in, *seg.stream, seg.announced))
        return false;
      seg.announced = 0;
    }
  }
  return true;
}

/**
 * Decodes one packet whose header starts at the stream's position.
 *
 * @return false on failure
 */
bool
DecodePacket(J2kDecoder &decoder, J2kTile &tile, J2kStream &in,
             const J2kPacketIterator &it, std::vector<Included> &included)
{
  const unsigned layer = it.GetLayer();
  const bool store = layer < decoder.options.max_layers;
  J2kTileComponent &tc = tile.components[it.GetComponent()];
  J2kResolution &res = tc.resolutions[it.GetResolution()];
  const unsigned style =
    tile.params.components[it.GetComponent()].cblk_style;

  included.clear();
  uint64_t body_total = 0;

  J2kBitReader br{in};
  const int first = br.ReadBit();
  if (first < 0)
    return false;

  if (first == 0) {
    /* an empty packet: the rest of the byte is padding of zeros */
    if (br.Align(true, 0x7f, 0) != 0)
      return false;
  } else {
    for (J2kBand &band : res.bands) {
      if (!band.has_matrix)
        continue;

      J2kPrecinct &prc = band.precincts[it.GetPrecinct()];
      for (unsigned leaf = 0; leaf < prc.code_blocks.size(); ++leaf) {
        J2kCodeBlock &cb = prc.code_blocks[leaf];

        const bool first_inclusion = cb.num_passes == 0;
        int in_layer;
        if (first_inclusion)
          in_layer = prc.inclusion.Decode(leaf, int32_t(layer) + 1, br);
        else
          in_layer = br.ReadBit();
        if (in_layer < 0)
          return false;
        if (in_layer == 0)
          continue;

        if (!ReadCodeBlockHeader(br, cb, prc, leaf, first_inclusion, layer,
                                 store, style, body_total))
          return false;

        if (store)
          included.push_back({&cb});
      }
    }

    if (br.Align() < 0)
      return false;
  }

  br.Close();

  if (tile.params.coding_style & J2kCodingParams::USE_EPH) {
    J2kMarkerReadState state{unsigned(tile.components.size())};
    const auto ms = J2kReadMarkerSegment(in, state);
    if (ms == nullptr || ms->id != J2kMarker::EPH)
      return false;
  }

  if (store)
    return CopyBody(in, included);

  /* a layer above the maximum is measured and skipped */
  while (body_total > 0) {
    const long chunk = long(std::min<uint64_t>(body_total, 1 << 20));
    if (in.Skip(chunk) != chunk)
      return false;
    body_total -= chunk;
  }
  return true;
}

} // namespace

int
J2kDecodePackets(J2kDecoder &decoder, J2kTile &tile, J2kStream &in) noexcept
try {
  if (!tile.initialised || tile.iterator == nullptr)
    return -1;

  J2kPacketIterator &it = *tile.iterator;
  std::vector<Included> included;

  while (true) {
    const int next = Peek16(in);
    if (next < 0)
      return -1;

    if (next >= 0xff80) {
      if (next == J2kMarker::SOT || next == J2kMarker::EOC)
        return 0;
      if (next != J2kMarker::SOP && next != J2kMarker::EPH)
        return -1;
    }

    if (decoder.options.max_packets >= 0 &&
        decoder.num_packets >= decoder.options.max_packets)
      return 0;

    if (!it.Next())
      /* more packets than the progression has */
      return -1;

    if ((tile.params.coding_style & J2kCodingParams::USE_SOP) &&
        next == J2kMarker::SOP) {
      J2kMarkerReadState state{unsigned(tile.components.size())};
      const auto ms = J2kReadMarkerSegment(in, state);
      unsigned nsop;
      if (ms == nullptr || ms->id != J2kMarker::SOP ||
          !J2kParseSop({ms->raw.data(), ms->raw.size()}, nsop) ||
          nsop != (unsigned(it.GetPacketIndex()) & 0xffff))
        return -1;
    }

    if (!DecodePacket(decoder, tile, in, it, included))
      return -1;

    ++decoder.num_packets;
  }
} catch (const std::bad_alloc &) {
  return -1;
}
