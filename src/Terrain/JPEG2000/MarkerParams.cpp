#include "MarkerParams.hpp"
#include "MarkerSegment.hpp"

#include <new>

namespace {

/** Big-endian reads that fail instead of passing the end. */
class ParamReader {
  std::span<const uint8_t> p;
  std::size_t i = 0;

public:
  explicit ParamReader(std::span<const uint8_t> _p) noexcept :p(_p) {}

  std::size_t Remaining() const noexcept {
    return p.size() - i;
  }

  bool U8(unsigned &v) noexcept {
    if (Remaining() < 1)
      return false;
    v = p[i++];
    return true;
  }

  bool U16(unsigned &v) noexcept {
    if (Remaining() < 2)
      return false;
    v = unsigned(p[i]) << 8 | p[i + 1];
    i += 2;
    return true;
  }

  bool U32(uint32_t &v) noexcept {
    if (Remaining() < 4)
      return false;
    v = uint32_t(p[i]) << 24 | uint32_t(p[i + 1]) << 16 |
      uint32_t(p[i + 2]) << 8 | p[i + 3];
    i += 4;
    return true;
  }

  bool ComponentIndex(unsigned num_components, unsigned &v) noexcept {
    return J2kWideComponentIndex(num_components) ? U16(v) : U8(v);
  }
};

bool
ParseCodingStyle(ParamReader &r, bool with_precincts,
                 J2kCodingStyle &cs) noexcept
{
  unsigned width, height;
  if (!r.U8(cs.decomposition_levels) || !r.U8(width) || !r.U8(height) ||
      !r.U8(cs.cblk_style) || !r.U8(cs.transformation))
    return false;

  if (cs.decomposition_levels > J2K_MAX_DECOMPOSITION_LEVELS ||
      cs.transformation > J2kTransformation::REVERSIBLE_5_3)
    return false;

  /* code blocks are at most 2^10 wide or high and 2^12 samples big;
     larger values would make tier-1 work on huge blocks */
  if (width > 8 || height > 8 || width + height > 8)
    return false;

  cs.cblk_width_exponent = width + 2;
  cs.cblk_height_exponent = height + 2;

  cs.precincts_defined = with_precincts;
  if (with_precincts) {
    for (unsigned i = 0; i <= cs.decomposition_levels; ++i) {
      unsigned v = 0;
      if (!r.U8(v))
        return false;
      cs.precinct_sizes[i] = uint8_t(v);
    }
  }

  return true;
}

bool
ParseQuantisation(ParamReader &r, J2kQuantisationParams &q) noexcept
{
  unsigned sqcx;
  if (!r.U8(sqcx))
    return false;

  q.guard_bits = sqcx >> 5;
  q.style = sqcx & 0x1f;
  q.num_step_sizes = 0;

  switch (q.style) {
  case J2kQuantisation::NONE:
    if (r.Remaining() > J2K_MAX_STEP_SIZES)
      return false;
    while (r.Remaining() > 0) {
      unsigned v = 0;
      r.U8(v);
      q.step_sizes[q.num_step_sizes++] = J2kMakeStepSize(v >> 3, 0);
    }
    break;

  case J2kQuantisation::SCALAR_DERIVED:
    {
      unsigned v = 0;
      if (!r.U16(v))
        return false;
      q.step_sizes[q.num_step_sizes++] = uint16_t(v);
    }
    break;

  case J2kQuantisation::SCALAR_EXPOUNDED:
    if (r.Remaining() / 2 > J2K_MAX_STEP_SIZES)
      return false;
    while (r.Remaining() >= 2) {
      unsigned v = 0;
      r.U16(v);
      q.step_sizes[q.num_step_sizes++] = uint16_t(v);
    }
    break;

  default:
    /* no step sizes: such a tile fails when it starts */
    break;
  }

  return true;
}

std::span<const uint8_t>
Params(const J2kMarkerSegment &ms) noexcept
{
  return {ms.raw.data(), ms.raw.size()};
}

} // namespace

bool
J2kParseSiz(std::span<const uint8_t> p, J2kSizParams &siz)
{
  ParamReader r{p};
  unsigned num_components;
  if (!r.U16(siz.caps) ||
      !r.U32(siz.width) || !r.U32(siz.height) ||
      !r.U32(siz.xoff) || !r.U32(siz.yoff) ||
      !r.U32(siz.tile_width) || !r.U32(siz.tile_height) ||
      !r.U32(siz.tile_xoff) || !r.U32(siz.tile_yoff) ||
      !r.U16(num_components))
    return false;

  if (siz.width == 0 || siz.height == 0 ||
      siz.tile_width == 0 || siz.tile_width > J2K_MAX_TILE_SIZE ||
      siz.tile_height == 0 || siz.tile_height > J2K_MAX_TILE_SIZE ||
      num_components == 0 || num_components > J2K_MAX_COMPONENTS)
    return false;

  if (siz.xoff >= siz.width || siz.yoff >= siz.height)
    return false;

  /* the first tile must cover the image origin; the sums are taken in
     64 bits */
  if (siz.tile_xoff > siz.xoff ||
      uint64_t(siz.tile_xoff) + siz.tile_width <= siz.xoff ||
      siz.tile_yoff > siz.yoff ||
      uint64_t(siz.tile_yoff) + siz.tile_height <= siz.yoff)
    return false;

  if (r.Remaining() < std::size_t(num_components) * 3)
    return false;

  siz.components.resize(num_components);
  for (auto &c : siz.components) {
    unsigned ssiz = 0;
    r.U8(ssiz);
    r.U8(c.hstep);
    r.U8(c.vstep);
    c.precision = (ssiz & 0x7f) + 1;
    c.is_signed = ssiz & 0x80;
    if (c.hstep == 0 || c.vstep == 0 || c.precision > J2K_MAX_PRECISION ||
        (c.is_signed && c.precision < 2))
      return false;
  }

  return true;
}

bool
J2kParseCod(std::span<const uint8_t> p, J2kCodParams &cod) noexcept
{
  ParamReader r{p};
  if (!r.U8(cod.coding_style) || !r.U8(cod.progression_order) ||
      !r.U16(cod.num_layers) || !r.U8(cod.component_transform))
    return false;

  if (cod.num_layers == 0 || cod.progression_order >= J2kProgression::COUNT)
    return false;

  return ParseCodingStyle(r, cod.coding_style & J2kCodingParams::USE_PRECINCTS,
                          cod.style);
}

bool
J2kParseCoc(std::span<const uint8_t> p, unsigned num_components,
            J2kCocParams &coc) noexcept
{
  ParamReader r{p};
  return r.ComponentIndex(num_components, coc.component) &&
    r.U8(coc.coding_style) &&
    ParseCodingStyle(r, coc.coding_style & J2kCodingParams::USE_PRECINCTS,
                     coc.style);
}

bool
J2kParseRgn(std::span<const uint8_t> p, unsigned num_components,
            J2kRgnParams &rgn) noexcept
{
  ParamReader r{p};
  return r.ComponentIndex(num_components, rgn.component) &&
    r.U8(rgn.style) && r.U8(rgn.shift);
}

bool
J2kParseQcd(std::span<const uint8_t> p, J2kQcxParams &qcd) noexcept
{
  ParamReader r{p};
  qcd.component = 0;
  return ParseQuantisation(r, qcd.quantisation);
}

bool
J2kParseQcc(std::span<const uint8_t> p, unsigned num_components,
            J2kQcxParams &qcc) noexcept
{
  ParamReader r{p};
  return r.ComponentIndex(num_components, qcc.component) &&
    ParseQuantisation(r, qcc.quantisation);
}

bool
J2kParsePoc(std::span<const uint8_t> p, unsigned num_components,
            std::vector<J2kProgressionChange> &changes)
{
  ParamReader r{p};
  const std::size_t entry_size =
    J2kWideComponentIndex(num_components) ? 9 : 7;

  while (r.Remaining() >= entry_size) {
    J2kProgressionChange c;
    r.U8(c.first_resolution);
    r.ComponentIndex(num_components, c.first_component);
    r.U16(c.last_layer);
    r.U8(c.last_resolution);
    r.ComponentIndex(num_components, c.last_component);
    r.U8(c.order);

    /* a one-byte end of 0 stands for 256 */
    if (!J2kWideComponentIndex(num_components) && c.last_component == 0)
      c.last_component = 256;

    if (c.last_resolution < c.first_resolution ||
        c.last_component < c.first_component ||
        c.order >= J2kProgression::COUNT)
      return false;

    changes.push_back(c);
  }

  /* bytes left over are ignored */
  return true;
}

bool
J2kParseSot(std::span<const uint8_t> p, J2kSotParams &sot) noexcept
{
  ParamReader r{p};
  return r.U16(sot.tile) && r.U32(sot.length) && r.U8(sot.part) &&
    r.U8(sot.num_parts) &&
    /* a length of 0 (up to the end of the code stream) is not read */
    sot.tile != 65535 && sot.length >= 12 && sot.part != 255;
}

bool
J2kParseSop(std::span<const uint8_t> p, unsigned &nsop) noexcept
{
  ParamReader r{p};
  return r.U16(nsop);
}

bool
J2kParseCrg(std::span<const uint8_t> p, unsigned num_components) noexcept
{
  return p.size() >= std::size_t(num_components) * 4;
}

/* the readers of the marker-segment table */

int
J2kGetSizParams(J2kMarkerSegment &ms, J2kMarkerReadState &state,
                J2kStream &) noexcept
try {
  J2kSizParams siz;
  if (!J2kParseSiz(Params(ms), siz))
    return -1;
  state.num_components = siz.components.size();
  return 0;
} catch (const std::bad_alloc &) {
  return -1;
}

int
J2kGetCodParams(J2kMarkerSegment &ms, J2kMarkerReadState &,
                J2kStream &) noexcept
{
  J2kCodParams cod;
  return J2kParseCod(Params(ms), cod) ? 0 : -1;
}

int
J2kGetCocParams(J2kMarkerSegment &ms, J2kMarkerReadState &state,
                J2kStream &) noexcept
{
  J2kCocParams coc;
  return J2kParseCoc(Params(ms), state.num_components, coc) ? 0 : -1;
}

int
J2kGetRgnParams(J2kMarkerSegment &ms, J2kMarkerReadState &state,
                J2kStream &) noexcept
{
  J2kRgnParams rgn;
  return J2kParseRgn(Params(ms), state.num_components, rgn) ? 0 : -1;
}

int
J2kGetQcdParams(J2kMarkerSegment &ms, J2kMarkerReadState &,
                J2kStream &) noexcept
{
  J2kQcxParams qcd;
  return J2kParseQcd(Params(ms), qcd) ? 0 : -1;
}

int
J2kGetQccParams(J2kMarkerSegment &ms, J2kMarkerReadState &state,
                J2kStream &) noexcept
{
  J2kQcxParams qcc;
  return J2kParseQcc(Params(ms), state.num_components, qcc) ? 0 : -1;
}

int
J2kGetPocParams(J2kMarkerSegment &ms, J2kMarkerReadState &state,
                J2kStream &) noexcept
try {
  std::vector<J2kProgressionChange> changes;
  return J2kParsePoc(Params(ms), state.num_components, changes) ? 0 : -1;
} catch (const std::bad_alloc &) {
  return -1;
}

int
J2kGetSotParams(J2kMarkerSegment &ms, J2kMarkerReadState &,
                J2kStream &) noexcept
{
  J2kSotParams sot;
  return J2kParseSot(Params(ms), sot) ? 0 : -1;
}

int
J2kGetSopParams(J2kMarkerSegment &ms, J2kMarkerReadState &,
                J2kStream &) noexcept
{
  unsigned nsop;
  return J2kParseSop(Params(ms), nsop) ? 0 : -1;
}

int
J2kGetCrgParams(J2kMarkerSegment &ms, J2kMarkerReadState &state,
                J2kStream &) noexcept
{
  return J2kParseCrg(Params(ms), state.num_components) ? 0 : -1;
}
