#pragma once

#include <array>
#include <memory>
#include <string>

class Widget;
class Waypoints;
struct MoreData;
struct DerivedInfo;
struct GeoPoint;

/** "Alt GPS", "Alt Baro", "H AGL" and "Terrain" as the info panel shows
    them: altitudes with their unit, "N/A" where not known. */
std::array<std::string, 4>
GetAltitudeInfoTexts(const MoreData &basic, const DerivedInfo &calculated);

/** "Waypoint" and "Location" of the ATC reference panel: the waypoint
    within 100 m of @p reference and its coordinates, "---" for what is
    not there. */
std::array<std::string, 2>
GetATCReferenceTexts(const GeoPoint &reference, const Waypoints *waypoints);

/* The InfoBox panels of the altitude and the radial to ATC. */

std::unique_ptr<Widget>
CreateAltitudeInfoPanel();

std::unique_ptr<Widget>
CreateAltitudeSetupPanel();

std::unique_ptr<Widget>
CreateATCReferencePanel();

std::unique_ptr<Widget>
CreateATCSetupPanel();
