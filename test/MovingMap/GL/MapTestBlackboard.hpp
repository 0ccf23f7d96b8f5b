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

void
SetBaseMap(MapBlackboard &blackboard, BaseMapChoice choice);

void
SetLocation(MapBlackboard &blackboard, const GeoPoint &location);

/** FAI areas on, over the leg from @p release to @p far. */
void
SetFAIFlight(MapBlackboard &blackboard, const GeoPoint &release,
             const GeoPoint &far);

} // namespace MapTest
