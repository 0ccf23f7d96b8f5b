#pragma once

#include <cstdint>
#include <vector>

/* progression orders */
namespace J2kProgression {
constexpr unsigned LRCP = 0, RLCP = 1, RPCL = 2, PCRL = 3, CPRL = 4;
constexpr unsigned COUNT = 5;
} // namespace J2kProgression

/* code-block style bits */
namespace J2kCodeBlockStyle {
constexpr unsigned BYPASS = 1;
constexpr unsigned RESET = 2;
constexpr unsigned TERMALL = 4;
constexpr unsigned VERTICALLY_CAUSAL = 8;
constexpr unsigned PREDICTABLE_TERMINATION = 16;
constexpr unsigned SEGMENTATION_SYMBOLS = 32;
} // namespace J2kCodeBlockStyle

/* quantisation styles */
namespace J2kQuantisation {
constexpr unsigned NONE = 0, SCALAR_DERIVED = 1, SCALAR_EXPOUNDED = 2;
} // namespace J2kQuantisation

/* the transformation byte of COD and COC */
namespace J2kTransformation {
constexpr unsigned IRREVERSIBLE_9_7 = 0, REVERSIBLE_5_3 = 1;
} // namespace J2kTransformation

/** A step size: exponent in the top 5 bits, mantissa in the low 11. */
constexpr unsigned
J2kStepSizeExponent(uint16_t step_size) noexcept
{
  return step_size >> 11;
}

constexpr unsigned
J2kStepSizeMantissa(uint16_t step_size) noexcept
{
  return step_size & 0x7ff;
}

constexpr uint16_t
J2kMakeStepSize(unsigned exponent, unsigned mantissa) noexcept
{
  return uint16_t((exponent & 0x1f) << 11 | (mantissa & 0x7ff));
}

/** One volume of packets: the last resolution, component and layer are
    exclusive. */
struct J2kProgressionChange {
  unsigned order = 0;
  unsigned first_resolution = 0, last_resolution = 0;
  unsigned first_component = 0, last_component = 0;
  unsigned last_layer = 0;
};

constexpr unsigned J2K_MAX_DECOMPOSITION_LEVELS = 32;
constexpr unsigned J2K_MAX_RESOLUTION_LEVELS = J2K_MAX_DECOMPOSITION_LEVELS + 1;
constexpr unsigned J2K_MAX_STEP_SIZES = 100;

/** The coding-style parameters of COD and COC. */
struct J2kCodingStyle {
  unsigned decomposition_levels = 0;

  /** exponents (the coded value + 2) */
  unsigned cblk_width_exponent = 0, cblk_height_exponent = 0;

  unsigned cblk_style = 0;
  unsigned transformation = 0;

  bool precincts_defined = false;

  /** per resolution level: low four bits width, high four bits height
      exponent */
  uint8_t precinct_sizes[J2K_MAX_RESOLUTION_LEVELS] = {};
};

/** The quantisation parameters of QCD and QCC. */
struct J2kQuantisationParams {
  unsigned style = 0;
  unsigned guard_bits = 0;
  unsigned num_step_sizes = 0;
  uint16_t step_sizes[J2K_MAX_STEP_SIZES];
};

struct J2kComponentParams {
  static constexpr unsigned CODING_STYLE_SET = 1, QUANTISATION_SET = 2,
    SET_BY_COC = 4, SET_BY_QCC = 8;

  unsigned flags = 0;

  bool precincts_defined = false;

  /** decomposition levels + 1 */
  unsigned num_resolutions = 0;

  unsigned cblk_width_exponent = 0, cblk_height_exponent = 0;
  unsigned cblk_style = 0;
  unsigned transformation = 0;

  unsigned quantisation_style = 0;
  unsigned guard_bits = 0;
  unsigned num_step_sizes = 0;
  uint16_t step_sizes[J2K_MAX_STEP_SIZES] = {};

  unsigned roi_shift = 0;

  uint8_t precinct_width_exponents[J2K_MAX_RESOLUTION_LEVELS] = {};
  uint8_t precinct_height_exponents[J2K_MAX_RESOLUTION_LEVELS] = {};

  void SetCodingStyle(const J2kCodingStyle &cs) noexcept;
  void SetQuantisation(const J2kQuantisationParams &q) noexcept;
};

/** The coding parameters of the main header, or of one tile. */
struct J2kCodingParams {
  static constexpr unsigned CODING_STYLE_SET = 1, QUANTISATION_SET = 2;

  /* Scod bits */
  static constexpr unsigned USE_PRECINCTS = 1, USE_SOP = 2, USE_EPH = 4;

  unsigned flags = 0;
  unsigned progression_order = 0;
  unsigned num_layers = 0;

  /** kept, but no component transform is applied */
  unsigned component_transform = 0;

  /** SOP and EPH use: bits USE_SOP and USE_EPH of Scod */
  unsigned coding_style = 0;

  std::vector<J2kProgressionChange> progression_changes;

  std::vector<J2kComponentParams> components;

  /** One cleared set of component parameters per component. */
  explicit J2kCodingParams(unsigned num_components)
    :components(num_components) {}

  /**
   * Checks what decoding a tile needs (coding style and quantisation
   * set, enough step sizes), fills in the defaults (precincts of 2^15)
   * and derives the step sizes of the scalar derived style.
   *
   * @return false when the parameters cannot be decoded
   */
  bool Prepare() noexcept;
};

/** The number of bands of @p num_resolutions levels. */
constexpr unsigned
J2kNumBands(unsigned num_resolutions) noexcept
{
  return num_resolutions > 0 ? 3 * num_resolutions - 2 : 0;
}
