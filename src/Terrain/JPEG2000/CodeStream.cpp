#include "CodeStream.hpp"
#include "MarkerParams.hpp"
#include "MarkerSegment.hpp"
#include "PacketDecoder.hpp"
#include "PacketIterator.hpp"
#include "Stream.hpp"
#include "TileCallback.hpp"

#include <algorithm>
#include <climits>
#include <new>

using namespace J2kMarker;
using namespace J2kDecoderState;

namespace {

std::span<const uint8_t>
Params(const J2kMarkerSegment &ms) noexcept
{
  return {ms.raw.data(), ms.raw.size()};
}

/**
 * The parameters that a COD, COC, QCD, QCC or RGN changes: the main ones
 * in the main header, the current tile's in its first tile-part header.
 */
J2kCodingParams *
TargetParams(J2kDecoder &decoder) noexcept
{
  J2kCodeStream &cs = J2kGetCodeStream(decoder);
  if (decoder.state == MAIN_HEADER)
    return cs.main_params.get();

  J2kTile *tile = cs.current_tile;
  if (tile == nullptr || tile->parts_received != 0)
    return nullptr;
  return &tile->params;
}

/**
 * What a main marker (COD, QCD) and a component's own one (COC, QCC) set
 * in the component parameters: the component's own wins, in either order.
 */
template<typename V>
struct ComponentSetting {
  void (J2kComponentParams::*set)(const V &) noexcept;

  /** flags: the value is set; it came from the component's own marker */
  unsigned set_flag, own_flag;

  void SetMain(J2kCodingParams &cp, const V &value) const noexcept
  {
    for (auto &c : cp.components) {
      if (c.flags & own_flag)
        continue;
      (c.*set)(value);
      c.flags |= set_flag;
    }
  }

  void SetOwn(J2kComponentParams &c, const V &value) const noexcept
  {
    (c.*set)(value);
    c.flags |= set_flag | own_flag;
  }
};

constexpr ComponentSetting<J2kCodingStyle> CODING_STYLE{
  &J2kComponentParams::SetCodingStyle,
  J2kComponentParams::CODING_STYLE_SET,
  J2kComponentParams::SET_BY_COC,
};

constexpr ComponentSetting<J2kQuantisationParams> QUANTISATION{
  &J2kComponentParams::SetQuantisation,
  J2kComponentParams::QUANTISATION_SET,
  J2kComponentParams::SET_BY_QCC,
};

int
CodAction(J2kDecoder &decoder, const J2kMarkerSegment &ms) noexcept
{
  J2kCodParams cod;
  J2kCodingParams *cp = TargetParams(decoder);
  if (cp == nullptr || !J2kParseCod(Params(ms), cod))
    return -1;

  cp->flags |= J2kCodingParams::CODING_STYLE_SET;
  cp->progression_order = cod.progression_order;
  cp->num_layers = cod.num_layers;
  cp->component_transform = cod.component_transform;
  cp->coding_style = cod.coding_style;
  CODING_STYLE.SetMain(*cp, cod.style);
  return 0;
}

int
QcdAction(J2kDecoder &decoder, const J2kMarkerSegment &ms) noexcept
{
  J2kQcxParams qcd;
  J2kCodingParams *cp = TargetParams(decoder);
  if (cp == nullptr || !J2kParseQcd(Params(ms), qcd))
    return -1;

  QUANTISATION.SetMain(*cp, qcd.quantisation);
  cp->flags |= J2kCodingParams::QUANTISATION_SET;
  return 0;
}

/**
 * COC, QCC and RGN: @p apply gets the parameters of the component that
 * the marker names.
 */
template<typename P, typename F>
int
ComponentAction(J2kDecoder &decoder, const J2kMarkerSegment &ms,
                bool (*parse)(std::span<const uint8_t>, unsigned, P &) noexcept,
                F &&apply) noexcept
{
  P p;
  J2kCodingParams *cp = TargetParams(decoder);
  if (cp == nullptr || !parse(Params(ms), decoder.num_components, p) ||
      p.component >= cp->components.size())
    return -1;

  apply(cp->components[p.component], p);
  return 0;
}

int
CocAction(J2kDecoder &decoder, const J2kMarkerSegment &ms) noexcept
{
  return ComponentAction(decoder, ms, J2kParseCoc,
                         [](J2kComponentParams &c, const J2kCocParams &coc) {
                           CODING_STYLE.SetOwn(c, coc.style);
                         });
}

int
QccAction(J2kDecoder &decoder, const J2kMarkerSegment &ms) noexcept
{
  return ComponentAction(decoder, ms, J2kParseQcc,
                         [](J2kComponentParams &c, const J2kQcxParams &qcc) {
                           QUANTISATION.SetOwn(c, qcc.quantisation);
                         });
}

int
RgnAction(J2kDecoder &decoder, const J2kMarkerSegment &ms) noexcept
{
  return ComponentAction(decoder, ms, J2kParseRgn,
                         [](J2kComponentParams &c, const J2kRgnParams &rgn) {
                           c.roi_shift = rgn.shift;
                         });
}

int
PocAction(J2kDecoder &decoder, const J2kMarkerSegment &ms)
{
  J2kCodeStream &cs = J2kGetCodeStream(decoder);

  std::vector<J2kProgressionChange> changes;
  if (!J2kParsePoc(Params(ms), decoder.num_components, changes))
    return -1;

  if (decoder.state == MAIN_HEADER) {
    cs.main_params->progression_changes = std::move(changes);
    return 0;
  }

  J2kTile *tile = cs.current_tile;
  if (tile == nullptr)
    return -1;

  if (tile->parts_received == 0) {
    tile->params.progression_changes = std::move(changes);
    return 0;
  }

  /* a later tile-part continues the tile's progression */
  if (tile->iterator != nullptr) {
    try {
      tile->iterator->AddChanges(changes);
    } catch (const std::bad_alloc &) {
      /* the tile goes on with the volumes it has */
    }
  }
  return 0;
}

/** Frees a tile's data and marks it done. */
void
FinishTile(J2kCodeStream &cs, J2kTile &tile) noexcept
{
  const unsigned index = tile.index;
  if (cs.current_tile == &tile)
    cs.current_tile = nullptr;
  cs.tiles[index].reset();
  cs.tile_states[index] = J2kTile::DONE;
}

/**
 * Decodes and delivers a tile whose packets have all arrived, and marks
 * it done: on the worker threads when the options ask for them (the
 * tile then leaves the code-stream state at once), else here.
 */
int
CompleteTile(J2kDecoder &decoder, J2kTile &tile) noexcept
{
  J2kCodeStream &cs = J2kGetCodeStream(decoder);
  if (decoder.options.tile_threads == 0 || cs.decode_tile != J2kDecodeTile) {
    const int result = cs.decode_tile(decoder, tile);
    FinishTile(cs, tile);
    return result;
  }

  if (cs.workers == nullptr) {
    try {
      cs.workers = std::make_unique<J2kTileWorkers>(decoder,
                                                    decoder.options.tile_threads);
    } catch (const std::bad_alloc &) {
      return -1;
    }
  }

  const unsigned index = tile.index;
  if (cs.current_tile == &tile)
    cs.current_tile = nullptr;
  cs.tile_states[index] = J2kTile::DONE;
  return cs.workers->Submit(std::move(cs.tiles[index]));
}

} // namespace

std::unique_ptr<J2kCodeStreamDecoder>
J2kCreateCodeStreamDecoder(const J2kDecoderOptions &options,
                           J2kStream &in) noexcept
{
  return std::unique_ptr<J2kCodeStreamDecoder>{
    jpc_dec_create(options, in)};
}

int
J2kSocAction(J2kDecoder &decoder, J2kMarkerSegment &) noexcept
{
  decoder.state = EXPECT_SIZ;
  return 0;
}

int
J2kSizAction(J2kDecoder &decoder, J2kMarkerSegment &ms) noexcept
try {
  J2kCodeStream &cs = J2kGetCodeStream(decoder);

  J2kSizParams siz;
  if (!J2kParseSiz(Params(ms), siz))
    return -1;

  /* every size is checked before anything depends on it */
  const uint64_t m = decoder.options.max_samples;
  if (m != 0 && (uint64_t(siz.width) * siz.height > m ||
                 uint64_t(siz.tile_width) * siz.tile_height > m))
    return -1;

  const unsigned num_components = siz.components.size();
  std::vector<J2kComponentInfo> components(num_components);
  uint64_t total = 0;
  for (unsigned i = 0; i < num_components; ++i) {
    const J2kSizComponent &c = siz.components[i];
    J2kComponentInfo &info = components[i];
    info.hstep = c.hstep;
    info.vstep = c.vstep;
    info.precision = c.precision;
    info.is_signed = c.is_signed;
    info.width = uint32_t(J2kCeilDiv(siz.width, c.hstep) -
                          J2kCeilDiv(siz.xoff, c.hstep));
    info.height = uint32_t(J2kCeilDiv(siz.height, c.vstep) -
                           J2kCeilDiv(siz.yoff, c.vstep));
    if (info.width == 0 || info.height == 0)
      return -1;

    total += uint64_t(info.width) * info.height;
    if (m != 0 && total > m)
      return -1;
  }

  const uint64_t across =
    J2kCeilDiv(int64_t(siz.width) - siz.tile_xoff, siz.tile_width);
  const uint64_t down =
    J2kCeilDiv(int64_t(siz.height) - siz.tile_yoff, siz.tile_height);
  const uint64_t num_tiles = across * down;
  if (num_tiles > uint64_t(INT32_MAX) ||
      (m != 0 && (num_tiles > m / 256 ||
                  num_tiles > (m / num_components) / 16)))
    return -1;

  decoder.xstart = siz.xoff;
  decoder.ystart = siz.yoff;
  decoder.xend = siz.width;
  decoder.yend = siz.height;
  decoder.tile_width = siz.tile_width;
  decoder.tile_height = siz.tile_height;
  decoder.tile_xoffset = siz.tile_xoff;
  decoder.tile_yoffset = siz.tile_yoff;
  decoder.num_htiles = uint32_t(across);
  decoder.num_vtiles = uint32_t(down);
  decoder.num_tiles = uint32_t(num_tiles);
  decoder.num_components = num_components;
  decoder.marker_state.num_components = num_components;

  cs.components = std::move(components);
  cs.main_params = std::make_unique<J2kCodingParams>(num_components);
  cs.tile_states.assign(num_tiles, J2kTile::NOT_STARTED);
  cs.tiles.clear();
  cs.tiles.resize(num_tiles);
  cs.current_tile = nullptr;

  decoder.state = MAIN_HEADER;
  decoder.callback->SetSize(siz.width, siz.height,
                            siz.tile_width, siz.tile_height,
                            decoder.num_htiles, decoder.num_vtiles);
  return 0;
} catch (const std::bad_alloc &) {
  return -1;
}

int
J2kSotAction(J2kDecoder &decoder, J2kMarkerSegment &ms) noexcept
try {
  J2kCodeStream &cs = J2kGetCodeStream(decoder);

  J2kSotParams sot;
  if (!J2kParseSot(Params(ms), sot))
    return -1;

  /* the tile-part ends Psot bytes after the first byte of this marker */
  const int64_t start = int64_t(decoder.in->GetTransferCount()) -
    (4 + int64_t(ms.length));
  decoder.tile_part_end = int32_t(std::min<int64_t>(start + sot.length,
                                                    INT32_MAX));

  if (sot.tile >= decoder.num_tiles)
    return -1;

  decoder.callback->SetTilePart(sot.tile);

  if (cs.tile_states[sot.tile] == J2kTile::DONE)
    /* all its announced tile-parts came already */
    return -1;

  J2kTile *tile = cs.tiles[sot.tile].get();
  const unsigned received = tile != nullptr ? tile->parts_received : 0;
  if (sot.part != received)
    return -1;

  if (tile != nullptr && tile->parts_announced != 0 &&
      sot.part >= tile->parts_announced)
    return -1;

  if (tile == nullptr) {
    auto &slot = cs.tiles[sot.tile];
    slot = std::make_unique<J2kTile>(sot.tile, *cs.main_params);
    tile = slot.get();
    cs.tile_states[sot.tile] = J2kTile::ACTIVE;

    const unsigned p = sot.tile % decoder.num_htiles;
    const unsigned q = sot.tile / decoder.num_htiles;
    const uint64_t tx0 = uint64_t(decoder.tile_xoffset) +
      uint64_t(p) * decoder.tile_width;
    const uint64_t ty0 = uint64_t(decoder.tile_yoffset) +
      uint64_t(q) * decoder.tile_height;
    tile->x0 = uint32_t(std::max<uint64_t>(tx0, decoder.xstart));
    tile->y0 = uint32_t(std::max<uint64_t>(ty0, decoder.ystart));
    tile->x1 = uint32_t(std::min<uint64_t>(tx0 + decoder.tile_width,
                                           decoder.xend));
    tile->y1 = uint32_t(std::min<uint64_t>(ty0 + decoder.tile_height,
                                           decoder.yend));

    /* a tile-part COD or QCD overrides a main-header COC or QCC, so the
       copy does not carry their marks; the main parameters lose them
       as well */
    for (auto &c : tile->params.components)
      c.flags &= ~(J2kComponentParams::SET_BY_COC |
                   J2kComponentParams::SET_BY_QCC);
    for (auto &c : cs.main_params->components)
      c.flags &= ~(J2kComponentParams::SET_BY_COC |
                   J2kComponentParams::SET_BY_QCC);
  }

  if (tile->parts_announced == 0)
    tile->parts_announced = sot.num_parts;

  cs.current_tile = tile;
  decoder.state = TILE_PART_HEADER;
  return 0;
} catch (const std::bad_alloc &) {
  return -1;
}

int
J2kSodAction(J2kDecoder &decoder, J2kMarkerSegment &) noexcept
{
  J2kCodeStream &cs = J2kGetCodeStream(decoder);
  J2kTile *tile = cs.current_tile;
  if (tile == nullptr)
    return -1;

  if (tile->parts_received == 0) {
    if (!tile->params.Prepare() || J2kInitTile(*tile, cs.components) < 0)
      return -1;
  }

  J2kStream &in = *decoder.in;
  if (J2kDecodePackets(decoder, *tile, in) < 0)
    return -1;

  const int32_t position = in.GetTransferCount();
  if (position < decoder.tile_part_end) {
    const long rest = long(decoder.tile_part_end) - position;
    if (in.Skip(rest) != rest)
      return -1;
  }

  ++tile->parts_received;
  cs.current_tile = nullptr;
  decoder.state = EXPECT_SOT;

  if (tile->parts_announced != 0 &&
      tile->parts_received >= tile->parts_announced) {
    /* its last tile-part: deliver it and free its data now */
    if (CompleteTile(decoder, *tile) < 0)
      return -1;
  }

  return 0;
}

int
J2kEocAction(J2kDecoder &decoder, J2kMarkerSegment &) noexcept
{
  J2kCodeStream &cs = J2kGetCodeStream(decoder);
  cs.current_tile = nullptr;

  /* the tiles completed before come first */
  int result = J2kFlushTiles(decoder) < 0 ? -1 : 1;
  for (std::size_t i = 0; result > 0 && i < cs.tiles.size(); ++i) {
    if (cs.tile_states[i] != J2kTile::ACTIVE)
      continue;

    if (CompleteTile(decoder, *cs.tiles[i]) < 0)
      result = -1;
  }

  if (result > 0 && J2kFlushTiles(decoder) < 0)
    result = -1;

  /* what was not delivered is freed */
  for (auto &tile : cs.tiles)
    tile.reset();

  decoder.state = FINISHED;
  return result;
}

int
J2kFlushTiles(J2kDecoder &decoder) noexcept
{
  J2kCodeStream &cs = J2kGetCodeStream(decoder);
  return cs.workers != nullptr ? cs.workers->Flush() : 0;
}

int
J2kParamAction(J2kDecoder &decoder, J2kMarkerSegment &ms) noexcept
try {
  switch (ms.id) {
  case COD:
    return CodAction(decoder, ms);
  case COC:
    return CocAction(decoder, ms);
  case QCD:
    return QcdAction(decoder, ms);
  case QCC:
    return QccAction(decoder, ms);
  case RGN:
    return RgnAction(decoder, ms);
  case POC:
    return PocAction(decoder, ms);
  default:
    return -1;
  }
} catch (const std::bad_alloc &) {
  return -1;
}

int
J2kComAction(J2kDecoder &decoder, J2kMarkerSegment &ms) noexcept
{
  /* the bytes after the two-byte Rcom field */
  if (ms.raw.size() > 2)
    decoder.callback->ProcessComment(reinterpret_cast<const char *>(ms.raw.data()) + 2,
                                     ms.raw.size() - 2);
  else
    decoder.callback->ProcessComment(nullptr, 0);
  return 0;
}

int
J2kRefuseAction(J2kDecoder &, J2kMarkerSegment &) noexcept
{
  return -1;
}
