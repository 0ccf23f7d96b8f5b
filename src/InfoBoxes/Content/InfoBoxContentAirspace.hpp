#pragma once

#include "Base.hpp"
#include "Geodata/Airspace/AbstractAirspace.hpp"

#include <span>

struct MoreData;
struct DerivedInfo;
class Airspaces;
class ProtectedAirspaceWarningManager;

/* the nearest airspace, horizontally and vertically */

struct NearestAirspace {
  /** null when nothing was found */
  ConstAirspacePtr airspace;

  /** metres; the vertical one is positive above the aircraft */
  double distance = 0;

  bool IsDefined() const noexcept {
    return airspace != nullptr;
  }
};

/**
 * The nearest airspace within 30 km that counts (for @p warnings, else by
 * its own active flag) and does not contain the aircraft; with an
 * altitude, only those whose band is within 50 m of it.
 */
NearestAirspace
FindNearestAirspaceHorizontal(const MoreData &basic,
                              const DerivedInfo &calculated,
                              const Airspaces &airspaces,
                              const ProtectedAirspaceWarningManager *warnings);

/**
 * The nearest edge above or below the aircraft into an airspace over its
 * position that is enabled for warnings; none without @p warnings.
 */
NearestAirspace
FindNearestAirspaceVertical(const MoreData &basic,
                            const DerivedInfo &calculated,
                            const Airspaces &airspaces,
                            const ProtectedAirspaceWarningManager *warnings);

/** One airspace of the vertical search: its band at the aircraft. */
struct AirspaceBand {
  double base, top;
};

/**
 * The nearest level from @p x, going up or down, at which the aircraft
 * leaves every band it is in and enters one; the index of that band (the
 * first that holds the level), or -1.
 */
int
FindNearestBandEdge(std::span<const AirspaceBand> bands, double x, bool up,
                    double &distance) noexcept;

/** A click shows the details of the airspace shown. */
class InfoBoxNearestAirspaceHorizontal : public InfoBoxContent {
public:
  void Update(InfoBoxData &data) noexcept override;
  bool HandleClick() noexcept override;
};

class InfoBoxNearestAirspaceVertical : public InfoBoxContent {
public:
  void Update(InfoBoxData &data) noexcept override;
  bool HandleClick() noexcept override;
};
