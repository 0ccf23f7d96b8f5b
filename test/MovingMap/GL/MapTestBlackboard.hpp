#pragma once

/* Fills the map's blackboard for the drawing tests; kept out of the
   files that include the canvas (see MapFrameData.hpp). */

#include "MovingMap/MapUIState.hpp"

class MapBlackboard;
struct GeoPoint;

namespace MapTest {

/** Plain terrain (ramp 1, no shading, no contours), topography off. */
void
SetPlainTerrain(MapBlackboard &blackboard, bool terrain_enabled = true);

/** No terrain, the topography on. */
void
SetTopographyOnly(MapBlackboard &blackboard);

void
SetBaseMap(MapBlackboard &blackboard, BaseMapChoice choice);

void
SetLocation(MapBlackboard &blackboard, const GeoPoint &location);

/** FAI areas on, over the leg from @p release to @p far. */
void
SetFAIFlight(MapBlackboard &blackboard, const GeoPoint &release,
             const GeoPoint &far);

/** A fix at @p location with a GPS altitude. */
void
SetFix(MapBlackboard &blackboard, const GeoPoint &location, double altitude);

/** The reach display ("FinalGlideTerrain") with the terrain flag of the
    calculated record. */
void
SetReachDisplay(MapBlackboard &blackboard, unsigned display,
                bool terrain_valid = true);

/** Waypoint arrival heights as straight glides, labels of all. */
void
SetWaypointLabels(MapBlackboard &blackboard, unsigned arrival_display);

} // namespace MapTest
