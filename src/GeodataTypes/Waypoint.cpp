#include "Waypoint.hpp"

#include <array>

const char *
GetWaypointTypeText(Waypoint::Type type) noexcept
{
  static constexpr std::array<const char *, Waypoint::NUM_TYPES> texts{
    "Turnpoint",
    "Airport",
    "Landable",
    "Mountain Top",
    "Mountain Pass",
    "Bridge",
    "Tunnel",
    "Tower",
    "Power Plant",
    "Transmitter Mast",
    "Thermal hotspot",
    "Marker",
    "VOR",
    "NDB",
    "Dam",
    "Castle",
    "Intersection",
    "Control Point",
    "PG Take Off",
    "PG Landing Zone",
  };

  const unsigned i = unsigned(type);
  return i < texts.size() ? texts[i] : "Unknown";
}
