#include "InfoBoxContentAirspace.hpp"
#include "Dialogs.hpp"
#include "Shared.hpp"
#include "InfoBoxes/Data.hpp"
#include "InfoBoxes/InfoBoxesHooks.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/ToAircraftState.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Airspace/AirspaceWarningManager.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"

#include <algorithm>
#include <array>
#include <optional>

namespace {

constexpr double HORIZONTAL_RANGE = 30000;
constexpr double HORIZONTAL_MARGIN = 50;
constexpr unsigned MAX_BANDS = 64;

/* whether the warning manager (read under a lease held by the caller)
   counts the airspace; without one, its own active flag */
bool
Counts(const AirspaceWarningManager *manager,
       const AbstractAirspace &airspace) noexcept
{
  return manager != nullptr ? manager->IsWarningEnabled(airspace)
    : airspace.IsActive();
}

std::optional<ProtectedAirspaceWarningManager::Lease>
LeaseOf(const ProtectedAirspaceWarningManager *warnings)
{
  if (warnings == nullptr)
    return std::nullopt;
  return std::optional<ProtectedAirspaceWarningManager::Lease>(std::in_place,
                                                               *warnings);
}

} // namespace

NearestAirspace
FindNearestAirspaceHorizontal(const MoreData &basic,
                              const DerivedInfo &calculated,
                              const Airspaces &airspaces,
                              const ProtectedAirspaceWarningManager *warnings)
{
  if (!basic.location_available)
    return {};

  const AircraftState state = ToAircraftState(basic, calculated);
  const bool has_altitude = basic.HasAltitude();
  const GeoPoint &location = basic.location;
  const auto &projection = airspaces.GetProjection();

  const auto lease = LeaseOf(warnings);
  const AirspaceWarningManager *manager = lease ? &**lease : nullptr;

  NearestAirspace nearest;
  airspaces.QueryWithinRange(location, HORIZONTAL_RANGE,
                             [&](const Airspace &value) {
    const AbstractAirspace &a = value.GetAirspace();
    if (!Counts(manager, a) || a.Inside(location))
      return;

    if (has_altitude) {
      const double base = a.GetBase().GetAltitude(state);
      const double top = a.GetTop().GetAltitude(state);
      if (top < basic.nav_altitude - HORIZONTAL_MARGIN ||
          base > basic.nav_altitude + HORIZONTAL_MARGIN)
        return;
    }

    const double distance =
      location.Distance(a.ClosestPoint(location, projection));
    if (!nearest.IsDefined() || distance < nearest.distance) {
      nearest.airspace = value.GetAirspacePtr();
      nearest.distance = distance;
    }
  });

  return nearest;
}

int
FindNearestBandEdge(std::span<const AirspaceBand> bands, double x, bool up,
                    double &distance) noexcept
{
  struct Event {
    double level;
    bool enter;
  };

  std::array<Event, 2 * MAX_BANDS> events;
  std::size_t n_events = 0;
  int n = 0;

  for (const auto &b : bands) {
    if (n_events + 2 > events.size())
      break;

    if (up) {
      if (b.base > x)
        events[n_events++] = {b.base, true};
      if (b.top > x)
        events[n_events++] = {b.top, false};
    } else {
      if (b.top < x)
        events[n_events++] = {b.top, true};
      if (b.base < x)
        events[n_events++] = {b.base, false};
    }

    if (b.base <= x && x <= b.top)
      ++n;
  }

  std::sort(events.begin(), events.begin() + n_events,
            [up](const Event &a, const Event &b) {
              return up ? a.level < b.level : a.level > b.level;
            });

  bool inside = n > 0;
  for (std::size_t i = 0; i < n_events;) {
    const double level = events[i].level;
    for (; i < n_events && events[i].level == level; ++i)
      n += events[i].enter ? 1 : -1;

    if (!inside && n > 0) {
      for (std::size_t j = 0; j < bands.size(); ++j) {
        const auto &b = bands[j];
        if (up ? (b.base <= level && level < b.top)
               : (b.base < level && level <= b.top)) {
          distance = std::abs(level - x);
          return int(j);
        }
      }
      return -1;
    }

    inside = n > 0;
  }

  return -1;
}

NearestAirspace
FindNearestAirspaceVertical(const MoreData &basic,
                            const DerivedInfo &calculated,
                            const Airspaces &airspaces,
                            const ProtectedAirspaceWarningManager *warnings)
{
  if (!basic.location_available || !basic.HasAltitude() || warnings == nullptr)
    return {};

  const AircraftState state = ToAircraftState(basic, calculated);

  std::array<AirspaceBand, MAX_BANDS> bands;
  std::array<ConstAirspacePtr, MAX_BANDS> owners;
  std::size_t n_bands = 0;
  {
    const ProtectedAirspaceWarningManager::Lease lease(*warnings);
    airspaces.QueryInside(basic.location, [&](const Airspace &value) {
      if (n_bands >= MAX_BANDS)
        return;
      const AbstractAirspace &a = value.GetAirspace();
      if (!lease->IsWarningEnabled(a))
        return;
      bands[n_bands] = {a.GetBase().GetAltitude(state),
                        a.GetTop().GetAltitude(state)};
      owners[n_bands] = value.GetAirspacePtr();
      ++n_bands;
    });
  }

  if (n_bands == 0)
    return {};

  const std::span<const AirspaceBand> span(bands.data(), n_bands);
  const double x = basic.nav_altitude;
  double up_distance = 0, down_distance = 0;
  const int up = FindNearestBandEdge(span, x, true, up_distance);
  const int down = FindNearestBandEdge(span, x, false, down_distance);

  if (up >= 0 && (down < 0 || up_distance <= down_distance))
    return {owners[up], up_distance};
  if (down >= 0)
    return {owners[down], -down_distance};
  return {};
}

namespace {

template<typename F>
NearestAirspace
Search(F &&find) noexcept
{
  const Airspaces *airspaces = InfoBoxHooks::get_airspaces();
  if (airspaces == nullptr)
    return {};

  const auto s = GetInfoBoxSnapshot();
  try {
    return find(s.basic, s.calculated, *airspaces,
                InfoBoxHooks::get_airspace_warnings());
  } catch (...) {
    return {};
  }
}

void
SetNearest(InfoBoxData &data, const NearestAirspace &nearest,
           bool vertical) noexcept
{
  if (!nearest.IsDefined()) {
    data.Clear();
    return;
  }
  if (vertical)
    data.SetValueFromArrival(nearest.distance);
  else
    data.SetValueFromDistance(nearest.distance);
  data.SetComment(nearest.airspace->GetName());
}

bool
ShowDetails(const NearestAirspace &nearest) noexcept
{
  if (!nearest.IsDefined())
    return false;
  return RunDialog([&]{
    InfoBoxDialogs::GetWaypointDialogs().ShowAirspaceDetails(nearest.airspace);
  });
}

} // namespace

void
InfoBoxNearestAirspaceHorizontal::Update(InfoBoxData &data) noexcept
{
  SetNearest(data, Search(FindNearestAirspaceHorizontal), false);
}

bool
InfoBoxNearestAirspaceHorizontal::HandleClick() noexcept
{
  /* the search hands out the shared airspace itself, which stays valid
     while the dialog shows it */
  return ShowDetails(Search(FindNearestAirspaceHorizontal));
}

void
InfoBoxNearestAirspaceVertical::Update(InfoBoxData &data) noexcept
{
  SetNearest(data, Search(FindNearestAirspaceVertical), true);
}

bool
InfoBoxNearestAirspaceVertical::HandleClick() noexcept
{
  return ShowDetails(Search(FindNearestAirspaceVertical));
}
