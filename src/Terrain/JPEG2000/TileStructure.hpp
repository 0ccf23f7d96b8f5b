#pragma once

#include "CodingParams.hpp"
#include "SampleMatrix.hpp"
#include "Stream.hpp"
#include "TagTree.hpp"

#include <cstdint>
#include <memory>
#include <vector>

class J2kPacketIterator;

/*
 * The decoding structures of a tile: per component the resolution
 * levels, their bands, precincts and code blocks, and the coded
 * segments that the packets bring to each code block.
 */

/** layers from this one on are measured but not stored */
constexpr unsigned J2K_MAX_PASS_NUMBER = 10000;

/** A run of coding passes of one code block with its coded bytes. */
struct J2kSegment {
  static constexpr unsigned MQ = 1, RAW = 2;

  unsigned first_pass = 0;
  unsigned num_passes = 0;
  unsigned max_passes = 0;
  unsigned kind = MQ;

  /** the layer of its last contribution */
  unsigned layer = 0;

  /** announced by the packet header and not yet copied */
  uint32_t announced = 0;

  /** the coded bytes; created when the first bytes arrive */
  UniqueJ2kStream stream;

  bool IsFull() const noexcept {
    return num_passes >= max_passes;
  }
};

struct J2kCodeBlock {
  /** the code-block cell cut to the precinct, in band coordinates */
  uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  /** window onto the band's place in the tile-component matrix */
  SampleMatrix window;

  /** coding passes received so far */
  unsigned num_passes = 0;

  /** missing most significant bit-planes */
  unsigned imsb = 0;

  unsigned lblock = 3;

  /** 3 × IMSB */
  unsigned first_pass = 0;

  /**
   * The bit-plane of the last pass that tier-1 decoded (counted with the
   * ROI shift), and whether that pass was a significance pass.  Tier-1
   * leaves each magnitude in the middle of the interval that the bit-planes
   * not decoded for it leave open; only those decoded down to their own
   * bit-plane 0 are whole quantisation indices.
   */
  int last_bitplane = 0;
  bool last_pass_significance = false;

  std::vector<J2kSegment> segments;

  /**
   * The shape of the segment receiving passes (first pass, passes, its
   * maximum), followed also for layers whose data is skipped, so that
   * their segment lengths are read right.
   */
  unsigned open_first_pass = 0, open_passes = 0, open_max_passes = 0;
  bool open = false;

  /** index of the first segment that the current packet adds bytes to */
  unsigned body_first = 0;

  /** the first segment that has not yet received all its passes
      (segments.size() when there is none) */
  unsigned CurrentSegment() const noexcept;
};

struct J2kPrecinct {
  /** in band coordinates; empty when the precinct does not meet the band */
  uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  unsigned num_cblks_h = 0, num_cblks_v = 0;

  J2kTagTree inclusion;
  J2kTagTree imsb;

  /** raster order */
  std::vector<J2kCodeBlock> code_blocks;
};

namespace J2kOrientation {
constexpr unsigned LL = 0, LH = 1, HL = 2, HH = 3;
} // namespace J2kOrientation

struct J2kBand {
  unsigned orientation = J2kOrientation::LL;

  /** in band coordinates */
  uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  /** exponent 5 bits, mantissa 11 bits */
  uint16_t step_size = 0;

  /** the absolute step size in Q13 (13 fraction bits) */
  int64_t absolute_step_size = 0;

  /** the absolute step size without loss: step_mantissa (1 + μ / 2^11
      in Q13) times 2 ^ step_exponent */
  int64_t step_mantissa = 8192;
  int step_exponent = 0;

  /** Mb: the number of magnitude bit-planes */
  int num_bitplanes = 0;

  int roi_shift = 0;

  /** false for an empty band, which has no window and no precincts */
  bool has_matrix = false;

  /** window onto the band's place in the tile-component matrix */
  SampleMatrix window;

  /** one per precinct of the level, raster order */
  std::vector<J2kPrecinct> precincts;

  bool IsEmpty() const noexcept {
    return x0 >= x1 || y0 >= y1;
  }
};

struct J2kResolution {
  /** the tile-component bounds at this level */
  uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  /** precinct width and height exponents */
  unsigned ppx = 0, ppy = 0;

  unsigned num_precincts_h = 0, num_precincts_v = 0, num_precincts = 0;

  /** xcb' and ycb' */
  unsigned cblk_width_exponent = 0, cblk_height_exponent = 0;

  /** level 0: LL; above: HL, LH, HH; none for an empty level */
  std::vector<J2kBand> bands;
};

struct J2kTileComponent {
  /** on the component's sample grid */
  uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  /** the decoded samples, exactly over the bounds; zero at first */
  SampleMatrix samples;

  unsigned num_resolutions = 0;

  /** the wavelet filter: 5/3 or 9/7, with num_resolutions - 1 levels */
  unsigned transformation = 0;

  std::vector<J2kResolution> resolutions;
};

struct J2kTile {
  static constexpr unsigned NOT_STARTED = 0, ACTIVE = 1, DONE = 3;

  unsigned index = 0;

  /** on the reference grid */
  uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  unsigned parts_received = 0;

  /** 0: not known */
  unsigned parts_announced = 0;

  /** from the first tile-part on */
  J2kCodingParams params;

  /** built at the first SOD */
  bool initialised = false;
  std::vector<J2kTileComponent> components;
  std::unique_ptr<J2kPacketIterator> iterator;

  J2kTile(unsigned _index, const J2kCodingParams &main_params);
  ~J2kTile() noexcept;

  J2kTile(const J2kTile &) = delete;
  J2kTile &operator=(const J2kTile &) = delete;

  /** Frees the decoding structures (segments included). */
  void FreeStructures() noexcept;
};

/** A component of the image as SIZ announced it. */
struct J2kComponentInfo {
  unsigned hstep = 1, vstep = 1;
  uint32_t width = 0, height = 0;
  unsigned precision = 0;
  bool is_signed = false;
};

/** A signed ceil(a / b) for b > 0. */
constexpr int64_t
J2kCeilDiv(int64_t a, int64_t b) noexcept
{
  return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

/** A signed floor(a / b) for b > 0. */
constexpr int64_t
J2kFloorDiv(int64_t a, int64_t b) noexcept
{
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

/** ceil(a / 2^n) for a >= 0. */
constexpr uint64_t
J2kCeilDivPow2(uint64_t a, unsigned n) noexcept
{
  return n >= 64 ? (a > 0) : (a + (uint64_t(1) << n) - 1) >> n;
}

/**
 * Builds the tile's decoding structures from its coding parameters
 * (prepared) and creates its packet iterator.
 *
 * @param components the component table of the image
 * @return 0 or -1 (bad parameters, too many precincts, no memory)
 */
int
J2kInitTile(J2kTile &tile, const std::vector<J2kComponentInfo> &components) noexcept;
