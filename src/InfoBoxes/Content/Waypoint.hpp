#pragma once

#include "Base.hpp"
#include "GeodataTypes/Waypoint.hpp"

#include <optional>

struct GeoPoint;
struct InfoBoxSnapshot;
class Angle;

/* home, active and previous waypoint, take-off and ATC radial */

class InfoBoxContentHome : public InfoBoxContent {
public:
  void Update(InfoBoxData &data) noexcept override;
  bool HandleClick() noexcept override;
};

class InfoBoxContentActiveWaypoint : public InfoBoxContent {
public:
  void Update(InfoBoxData &data) noexcept override;
  bool HandleClick() noexcept override;
};

class InfoBoxContentPreviousWaypoint : public InfoBoxContent {
  /** chosen by the pilot; null: the point before the active one */
  WaypointPtr waypoint;

public:
  void Update(InfoBoxData &data) noexcept override;
  bool HandleClick() noexcept override;

  const WaypointPtr &GetChosen() const noexcept {
    return waypoint;
  }
};

void UpdateInfoBoxHomeDistance(InfoBoxData &data) noexcept;
void UpdateInfoBoxATCRadial(InfoBoxData &data) noexcept;
void UpdateInfoBoxTakeoffDistance(InfoBoxData &data) noexcept;
void UpdateInfoBoxHomeAltitudeDiff(InfoBoxData &data) noexcept;

/**
 * The ATC radial of @p location from @p reference (both valid), the
 * declination taken off: "%u°" and the distance in nautical miles.
 */
void
SetATCRadial(InfoBoxData &data, const GeoPoint &location,
             const GeoPoint &reference, Angle declination) noexcept;

/** The home elevation: that of the home waypoint, when it has one. */
[[gnu::pure]] std::optional<double>
GetHomeElevation(const InfoBoxSnapshot &s) noexcept;
