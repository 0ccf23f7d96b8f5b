#include "AirspaceTestUtil.hpp"
#include "Geodata/Airspace/AirspaceWarningManager.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "TaskGlide/TaskStats.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

using namespace AirspaceTest;

namespace {

const Parsed &
Germany()
{
  static const auto parsed = [] {
    auto p = std::make_unique<Parsed>();
    std::ifstream file(ZEPLOR_SHARED_DATA_DIR "/airspace/germany_2026_03.txt",
                       std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    ParseText(*p, text.str());
    return p;
  }();
  return *parsed;
}

AircraftState
Fix(const GeoPoint &p, double time)
{
  AircraftState s;
  s.Reset();
  s.location = p;
  s.altitude = 1200;
  s.altitude_agl = 1000;
  s.ground_speed = s.true_airspeed = 40;
  s.track = Angle::Degrees(90);
  s.time = time;
  s.flying = true;
  return s;
}

/** Level flights east at 1200 m through the middle of several warned
    airspaces, one fix a second, each starting 8 km west of one. */
std::vector<std::vector<AircraftState>>
Flights(const Airspaces &airspaces)
{
  AirspaceWarningSettings settings;
  settings.SetDefaults();
  const AirspaceWarningManager classes(settings, airspaces);

  std::vector<ConstAirspacePtr> targets;
  for (const Airspace &value : airspaces.QueryAll()) {
    const auto &a = value.GetAirspace();
    const auto here = Fix(a.GetCenter(), 0);
    if (a.IsActive() && classes.IsClassWarningEnabled(a) &&
        a.Inside(a.GetCenter()) && a.InsideBand(here) &&
        !a.Inside(FindLatitudeLongitude(a.GetCenter(), Angle::Degrees(270), 8000)))
      targets.push_back(value.GetAirspacePtr());
  }
  std::sort(targets.begin(), targets.end(), [](const auto &a, const auto &b) {
    return a->GetName() < b->GetName();
  });
  if (targets.size() > 8)
    targets.resize(8);

  std::vector<std::vector<AircraftState>> flights;
  for (const auto &t : targets) {
    std::vector<AircraftState> track;
    GeoPoint p = FindLatitudeLongitude(t->GetCenter(), Angle::Degrees(270), 8000);
    for (int i = 0; i < 400; ++i) {
      track.push_back(Fix(p, 36000 + i));
      p = FindLatitudeLongitude(p, Angle::Degrees(90), 40);
    }
    flights.push_back(std::move(track));
  }
  return flights;
}

} // namespace

TEST(AirspaceWarningFlight, RealCountryFile)
{
  const Airspaces &airspaces = Germany().airspaces;
  ASSERT_FALSE(airspaces.IsEmpty());

  AirspaceWarningSettings settings;
  settings.SetDefaults();
  TaskStats task;
  task.Reset();
  task.task_valid = false;

  const auto flights = Flights(airspaces);
  ASSERT_GE(flights.size(), 3u);

  for (const bool with_polar : {true, false}) {
   unsigned inside_checked = 0, entries_checked = 0;
   for (const auto &track : flights) {
    SCOPED_TRACE(with_polar ? "polar" : "no polar");
    const GlidePolar polar = with_polar ? GlidePolar(1) : GlidePolar::Invalid();
    AirspaceWarningManager manager(settings, airspaces);
    manager.Reset(track.front());

    /* the state each airspace had in the previous fix */
    std::map<const AbstractAirspace *, AirspaceWarning::State> previous;
    std::set<const AbstractAirspace *> entered;
    std::map<const AbstractAirspace *, std::size_t> last_predicted;

    for (std::size_t i = 0; i < track.size(); ++i) {
      const auto &state = track[i];
      manager.Update(state, polar, task, false, 1);

      std::map<const AbstractAirspace *, AirspaceWarning::State> now;
      for (const auto &w : manager)
        now[&w.GetAirspace()] = w.GetState();

      for (const Airspace &value : airspaces.QueryInside(state)) {
        const AbstractAirspace &a = value.GetAirspace();
        if (!a.IsActive() || !manager.IsClassWarningEnabled(a))
          continue;
        SCOPED_TRACE(a.GetName());
        EXPECT_EQ(now[&a], AirspaceWarning::INSIDE) << "fix " << i;
        ++inside_checked;

        /* entries in the first warning time of a flight had no time to be
           predicted (the filter starts at rest) */
        if (entered.insert(&a).second && i >= settings.warning_time &&
            a.InsideBand(track[i - 1]) && !a.Inside(track[i - 1].location)) {
          /* entered through the side: warned within the warning time
             before (close to the border the flat grid of about 111 m
             may already count the aircraft as on the border) */
          const auto last = last_predicted.find(&a);
          EXPECT_TRUE(last != last_predicted.end() &&
                      last->second + settings.warning_time >= i) << "fix " << i;
          ++entries_checked;
        }
      }
      for (const auto &[airspace, s] : now)
        if (AirspaceWarning::IsPredicted(s))
          last_predicted[airspace] = i;
      previous = std::move(now);
    }
   }

    EXPECT_GT(inside_checked, 0u);
    EXPECT_GT(entries_checked, 0u);
  }
}

TEST(AirspaceWarningFlight, AcknowledgedStaysQuiet)
{
  const Airspaces &airspaces = Germany().airspaces;
  AirspaceWarningSettings settings;
  settings.SetDefaults();
  settings.acknowledgement_time = 20;
  TaskStats task;
  task.Reset();
  task.task_valid = false;
  const GlidePolar polar(1);

  const auto flights = Flights(airspaces);
  std::vector<AircraftState> track;
  for (const auto &f : flights)
    track.insert(track.end(), f.begin(), f.end());
  AirspaceWarningManager manager(settings, airspaces);
  manager.Reset(track.front());

  /* acknowledged at: fix number, and whether inside */
  std::map<const AbstractAirspace *, std::pair<std::size_t, bool>> acked;
  unsigned quiet_checked = 0;
  for (std::size_t i = 0; i < track.size(); ++i) {
    manager.Update(track[i], polar, task, false, 1);
    std::vector<ConstAirspacePtr> to_ack;
    for (const auto &w : manager) {
      const auto it = acked.find(&w.GetAirspace());
      if (it == acked.end()) {
        if (w.IsActiveUnacknowledged())
          to_ack.push_back(w.GetAirspacePtr());
        continue;
      }
      const auto [when, inside] = it->second;
      const bool same_kind = inside == (w.GetState() == AirspaceWarning::INSIDE);
      if (same_kind && w.GetState() != AirspaceWarning::NONE && i - when < 20) {
        EXPECT_FALSE(w.IsUnacknowledged()) << w.GetAirspace().GetName() << " fix " << i;
        ++quiet_checked;
      }
    }
    for (auto &a : to_ack) {
      acked[a.get()] = {i, manager.FindWarning(*a)->GetState() == AirspaceWarning::INSIDE};
      manager.Acknowledge(*a);
    }
  }
  EXPECT_GT(acked.size(), 0u);
  EXPECT_GT(quiet_checked, 0u);
}
