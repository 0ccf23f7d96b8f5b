#pragma once

#include "TaskGlide/PolarRecord.hpp"

#include <span>

/*
 * The built-in glider polars the pilot can pick for a plane.  Only rows
 * with measured data are listed, so that no plane gets a polar of zeros.
 */
namespace PolarStore {

struct Item {
  const char *name;
  /** kg */
  double reference_mass;
  /** litres */
  double max_ballast;
  /** km/h and m/s (negative in sink) */
  double v1, w1, v2, w2, v3, w3;
  /** m², 0 when unknown */
  double wing_area;
  /** m/s, 0 when unknown */
  double v_no;
  /** %, 0 when unknown */
  unsigned handicap;
  /** kg */
  unsigned empty_mass;

  /** The record with the speeds in m/s. */
  [[gnu::pure]] PolarRecord ToPolarRecord() const noexcept;
};

[[gnu::const]] std::span<const Item>
GetAll() noexcept;

} // namespace PolarStore
