#pragma once

#include "TerrainDisplay/Topography/ShapeFile.hpp"
#include "Foundation/Geo/GeoBounds.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

#include <cstdint>
#include <memory>
#include <span>

/**
 * One topography shape, converted once and never changed afterwards:
 * its bounds, its label and its points in the layer's local plane
 * (x = longitude − centre longitude, y = Mercator ordinate − that of the
 * centre latitude, radians, single precision), ready to be used as
 * vertex data.
 */
class XShape {
public:
  static constexpr unsigned MAX_LINES = 32;
  static constexpr unsigned MAX_POINTS = 16384;

private:
  GeoBounds bounds;

  ShapeKind type;

  uint8_t num_lines = 0;

  /* the number of points of each line */
  uint16_t lines[MAX_LINES];

  std::unique_ptr<FloatPoint2D[]> points;

  /* null when there is none */
  std::unique_ptr<char[]> label;

public:
  /**
   * @param center the centre of the layer's file
   * @param center_y Mercator ordinate (XShape::Mercator) of its latitude
   * @param label the attribute text, or nullptr
   *
   * @throws std::runtime_error "Malformed shape bounds"
   */
  XShape(const ShapeRecord &shape, GeoPoint center, double center_y,
         const char *label);

  XShape(const XShape &) = delete;
  XShape &operator=(const XShape &) = delete;

  /** ln(tan φ + sec φ), with φ clamped to ±85.0511°. */
  [[gnu::const]] static double Mercator(double latitude) noexcept;

  const GeoBounds &GetBounds() const noexcept { return bounds; }

  ShapeKind GetType() const noexcept { return type; }

  unsigned GetLineCount() const noexcept { return num_lines; }

  std::span<const uint16_t> GetLines() const noexcept {
    return {lines, num_lines};
  }

  unsigned GetPointCount() const noexcept;

  /** All points, line after line. */
  std::span<const FloatPoint2D> GetPoints() const noexcept {
    return {points.get(), GetPointCount()};
  }

  /** nullptr when the shape has no label. */
  const char *GetLabel() const noexcept { return label.get(); }
};
