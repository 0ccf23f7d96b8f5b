#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"

#include <vector>

class Canvas;
class AbstractAirspace;
struct AirspaceRendererSettings;
struct AirspaceLook;

/**
 * A small picture of one airspace in its class look: filled with the
 * class colour (when the class fills) and outlined, scaled into a circle
 * of the given radius.
 */
namespace AirspacePreview {

/** The settings and look entry: the type when it has one that is shown,
    else the class. */
[[gnu::pure]] unsigned
GetEntryIndex(const AbstractAirspace &airspace,
              const AirspaceRendererSettings &settings) noexcept;

/** False when the entry does not fill; else blending on and the fill
    brush selected. */
bool
PrepareFill(Canvas &canvas, unsigned entry,
            const AirspaceRendererSettings &settings,
            const AirspaceLook &look) noexcept;

void
UnprepareFill(Canvas &canvas) noexcept;

/** False when nothing is to be outlined; else the outline pen. */
bool
PrepareOutline(Canvas &canvas, unsigned entry,
               const AirspaceRendererSettings &settings,
               const AirspaceLook &look) noexcept;

/** The polygon's vertices around @p center within @p radius pixels. */
std::vector<PixelPoint>
ProjectPolygon(const AbstractAirspace &airspace, PixelPoint center,
               unsigned radius);

void
Draw(Canvas &canvas, const AbstractAirspace &airspace, PixelPoint center,
     unsigned radius, const AirspaceRendererSettings &settings,
     const AirspaceLook &look) noexcept;

} // namespace AirspacePreview
