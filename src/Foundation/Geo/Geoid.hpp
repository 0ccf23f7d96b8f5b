#pragma once

#include "Foundation/Geo/GeoPoint.hpp"

#include <array>
#include <cstdint>

/**
 * EGM96 geoid separation on a 2° grid: row r is latitude 90° - 2r,
 * column c longitude 2c east; each byte is metres + 127.
 */
extern const std::array<uint8_t, 90 * 180> kGeoidTable;

/**
 * Height of the geoid above the WGS84 ellipsoid at @p location in whole
 * metres (nearest grid node); 0 south of 89° S and for invalid input.
 */
[[gnu::pure]] double
GetGeoidSeparation(const GeoPoint &location) noexcept;
