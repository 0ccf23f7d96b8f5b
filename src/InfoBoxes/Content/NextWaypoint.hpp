#pragma once

#include "Base.hpp"

class Canvas;
struct NextArrowLook;
class Angle;

/* the contents about the active waypoint of the task */

#define NEXT_WAYPOINT_CONTENT(name) \
  class name : public InfoBoxContentNextWaypointBase { \
  public: \
    void Update(InfoBoxData &data) noexcept override; \
  }

NEXT_WAYPOINT_CONTENT(InfoBoxContentBearing);
NEXT_WAYPOINT_CONTENT(InfoBoxContentNextDistance);
NEXT_WAYPOINT_CONTENT(InfoBoxContentNextAltitudeDiff);
NEXT_WAYPOINT_CONTENT(InfoBoxContentNextAltitudeRequire);
NEXT_WAYPOINT_CONTENT(InfoBoxContentNextWaypoint);
NEXT_WAYPOINT_CONTENT(InfoBoxContentNextGR);
NEXT_WAYPOINT_CONTENT(InfoBoxContentNextETE);
NEXT_WAYPOINT_CONTENT(InfoBoxContentNextETA);
NEXT_WAYPOINT_CONTENT(InfoBoxContentBearingDiff);
NEXT_WAYPOINT_CONTENT(InfoBoxContentNextAltitudeArrival);
NEXT_WAYPOINT_CONTENT(InfoBoxContentNextETEVMG);
NEXT_WAYPOINT_CONTENT(InfoBoxContentNextMC0AltitudeDiff);
NEXT_WAYPOINT_CONTENT(InfoBoxContentRadial);
NEXT_WAYPOINT_CONTENT(InfoBoxContentNextDistanceNominal);
NEXT_WAYPOINT_CONTENT(InfoBoxContentNextETAVMG);
NEXT_WAYPOINT_CONTENT(InfoBoxContentSpeedVMG);

#undef NEXT_WAYPOINT_CONTENT

class InfoBoxContentNextArrow : public InfoBoxContentNextWaypointBase {
public:
  void Update(InfoBoxData &data) noexcept override;
  void OnCustomPaint(Canvas &canvas, const PixelRect &rc) noexcept override;
};

/** The arrow towards the active waypoint, turned by @p angle. */
void
DrawNextArrow(Canvas &canvas, const NextArrowLook &look, const PixelRect &rc,
              Angle angle) noexcept;

/** A frequency of an air-band channel: "{}.{:03} " before the comment. */
[[gnu::const]] bool
IsValidRadioFrequency(unsigned value) noexcept;
