#pragma once

#include "Look/ColorRamp.hpp"

#include <array>
#include <span>

/** The number of terrain colour ramps ("TerrainRamp" 0..17). */
constexpr unsigned NUM_TERRAIN_RAMPS = 18;

/** Every terrain ramp has this many points. */
constexpr unsigned TERRAIN_RAMP_SIZE = 13;

using TerrainRamp = std::array<ColorRamp, TERRAIN_RAMP_SIZE>;

/** All terrain ramps, by their index. */
extern const std::array<TerrainRamp, NUM_TERRAIN_RAMPS> terrain_ramps;

/** The display names, by index. */
extern const std::array<const char *, NUM_TERRAIN_RAMPS> terrain_ramp_names;

/** The order in which the settings page lists the ramps. */
extern const std::array<unsigned, NUM_TERRAIN_RAMPS> terrain_ramp_order;

/** The ramp of @p index; an index out of range gives ramp 0. */
[[gnu::const]] std::span<const ColorRamp>
GetTerrainRamp(unsigned index) noexcept;
