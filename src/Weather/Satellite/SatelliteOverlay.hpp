#pragma once

/**
 * The satellite overlay as the page layout, the map and the weather
 * dialog drive it; each does nothing before start-up has created the
 * satellite glue or after shutdown.  UI thread only.
 */

/** Shows layer @p layer (EUMETView::GetSatelliteLayers() index; one
    outside the table shows layer 2) under the map; a negative index
    does nothing. */
void
ShowSatelliteFrame(int layer);

/** The satellite layer on the map, -1 for none. */
[[gnu::pure]] int
GetActiveSatelliteLayer() noexcept;

/** Whether @p layer is the one whose last frame had no imagery here. */
[[gnu::pure]] bool
IsSatelliteLayerWithoutData(int layer) noexcept;

/** Removes the satellite overlay from the map and its selection, unless
    the page in effect shows it. */
void
ClearMapOverlay() noexcept;
