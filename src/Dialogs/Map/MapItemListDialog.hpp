#pragma once

#include "Foundation/Geo/GeoPoint.hpp"
#include "FlightData/FLARM/FlarmId.hpp"
#include "MovingMap/MapItemTexts.hpp"

#include <optional>
#include <string_view>

class MapItemList;
struct MapItem;
class ProtectedAirspaceWarningManager;
struct TaskOZMapItem;
struct FlarmDetailsRecord;
struct FlarmTraffic;

/** Which actions of "Map elements at this location" apply to an item. */
struct MapItemButtonStates {
  bool details = false, go_to = false, jump = false;
  bool ack_day = false, enable = false;
  bool set_clearance = false, revoke_clearance = false;

  bool operator==(const MapItemButtonStates &) const noexcept = default;
};

/** Every kind but the arrival altitude and the thermal has details. */
[[gnu::pure]] bool
MapItemHasDetails(const MapItem &item) noexcept;

/** @p item may be null (an empty list); @p warnings too. */
[[gnu::pure]] MapItemButtonStates
GetMapItemButtonStates(const MapItem *item, bool have_task_manager,
                       bool simulator,
                       const ProtectedAirspaceWarningManager *warnings);

/**
 * Where the cursor starts: the first waypoint, else the first item with
 * details or a goto, else the first row.
 */
[[gnu::pure]] unsigned
GetMapItemListStartIndex(const MapItemList &list,
                         bool have_task_manager) noexcept;

/** The row with the line under it: the arrival altitude when that row
    is on, else the location. */
[[gnu::pure]] bool
IsMapItemSeparatorRow(const MapItem &item, bool add_arrival_altitude) noexcept;

/** "T1: name" (by the point's type) and the zone's description. */
[[gnu::pure]] MapItemRowTexts
GetTaskOZRowTexts(const TaskOZMapItem &item);

/**
 * The two lines of a traffic row from the FLARM @p details of @p id and
 * its live @p record (null when it is no longer in the traffic list).
 */
MapItemRowTexts
GetTrafficRowTexts(FlarmId id, const FlarmDetailsRecord &details,
                   const FlarmTraffic *record);

/**
 * The modal dialog "Map elements at this location" of the sorted
 * @p list.
 *
 * @return 2 after a details dialog that changed something, else 3
 */
int
ShowMapItemListDialog(const MapItemList &list);

class WidgetDialog;

/** The items that @p dialog lists when it is the map item list; else
    null. */
[[gnu::pure]] const MapItemList *
GetMapItemListDialogItems(const WidgetDialog &dialog) noexcept;

/** "LATITUDE LONGITUDE" in degrees; none when malformed or out of range. */
[[gnu::pure]] std::optional<GeoPoint>
ParseMapItemLocation(std::string_view text) noexcept;

/** Installs the dialog in the map's hook and the "NearestMapItems"
    seam. */
void
InstallMapItemDialogs() noexcept;
