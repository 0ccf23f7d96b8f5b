#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"

#include <string>

class Canvas;
class AbstractAirspace;
class TwoTextRowsRenderer;
struct AirspaceRendererSettings;
struct AirspaceLook;

/** The two left texts of an airspace row, in the order drawn. */
struct AirspaceRowTexts {
  std::string first, second;
};

/** The name with line breaks as blanks. */
std::string
GetAirspaceRowName(const AbstractAirspace &airspace);

/**
 * The row texts: the name and the description (the kind, with
 * @p suffix, at most 255 bytes); a NOTAM shows its text as the kind
 * and swaps the rows.
 */
AirspaceRowTexts
MakeAirspaceRowTexts(const AbstractAirspace &airspace,
                     const char *suffix = nullptr);

/**
 * One airspace row: the preview, the top and base on the right, the
 * texts on the left (@p suffix after the kind, as the airspace list's
 * distance and bearing).
 */
void
DrawAirspaceRow(Canvas &canvas, const PixelRect &rc,
                const AbstractAirspace &airspace,
                TwoTextRowsRenderer &row_renderer,
                const AirspaceRendererSettings &settings,
                const AirspaceLook &look, const char *suffix = nullptr) noexcept;
