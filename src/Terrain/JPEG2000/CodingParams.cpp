#include "CodingParams.hpp"

#include <algorithm>

void
J2kComponentParams::SetCodingStyle(const J2kCodingStyle &cs) noexcept
{
  num_resolutions = cs.decomposition_levels + 1;
  cblk_width_exponent = cs.cblk_width_exponent;
  cblk_height_exponent = cs.cblk_height_exponent;
  cblk_style = cs.cblk_style;
  transformation = cs.transformation;
  precincts_defined = cs.precincts_defined;
  if (precincts_defined) {
    for (unsigned r = 0; r < num_resolutions; ++r) {
      precinct_width_exponents[r] = cs.precinct_sizes[r] & 0xf;
      precinct_height_exponents[r] = cs.precinct_sizes[r] >> 4;
    }
  }
}

void
J2kComponentParams::SetQuantisation(const J2kQuantisationParams &q) noexcept
{
  quantisation_style = q.style;
  guard_bits = q.guard_bits;
  num_step_sizes = q.num_step_sizes;
  std::copy_n(q.step_sizes, q.num_step_sizes, step_sizes);
}

bool
J2kCodingParams::Prepare() noexcept
{
  if ((flags & (CODING_STYLE_SET | QUANTISATION_SET)) !=
      (CODING_STYLE_SET | QUANTISATION_SET))
    return false;

  for (auto &c : components) {
    const unsigned num_bands = J2kNumBands(c.num_resolutions);
    if (c.quantisation_style == J2kQuantisation::SCALAR_DERIVED) {
      if (c.num_step_sizes != 1)
        return false;
    } else if (c.num_step_sizes < num_bands)
      return false;

    if (!c.precincts_defined) {
      for (unsigned r = 0; r < c.num_resolutions; ++r) {
        c.precinct_width_exponents[r] = 15;
        c.precinct_height_exponents[r] = 15;
      }
    }

    if (c.quantisation_style == J2kQuantisation::SCALAR_DERIVED) {
      /* every band of level r gets the exponent of band 0 minus (r - 1),
         with the same mantissa */
      const int e0 = J2kStepSizeExponent(c.step_sizes[0]);
      const unsigned mantissa = J2kStepSizeMantissa(c.step_sizes[0]);
      for (unsigned band = 1; band < num_bands; ++band) {
        const unsigned r = (band - 1) / 3 + 1;
        const int e = e0 - int(r - 1);
        if (e < 0 || e > 31)
          return false;
        c.step_sizes[band] = J2kMakeStepSize(e, mantissa);
      }
      c.num_step_sizes = num_bands;
    }
  }

  return true;
}
