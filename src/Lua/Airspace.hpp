#pragma once

#include <string>

struct MoreData;
struct DerivedInfo;
class Airspaces;
class ProtectedAirspaceWarningManager;

namespace Lua {

struct NearestVerticalAirspace {
  std::string name;
  /** metres: positive to a base above, negative to a top below */
  double distance = 0;
  bool found = false;
};

/**
 * The nearest base above or top below the aircraft among the airspaces
 * over its position that warn (without @p warnings: that are active);
 * within 100 km, the earlier of equal ones.
 */
NearestVerticalAirspace
FindNearestVerticalAirspace(const MoreData &basic, const DerivedInfo &calculated,
                            const Airspaces &airspaces,
                            const ProtectedAirspaceWarningManager *warnings);

} // namespace Lua
