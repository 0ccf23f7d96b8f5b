#include "TileStructure.hpp"
#include "PacketIterator.hpp"

#include <algorithm>
#include <new>

unsigned
J2kCodeBlock::CurrentSegment() const noexcept
{
  unsigned i = 0;
  while (i < segments.size() && segments[i].IsFull())
    ++i;
  return i;
}

J2kTile::J2kTile(unsigned _index, const J2kCodingParams &main_params)
  :index(_index), params(main_params)
{
}

J2kTile::~J2kTile() noexcept = default;

void
J2kTile::FreeStructures() noexcept
{
  iterator.reset();
  components.clear();
  components.shrink_to_fit();
  initialised = false;
}

namespace {

constexpr unsigned MAX_PRECINCTS = 65535;

/** the offset of a band inside the area of its resolution level */
struct BandPlace {
  unsigned orientation;
  unsigned xob, yob;
};

constexpr BandPlace band_places[3] = {
  {J2kOrientation::HL, 1, 0},
  {J2kOrientation::LH, 0, 1},
  {J2kOrientation::HH, 1, 1},
};

/** ceil((a - 2^(n-1) × o) / 2^n): a band bound (ISO/IEC 15444-1 B.5) */
uint32_t
BandBound(uint32_t a, unsigned n, unsigned o) noexcept
{
  if (n == 0)
    return a;
  const int64_t offset = o ? int64_t(1) << (n - 1) : 0;
  return uint32_t(J2kCeilDiv(int64_t(a) - offset, int64_t(1) << n));
}

unsigned
BandGain(unsigned transformation, unsigned orientation) noexcept
{
  if (transformation != J2kTransformation::REVERSIBLE_5_3)
    return 0;
  switch (orientation) {
  case J2kOrientation::LL:
    return 0;
  case J2kOrientation::HH:
    return 2;
  default:
    return 1;
  }
}

bool
InitPrecinct(J2kBand &band, J2kPrecinct &prc, uint64_t gx0, uint64_t gy0,
             unsigned gx, unsigned gy, unsigned xcb, unsigned ycb)
{
  /* the code-block group cell of the precinct, cut to the band */
  const uint64_t x0 = std::max<uint64_t>(gx0, band.x0);
  const uint64_t y0 = std::max<uint64_t>(gy0, band.y0);
  const uint64_t x1 = std::min<uint64_t>(gx0 + (uint64_t(1) << gx), band.x1);
  const uint64_t y1 = std::min<uint64_t>(gy0 + (uint64_t(1) << gy), band.y1);
  if (x0 >= x1 || y0 >= y1)
    return true;

  prc.x0 = uint32_t(x0);
  prc.y0 = uint32_t(y0);
  prc.x1 = uint32_t(x1);
  prc.y1 = uint32_t(y1);

  const uint64_t cbx0 = x0 >> xcb, cbx1 = J2kCeilDivPow2(x1, xcb);
  const uint64_t cby0 = y0 >> ycb, cby1 = J2kCeilDivPow2(y1, ycb);
  prc.num_cblks_h = unsigned(cbx1 - cbx0);
  prc.num_cblks_v = unsigned(cby1 - cby0);

  if (!prc.inclusion.Create(prc.num_cblks_h, prc.num_cblks_v) ||
      !prc.imsb.Create(prc.num_cblks_h, prc.num_cblks_v))
    return false;

  prc.code_blocks.resize(std::size_t(prc.num_cblks_h) * prc.num_cblks_v);
  auto cb = prc.code_blocks.begin();
  for (uint64_t j = cby0; j < cby1; ++j) {
    for (uint64_t i = cbx0; i < cbx1; ++i, ++cb) {
      cb->x0 = uint32_t(std::max<uint64_t>(i << xcb, x0));
      cb->y0 = uint32_t(std::max<uint64_t>(j << ycb, y0));
      cb->x1 = uint32_t(std::min<uint64_t>((i + 1) << xcb, x1));
      cb->y1 = uint32_t(std::min<uint64_t>((j + 1) << ycb, y1));
      if (!cb->window.BindSub(band.window,
                              cb->y0 - band.y0, cb->x0 - band.x0,
                              cb->y1 - band.y0, cb->x1 - band.x0))
        return false;
      cb->window.SetExtent(cb->x0, cb->y0, cb->x1, cb->y1);
    }
  }

  return true;
}

bool
InitBand(J2kTileComponent &tc, const J2kComponentParams &params,
         const J2kComponentInfo &info, const J2kResolution &res,
         unsigned r, unsigned b, J2kBand &band)
{
  const unsigned nl = tc.num_resolutions - 1;

  /* decomposition level of the band */
  const unsigned nb = r == 0 ? nl : nl - r + 1;
  const BandPlace place = r == 0
    ? BandPlace{J2kOrientation::LL, 0, 0}
    : band_places[b];

  band.orientation = place.orientation;
  band.x0 = BandBound(tc.x0, nb, place.xob);
  band.y0 = BandBound(tc.y0, nb, place.yob);
  band.x1 = BandBound(tc.x1, nb, place.xob);
  band.y1 = BandBound(tc.y1, nb, place.yob);

  const unsigned n = r == 0 ? 0 : 3 * (r - 1) + b + 1;
  band.step_size = params.step_sizes[n];
  const unsigned exponent = J2kStepSizeExponent(band.step_size);
  const unsigned mantissa = J2kStepSizeMantissa(band.step_size);
  const int shift = int(info.precision) +
    int(BandGain(params.transformation, band.orientation)) - int(exponent);
  const int64_t base = int64_t(1) << 13 | int64_t(mantissa) << 2;
  band.absolute_step_size = shift >= 0 ? base << shift : base >> -shift;
  band.step_mantissa = base;
  band.step_exponent = shift;

  band.num_bitplanes = int(params.guard_bits) + int(exponent) - 1;
  band.roi_shift = int(params.roi_shift);
  if (band.roi_shift + band.num_bitplanes >= 32)
    band.roi_shift = 31 - band.num_bitplanes;

  if (band.IsEmpty())
    return true;

  /* where the band sits in the tile-component matrix: the low-pass part
     of the level first, then the high-pass part */
  unsigned col0 = 0, row0 = 0;
  if (r > 0) {
    const J2kResolution &lower = tc.resolutions[r - 1];
    if (place.xob)
      col0 = lower.x1 - lower.x0;
    if (place.yob)
      row0 = lower.y1 - lower.y0;
  }

  const unsigned width = band.x1 - band.x0, height = band.y1 - band.y0;
  if (!band.window.BindSub(tc.samples, row0, col0, row0 + height,
                           col0 + width))
    return false;
  band.window.SetExtent(band.x0, band.y0, band.x1, band.y1);
  band.has_matrix = true;

  /* the code-block groups: the precinct grid, halved above level 0 */
  const unsigned gx = r == 0 ? res.ppx : res.ppx - 1;
  const unsigned gy = r == 0 ? res.ppy : res.ppy - 1;
  const uint64_t px0 = res.x0 >> res.ppx, py0 = res.y0 >> res.ppy;

  band.precincts.resize(res.num_precincts);
  for (unsigned k = 0; k < res.num_precincts; ++k) {
    const uint64_t px = px0 + k % res.num_precincts_h;
    const uint64_t py = py0 + k / res.num_precincts_h;
    if (!InitPrecinct(band, band.precincts[k], px << gx, py << gy, gx, gy,
                      res.cblk_width_exponent, res.cblk_height_exponent))
      return false;
  }

  return true;
}

bool
InitComponent(const J2kTile &tile, const J2kComponentInfo &info,
              const J2kComponentParams &params, J2kTileComponent &tc,
              J2kPacketIterator::Component &pi_comp)
{
  tc.x0 = uint32_t(J2kCeilDiv(tile.x0, info.hstep));
  tc.y0 = uint32_t(J2kCeilDiv(tile.y0, info.vstep));
  tc.x1 = uint32_t(J2kCeilDiv(tile.x1, info.hstep));
  tc.y1 = uint32_t(J2kCeilDiv(tile.y1, info.vstep));
  tc.num_resolutions = params.num_resolutions;
  tc.transformation = params.transformation;

  if (tc.num_resolutions == 0 ||
      tc.num_resolutions > J2K_MAX_RESOLUTION_LEVELS)
    return false;

  if (!tc.samples.Create(tc.y1 - tc.y0, tc.x1 - tc.x0))
    return false;
  tc.samples.SetExtent(tc.x0, tc.y0, tc.x1, tc.y1);

  pi_comp.hstep = info.hstep;
  pi_comp.vstep = info.vstep;
  pi_comp.levels.resize(tc.num_resolutions);

  const unsigned nl = tc.num_resolutions - 1;
  tc.resolutions.resize(tc.num_resolutions);
  for (unsigned r = 0; r < tc.num_resolutions; ++r) {
    J2kResolution &res = tc.resolutions[r];
    J2kPacketIterator::Level &level = pi_comp.levels[r];

    res.x0 = uint32_t(J2kCeilDivPow2(tc.x0, nl - r));
    res.y0 = uint32_t(J2kCeilDivPow2(tc.y0, nl - r));
    res.x1 = uint32_t(J2kCeilDivPow2(tc.x1, nl - r));
    res.y1 = uint32_t(J2kCeilDivPow2(tc.y1, nl - r));
    res.ppx = params.precinct_width_exponents[r];
    res.ppy = params.precinct_height_exponents[r];

    level.ppx = res.ppx;
    level.ppy = res.ppy;
    level.x0 = res.x0;
    level.y0 = res.y0;
    level.x1 = res.x1;
    level.y1 = res.y1;

    if (res.x0 >= res.x1 || res.y0 >= res.y1)
      /* an empty level has no bands and no precincts */
      continue;

    const uint64_t nh = J2kCeilDivPow2(res.x1, res.ppx) - (res.x0 >> res.ppx);
    const uint64_t nv = J2kCeilDivPow2(res.y1, res.ppy) - (res.y0 >> res.ppy);
    if (nh * nv > MAX_PRECINCTS)
      return false;
    res.num_precincts_h = unsigned(nh);
    res.num_precincts_v = unsigned(nv);
    res.num_precincts = unsigned(nh * nv);
    level.num_precincts_h = res.num_precincts_h;
    level.num_precincts_v = res.num_precincts_v;

    unsigned gx = res.ppx, gy = res.ppy;
    if (r > 0) {
      if (res.ppx == 0 || res.ppy == 0)
        return false;
      --gx;
      --gy;
    }
    res.cblk_width_exponent = std::min(params.cblk_width_exponent, gx);
    res.cblk_height_exponent = std::min(params.cblk_height_exponent, gy);

    res.bands.resize(r == 0 ? 1 : 3);
    for (unsigned b = 0; b < res.bands.size(); ++b)
      if (!InitBand(tc, params, info, res, r, b, res.bands[b]))
        return false;
  }

  return true;
}

} // namespace

int
J2kInitTile(J2kTile &tile, const std::vector<J2kComponentInfo> &components) noexcept
try {
  if (tile.params.components.size() != components.size())
    return -1;

  tile.FreeStructures();
  tile.initialised = true;

  std::vector<J2kPacketIterator::Component> pi_components(components.size());
  tile.components.resize(components.size());
  for (std::size_t c = 0; c < components.size(); ++c)
    if (!InitComponent(tile, components[c], tile.params.components[c],
                       tile.components[c], pi_components[c]))
      return -1;

  tile.iterator = std::make_unique<J2kPacketIterator>(
    tile.x0, tile.y0, tile.x1, tile.y1, std::move(pi_components),
    tile.params.progression_order, tile.params.num_layers,
    tile.params.progression_changes);
  return 0;
} catch (const std::bad_alloc &) {
  return -1;
}
