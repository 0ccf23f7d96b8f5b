#pragma once

#include "Forms/Controls/ImageZoomFrame.hpp"
#include "Foundation/Geo/Angle.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

#include <optional>

class Canvas;
struct MapSettings;
struct AircraftLook;

/**
 * The geometry of a pc_met picture kind: a polar stereographic
 * projection true at 60° N about the meridian of 10° E.
 */
struct PolarStereographicProjection {
  /** the picture as the kind's table gives it */
  unsigned image_width, image_height;
  /** rows from the top that the projection covers */
  unsigned map_rows;
  /** kilometres per picture pixel */
  double pixel_size;
  /** the picture position of the north pole (y above the picture is
      negative) */
  double pole_x, pole_y;

  struct Point {
    double x, y;
  };

  [[gnu::pure]] Point Project(GeoPoint location) const noexcept;

  [[gnu::pure]] bool IsInside(Point p) const noexcept {
    return p.x >= 0 && p.x < image_width && p.y >= 0 && p.y < map_rows;
  }

  /** How far north at @p location is turned in the picture. */
  [[gnu::const]] static Angle GetNorthRotation(GeoPoint location) noexcept;
};

/** What the marker painter drew last; the picture view compares it
    with the current data to decide on a repaint. */
struct PCMetMarkerState {
  bool shown = false;
  /** the picture point, rounded */
  int x = 0, y = 0;
  Angle heading = Angle::Zero();
};

/** Where and how the own aircraft is drawn on the picture. */
struct PCMetMarker {
  PixelPoint pixel;
  /** from screen up */
  Angle angle;
};

/**
 * Updates @p state for the aircraft at @p location (invalid: unknown)
 * with @p heading, and returns the marker's window pixel within the
 * frame's @p layout of a shown bitmap of @p bitmap_size; none below
 * the map rows or outside the frame's rectangle.
 */
std::optional<PCMetMarker>
LocatePCMetMarker(const PolarStereographicProjection &projection,
                  PixelSize bitmap_size, const ImageZoomView::Layout &layout,
                  GeoPoint location, Angle heading,
                  PCMetMarkerState &state) noexcept;

/**
 * The image zoom frame's overlay painter of a pc_met picture: the own
 * aircraft symbol at its place, turned to the heading as seen in the
 * picture.  Nothing without a projection.
 */
void
PaintPCMetMarker(Canvas &canvas, const ImageZoomView::Layout &layout,
                 const PolarStereographicProjection *projection,
                 PixelSize bitmap_size, GeoPoint location, Angle heading,
                 const MapSettings &settings, const AircraftLook &look,
                 PCMetMarkerState &state) noexcept;
