#include "support/ProgramHarness.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/MapBlackboard.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "InfoBoxes/InfoBoxWindow.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "GlideComputer/CalculationThread.hpp"
#include "GlideComputer/GlideComputer.hpp"
#include "GlideComputer/MergeThread.hpp"
#include "RecordingReplay/IgcReplay.hpp"
#include "RecordingReplay/Replay.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

const std::string igc_path = ZEPLOR_SHARED_DATA_DIR "/igc/654G6NG1.IGC";

struct View {
  MoreData basic;
  DerivedInfo calculated;
  GeoPoint map_aircraft;
  std::string altitude_box;
  double virtual_time = -1;
  bool active = false, fast_forward = false;
};

bool
Read(E2E::Program &program, View &v)
{
  return program.OnUI([&]{
    const auto &b = GetUIBlackboard();
    v.basic = b.Basic();
    v.calculated = b.Calculated();
    v.map_aircraft = GeoPoint::Invalid();
    if (const auto *map = GetMainWindow()->GetMap())
      v.map_aircraft = map->GetBlackboard().Basic().location;

    /* the "Alt Auto" box of the set in effect */
    const auto &panel = GetUISettings().info_boxes.panels[GetUIState().panel_index];
    for (unsigned i = 0; i < InfoBoxSettings::MAX_CONTENTS; ++i)
      if (const auto *box = InfoBoxManager::GetInfoBox(i);
          box != nullptr && panel.contents[i] == 94)
        v.altitude_box = std::string(box->GetData().value);

    if (const auto *replay = backend_components->replay.get()) {
      v.virtual_time = replay->GetVirtualTime();
      v.active = replay->IsActive();
      v.fast_forward = replay->IsFastForwarding();
    }
  });
}

/** The file's position at @p time, linear between its valid fixes. */
GeoPoint
PositionAt(const std::vector<E2E::IgcFix> &fixes, double time)
{
  for (std::size_t i = 1; i < fixes.size(); ++i)
    if (fixes[i].time >= time) {
      const auto &a = fixes[i - 1], &b = fixes[i];
      const double f = b.time > a.time ? (time - a.time) / (b.time - a.time) : 1;
      return GeoPoint::FromDegrees(a.longitude + f * (b.longitude - a.longitude),
                                   a.latitude + f * (b.latitude - a.latitude));
    }
  return GeoPoint::Invalid();
}

/** Where the replay test of the glide computer puts take-off and
    landing: the first and last pair of fixes 15 m/s apart. */
std::pair<double, double>
MovingSpan(const std::string &path)
{
  IgcReplay replay(Path(path.c_str()));
  NMEAInfo record;
  record.Reset();
  GeoPoint last = GeoPoint::Invalid();
  double last_time = -1, first = -1, end = -1;
  while (replay.Update(record)) {
    if (last.IsValid() && record.time > last_time &&
        last.Distance(record.location) / (record.time - last_time) >= 15) {
      if (first < 0)
        first = last_time;
      end = record.time;
    }
    last = record.location;
    last_time = record.time;
  }
  return {first, end};
}

/** The altitude samples of the running glide computer's statistics. */
unsigned
AltitudeSamples(E2E::Program &program)
{
  unsigned n = 0;
  program.OnUI([&]{
    const auto &s = backend_components->glide_computer->GetFlightStatistics();
    const std::lock_guard lock{s.mutex};
    n = s.altitude.GetCount();
  });
  return n;
}

} // namespace

TEST(ProgramReplay, IgcFlightDrivesTheProgramAndGivesWayToTheGps)
{
  std::vector<E2E::IgcFix> fixes;
  for (const auto &f : E2E::ReadIgcFixes(igc_path))
    if (f.valid)
      fixes.push_back(f);
  ASSERT_GT(fixes.size(), 9000u);
  const auto [takeoff, landing] = MovingSpan(igc_path);
  ASSERT_GT(takeoff, 0);

  E2E::Program program;
  program.ProfileUtc();
  program.Profile("AltitudeUnit", "9");  /* m */
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice());

  /* paused right after the start: the first fix shows, nothing more */
  ASSERT_TRUE(program.OnReplay([](Replay &r){
    r.SetTimeScale(0);
    r.Start(Path(igc_path.c_str()));
  }));
  View v;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return Read(program, v) && v.basic.location_available && v.basic.gps.replay;
  }, 20s));
  EXPECT_LT(v.basic.location.Distance(PositionAt(fixes, fixes[0].time)), 5.);

  /* T/O: the first fix moving at 15 m/s */
  ASSERT_TRUE(program.OnReplay([](Replay &r){
    EXPECT_TRUE(r.FastForwardToTakeoff());
  }));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return Read(program, v) && !v.fast_forward && v.virtual_time > takeoff;
  }, 20s));
  EXPECT_NEAR(v.virtual_time, takeoff, 10);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return Read(program, v) && v.basic.time_available &&
      std::fabs(v.basic.time - v.virtual_time) < 0.5;
  }, 20s));
  EXPECT_LT(v.basic.location.Distance(PositionAt(fixes, v.basic.time)), 30.);

  /* x10: the position, the altitude box and the map's aircraft follow
     the file on tow */
  const View at_takeoff = v;
  ASSERT_TRUE(program.OnReplay([](Replay &r){ r.SetTimeScale(10); }));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    std::this_thread::sleep_for(100ms);
    return Read(program, v) && v.basic.time > at_takeoff.basic.time + 60;
  }, 30s)) << v.basic.time;
  const double played = v.basic.time - at_takeoff.basic.time;
  EXPECT_GT(v.basic.location.Distance(at_takeoff.basic.location), 500.);
  EXPECT_LT(v.basic.location.Distance(PositionAt(fixes, v.basic.time)), 60.)
    << "at " << v.basic.time;
  EXPECT_GT(v.basic.nav_altitude, at_takeoff.basic.nav_altitude + 50);
  /* wall time: about a tenth of the flight time played */
  EXPECT_GT(played, 60.);

  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    std::this_thread::sleep_for(100ms);
    return Read(program, v) && v.map_aircraft.IsValid() &&
      v.map_aircraft.Distance(v.basic.location) < 1 &&
      v.altitude_box == std::to_string(int(std::lround(v.basic.nav_altitude)));
  }, 20s)) << v.altitude_box << " vs " << v.basic.nav_altitude;
  EXPECT_NE(v.altitude_box, at_takeoff.altitude_box);

  /* >|: the rest at once, take-off and landing in the flight state */
  ASSERT_TRUE(program.OnReplay([](Replay &r){
    auto &b = *backend_components;
    EXPECT_TRUE(r.PlayRest(*b.merge_thread, *b.calculation_thread, 10));
  }));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return Read(program, v) && !v.fast_forward;
  }, 120s));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return Read(program, v) && v.calculated.flight.landing_time > 0;
  }, 20s));
  EXPECT_TRUE(v.active);
  EXPECT_FALSE(v.calculated.flight.flying);
  /* on the ground: the map and the InfoBoxes are out of circling */
  EXPECT_FALSE(v.calculated.circling.circling);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    DisplayMode mode = DisplayMode::NONE;
    return program.OnUI([&]{ mode = GetUIState().display_mode; }) &&
      mode != DisplayMode::NONE && mode != DisplayMode::CIRCLING;
  }, 10s));
  EXPECT_NEAR(v.calculated.flight.takeoff_time, takeoff, 30);
  EXPECT_NEAR(v.calculated.flight.landing_time, landing, 120);
  EXPECT_NEAR(v.virtual_time, fixes.back().time, 1);

  /* stopped: a GPS fed over TCP shows again */
  ASSERT_TRUE(program.OnReplay([](Replay &r){ r.Stop(); }));
  unsigned second = 0;
  const auto feed = [&](double latitude){
    const std::string time = "1200" + std::string(second % 60 < 10 ? "0" : "") +
      std::to_string(second % 60);
    ++second;
    const std::string lat = latitude > 47 ? "4730.000" : "4700.000";
    program.SendNMEA("GPGGA," + time + "," + lat +
                     ",N,00800.000,E,1,08,0.9,555.0,M,47.0,M,,");
    program.SendNMEA("GPRMC," + time + ",A," + lat +
                     ",N,00800.000,E,0.0,90.0,180626,,");
    std::this_thread::sleep_for(200ms);
  };
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    feed(47);
    return Read(program, v) && v.basic.location_available &&
      !v.basic.gps.replay &&
      v.basic.location.Distance(GeoPoint::FromDegrees(8, 47)) < 1;
  }, 20s));
  EXPECT_FALSE(v.active);

  /* a replay started while the GPS has a fix ends at the next tick, and
     leaves the flight's statistics alone */
  const unsigned samples = AltitudeSamples(program);
  EXPECT_GT(samples, 100u);
  ASSERT_TRUE(program.OnReplay([](Replay &r){
    r.SetTimeScale(1);
    r.Start(Path(igc_path.c_str()));
  }));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    feed(47.5);
    return Read(program, v) && !v.active &&
      v.basic.location.Distance(GeoPoint::FromDegrees(8, 47.5)) < 1;
  }, 20s)) << v.active;
  EXPECT_FALSE(v.basic.gps.replay);
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(AltitudeSamples(program), samples);

  EXPECT_EQ(program.Stop(), 0);
}

/* A flight played through with ">|" fills the flight statistics that the
   barograph and the vario histogram draw, and its end leaves them so. */
TEST(ProgramReplay, PlayedThroughTheStatisticsHoldTheFlight)
{
  const std::string path = ZEPLOR_SHARED_DATA_DIR "/igc/MD_85ugkjj1.IGC";

  E2E::Program program;
  program.ProfileUtc();
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice());

  ASSERT_TRUE(program.OnReplay([&](Replay &r){
    r.SetTimeScale(0);
    r.Start(Path(path.c_str()));
    auto &b = *backend_components;
    EXPECT_TRUE(r.PlayRest(*b.merge_thread, *b.calculation_thread, 10));
  }));
  View v;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return Read(program, v) && !v.fast_forward;
  }, 120s));
  EXPECT_TRUE(v.active);

  struct Counts {
    unsigned altitude = 0, circling = 0, cruise = 0;
    double first_hour = -1, last_hour = -1;
  };
  const auto count = [&]{
    Counts c;
    program.OnUI([&]{
      const auto &s = backend_components->glide_computer->GetFlightStatistics();
      const std::lock_guard lock{s.mutex};
      c.altitude = s.altitude.GetCount();
      c.circling = s.vario_circling_histogram.GetCount();
      c.cruise = s.vario_cruise_histogram.GetCount();
      if (c.altitude > 0) {
        c.first_hour = s.altitude.GetMinX();
        c.last_hour = s.altitude.GetMaxX();
      }
    });
    return c;
  };

  /* a sample a minute over three and a half hours, both histograms */
  const Counts played = count();
  EXPECT_GT(played.altitude, 150u);
  EXPECT_GT(played.last_hour - played.first_hour, 3);
  EXPECT_GT(played.circling, 50u);
  EXPECT_GT(played.cruise, 50u);

  /* the end of the replay keeps them */
  ASSERT_TRUE(program.OnReplay([](Replay &r){ r.Stop(); }));
  std::this_thread::sleep_for(2s);
  const Counts stopped = count();
  EXPECT_GE(stopped.altitude, played.altitude);
  EXPECT_GE(stopped.circling + stopped.cruise, played.circling + played.cruise);

  EXPECT_EQ(program.Stop(), 0);
}
