#pragma once

/*
 * What the EDL and radar glues need of the main window, so that they do
 * not include it: the main window runs the main timer, which starts the
 * online services that own these glues.  The window side implements it
 * (Shell/MainWindowAccess.cpp).  Without a main window the map is null
 * and a redraw does nothing.
 */

class MapWindow;

namespace GlueWindow {

/** The main window's map, or null. */
MapWindow *
GetMap() noexcept;

void
FullRedraw() noexcept;

} // namespace GlueWindow
