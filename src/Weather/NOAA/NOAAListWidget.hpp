#pragma once

#include "NOAAStore.hpp"

#include <memory>

class Widget;
class Canvas;
class TwoTextRowsRenderer;
struct PixelRect;

/**
 * The "METAR and TAF" tab of the weather dialog: the stations of the
 * process-wide store (GetNOAAStore()) in a list with the buttons
 * "Details", "Add", "Update" and "Remove".
 */
std::unique_ptr<Widget>
CreateNOAAListTab();

/**
 * The METAR and TAF of @p station in a modal dialog with "Update",
 * "Remove" and "Close".  True when the station was removed there.
 */
bool
ShowNOAADetails(NOAAStore &store, NOAAStore::Item &station);

/** The two rows of a station: code and name, then the METAR line. */
void
DrawNOAAStationRow(Canvas &canvas, const PixelRect &rc,
                   const NOAAStore::Item &station,
                   TwoTextRowsRenderer &renderer) noexcept;
