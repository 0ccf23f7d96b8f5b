#pragma once

#include "Gauges/Charts/CrossSectionRenderer.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

class Airspaces;
class ChartRenderer;
struct AirspaceLook;

/** Where the slice of one airspace lies across the cross-section. */
struct CrossSectionAirspaceBox {
  PixelRect rect;
};

/**
 * The boxes inside @p box that one airspace of fill mode @p padding
 * fills: the four bands of width @p band, or the whole box when the box
 * is not wider and higher than two bands.
 */
unsigned
GetCrossSectionFillRects(const PixelRect &box, bool padding, int band,
                         PixelRect out[4]) noexcept;

/**
 * The text place of an airspace name of @p text_width between the
 * slices' left @p x1 and right @p x2 edges, @p padding inside them:
 * centred when it fits, else at the left; the width is the span, which
 * the text is clipped to.  Empty when the span is.
 */
[[gnu::const]] std::pair<int, int>
GetCrossSectionLabelSpan(int x1, int x2, int padding, int text_width) noexcept;

/**
 * The airspaces that the section from @p start along @p vector cuts,
 * drawn as boxes between their limits for the height reference of the
 * records in @p renderer, with their names.  Only those the map shows.
 */
void
DrawCrossSectionAirspaces(ChartRenderer &chart, const AirspaceLook &look,
                          const Airspaces &airspaces, const GeoPoint &start,
                          const GeoVector &vector,
                          const CrossSectionRenderer &renderer);

/** The drawer that CrossSectionRenderer::SetAirspaces() takes. */
CrossSectionRenderer::AirspaceDrawer
MakeCrossSectionAirspaceDrawer(const AirspaceLook &look,
                               const Airspaces &airspaces);
