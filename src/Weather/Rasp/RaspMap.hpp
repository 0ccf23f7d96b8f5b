#pragma once

#include <memory>
#include <optional>

class Canvas;
class WindowProjection;
class RaspStore;
class RaspRenderer;
class MapItemList;
struct MapUIState;
struct GeoPoint;

/** The map window's RASP store; null before start-up gave it one. */
std::shared_ptr<RaspStore>
GetMapRaspStore() noexcept;

/**
 * Hands a store to the map (start-up, a new file, a finished download):
 * the renderer of the old one goes, and a selected field beyond the new
 * store's items is reset.
 */
void
SetMapOverlay(std::shared_ptr<RaspStore> store);

/** The map's render stage "RenderRasp", after the terrain. */
void
RenderRasp(Canvas &canvas, const WindowProjection &projection,
           const MapUIState &ui);

/** The renderer of the last frame; null when nothing was drawn. */
RaspRenderer *
GetMapRaspRenderer() noexcept;

/** The forecast value at @p location of the grid shown, in system units. */
struct RaspValue {
  double value;
  unsigned unit_group;
  bool valid;
};

std::optional<RaspValue>
RaspValueAt(const GeoPoint &location) noexcept;

/** Appends the RASP item of the map item list when the grid shown
    covers @p location and the list has room. */
void
AddRaspMapItem(MapItemList &list, const GeoPoint &location);

/** Drops the store and the renderer (before the map and its GL context
    go). */
void
ClearRaspMap() noexcept;
