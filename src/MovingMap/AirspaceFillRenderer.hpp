#pragma once

#include "Foundation/Geo/GeoPoint.hpp"
#include "Toolkit/Canvas/Color.hpp"
#include "Toolkit/Canvas/Pen.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

#include <cstdint>
#include <vector>

class Canvas;
class WindowProjection;
class GeoClip;
class AbstractAirspace;
class AirspaceWarningCopy;
struct AirspaceLook;
struct AirspaceRendererSettings;
struct AirspaceWarningConfig;
struct AirspaceClassRendererSettings;

/** Buffers that grow once and serve every airspace of every pass. */
struct AirspaceFillBuffers {
  std::vector<GeoPoint> geo, clipped;
  std::vector<PixelPoint> screen;
  std::vector<BulkPixelPoint> points;
  std::vector<FloatPoint2D> fan;
  std::vector<FloatPoint2D> band;

  /* the batched pass: every airspace's plan, then its points and band
     in one pool each, the level of each grid cell, and one call's
     vertices and colours */
  struct Item {
    const AbstractAirspace *airspace;
    unsigned level;
    std::size_t first, count, band_first, band_count;
    Color color;
    Pen pen;
    /* drawn by the per-shape path (circles, huge polygons) */
    bool alone;
    bool fill, banded, second;
  };
  std::vector<Item> items;
  std::vector<BulkPixelPoint> item_points;
  std::vector<FloatPoint2D> item_bands;
  std::vector<unsigned> cells;
  std::vector<FloatPoint2D> vertices;
  std::vector<float> colours;
  std::vector<BulkPixelPoint> strip;
};

/** The settings entry (and look entry) of @p airspace. */
[[gnu::pure]] unsigned
GetAirspaceEntryIndex(const AbstractAirspace &airspace,
                      const AirspaceRendererSettings &settings) noexcept;

/**
 * Builds the padding band along the inside and outside of a closed
 * polygon as independent triangles into @p band (replaced); empty when
 * the polygon is degenerate or too large.
 */
void
BuildPaddingBand(const BulkPixelPoint *points, std::size_t n, double width,
                 std::vector<FloatPoint2D> &band);

/**
 * Draws one airspace after another onto the canvas for one render pass:
 * its fill by the fill mode, class entry and warning state, then its
 * border.  The stencil keeps fills off borders drawn before, fills
 * concave polygons by odd-even parity, restricts a fill to the padding
 * band and keeps cleared airspaces free of fill.
 */
class AirspaceFillRenderer {
public:
  /* stencil bits */
  static constexpr unsigned BAND = 1, BORDER = 2, PARITY = 4, CLEARED = 8,
    CLEARED_BAND = 16;

  static constexpr std::size_t MAX_STENCIL_POINTS = 64000;

private:
  Canvas &canvas;
  const WindowProjection &projection;
  const GeoClip &clip;
  AirspaceFillBuffers &buffers;
  const AirspaceLook &look;
  const AirspaceWarningCopy &warnings;
  const AirspaceRendererSettings &settings;
  /* may be null: then no class warns */
  const AirspaceWarningConfig *warning_config;

  bool stencil3 = false, stencil2 = false, stencil5 = false;
  unsigned band_width;

public:
  AirspaceFillRenderer(Canvas &_canvas, const WindowProjection &_projection,
                       const GeoClip &_clip, AirspaceFillBuffers &_buffers,
                       const AirspaceLook &_look,
                       const AirspaceWarningCopy &_warnings,
                       const AirspaceRendererSettings &_settings,
                       const AirspaceWarningConfig *_warning_config,
                       unsigned _band_width) noexcept;

  void SetStencilBits(unsigned bits) noexcept {
    stencil2 = bits >= 2;
    stencil3 = bits >= 3;
    stencil5 = bits >= 5;
  }

  /** Fill modes 1, 3, 4 and 5. */
  void VisitSimple(const AbstractAirspace &airspace);

  /** Fill modes 0 and 2. */
  void VisitStencil(const AbstractAirspace &airspace);

  /**
   * Fill modes 0, 1 and 2 with a stencil of at least three bits: the
   * pixels of VisitSimple() or VisitStencil() on each airspace in turn,
   * in a few calls per level.  An airspace whose bounds (with its band
   * and pen) meet one drawn before it goes into a later level than that
   * one, so every overlap keeps its order: translucent fills blend in
   * the same sequence and a fill still stays off the borders drawn
   * before it.  Within a level nothing overlaps, and each step (band,
   * parity, fill, borders) is one call for all of them.
   */
  void VisitBatched(const std::vector<const AbstractAirspace *> &list);

  /** Marks an airspace under clearance in the stencil. */
  void VisitCleared(const AbstractAirspace &airspace);

  [[gnu::pure]] bool IsAcknowledged(const AbstractAirspace &a) const noexcept;
  [[gnu::pure]] bool IsCleared(const AbstractAirspace &a) const noexcept;
  [[gnu::pure]] bool IsWarnedOrInside(const AbstractAirspace &a) const noexcept;

private:
  /** Projects a polygon into buffers.points; false when nothing is left. */
  bool ProjectPolygon(const AbstractAirspace &airspace);
  bool ProjectCircle(const AbstractAirspace &airspace, PixelPoint &center,
                     unsigned &radius) const noexcept;

  /**
   * The odd-even fill of buffers.points with the parity in @p parity,
   * passing where the bits @p set are set and @p clear are clear.
   */
  void StencilPolygonFill(unsigned parity, unsigned set, unsigned clear,
                          Color color);
  void StencilPolygonMark(unsigned parity);

  /** The pen DrawBorder() outlines @p airspace with (undefined: none). */
  [[gnu::pure]] Pen GetBorderPen(const AbstractAirspace &airspace,
                                 bool thin) const noexcept;

  void DrawBatchLevel(const std::size_t *first, const std::size_t *last);

  void DrawBorder(const AbstractAirspace &airspace, bool polygon,
                  PixelPoint center, unsigned radius, bool thin,
                  bool stencil);

  bool WarnsForClass(const AbstractAirspace &airspace) const noexcept;
};
