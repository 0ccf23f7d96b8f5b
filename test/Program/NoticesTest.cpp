#include "support/ProgramHarness.hpp"
#include "Shell/Components.hpp"
#include "Device/Descriptor/DeviceHooks.hpp"
#include "Device/FLARM/FlarmRangeFile.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/Path.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Airspace/AirspaceWarningManager.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "Geodata/Airspace/ReadAirspace.hpp"
#include "GlideComputer/GlideComputer.hpp"
#include "Shell/MainWindow.hpp"
#include "TaskGlide/AircraftState.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

const std::string AIRSPACE_FILE =
  ZEPLOR_SHARED_DATA_DIR "/airspace/germany_2026_03.txt";

/** The glide-computer events as the program queues them. */
struct EventLog {
  std::mutex mutex;
  std::vector<unsigned> events;

  decltype(queue_glide_computer_event)::Scoped hook{
    queue_glide_computer_event, [this](unsigned code) {
      const std::lock_guard lock{mutex};
      events.push_back(code);
    }};

  std::vector<unsigned> Get() {
    const std::lock_guard lock{mutex};
    return events;
  }
};

AircraftState
LevelAt(const GeoPoint &p, double altitude)
{
  AircraftState s;
  s.Reset();
  s.location = p;
  s.altitude = altitude;
  s.flying = true;
  return s;
}

struct Target {
  std::string name;
  GeoPoint centre;
};

/**
 * A warned airspace around 1200 to 1400 m, entered from the west, whose
 * approach starts 4 km west of its centre with no warned airspace within
 * 3 km of the start.
 */
Target
FindTarget()
{
  Airspaces airspaces;
  NullOperationEnvironment env;
  ReadAirspaceFileWithProgress(airspaces, Path(AIRSPACE_FILE.c_str()), env);
  airspaces.Optimise();

  AirspaceWarningConfig config;
  config.SetDefaults();
  const AirspaceWarningManager manager(config, airspaces);

  std::vector<const AbstractAirspace *> warned;
  for (const Airspace &value : airspaces.QueryAll()) {
    const auto &a = value.GetAirspace();
    if (a.IsActive() && manager.IsClassWarningEnabled(a))
      warned.push_back(&a);
  }

  auto near_any = [&](const GeoPoint &p) {
    for (const auto *a : warned)
      for (double altitude : {1200., 1400.})
        for (double d : {0., 3000.})
          for (double b = 0; b < 360; b += 45)
            if (a->Inside(LevelAt(GeoVector(d, Angle::Degrees(b)).EndPoint(p),
                                  altitude)))
              return true;
    return false;
  };

  std::vector<Target> candidates;
  for (const auto *a : warned) {
    const GeoPoint c = a->GetCenter();
    if (!a->Inside(LevelAt(c, 1200)) || !a->Inside(LevelAt(c, 1400)))
      continue;
    const GeoPoint start = GeoVector(4000, Angle::Degrees(270)).EndPoint(c);
    if (a->Inside(start) || near_any(start))
      continue;
    candidates.push_back({a->GetName(), c});
  }

  std::sort(candidates.begin(), candidates.end(),
            [](const Target &a, const Target &b) { return a.name < b.name; });
  return candidates.empty() ? Target{} : candidates.front();
}

/** The PFLAA and PFLAU reports of the FLARM capture, in order. */
std::vector<std::string>
FlarmReports()
{
  std::ifstream file(ZEPLOR_SHARED_DATA_DIR "/nmea/PowerMouse_Simulation_S1.txt");
  std::vector<std::string> reports;
  std::string line;
  while (std::getline(file, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
      line.pop_back();
    if (line.starts_with("$PFLAA") || line.starts_with("$PFLAU"))
      reports.push_back(line);
  }
  return reports;
}

/**
 * A GPS every 2 s (RMC and GGA), each fix sent once the calculated
 * record has caught up with the one before; FLARM reports mixed in.
 */
class Flight {
  E2E::Program &program;
  GeoPoint location;
  Angle heading = Angle::Degrees(90);
  double altitude = 1200;
  unsigned time = 11 * 3600;
  E2E::IgcFix last{};
  bool have_last = false;

  std::vector<std::string> flarm;
  std::size_t next_flarm = 0;

public:
  bool with_flarm = false;

  Flight(E2E::Program &_program, GeoPoint start)
    :program(_program), location(start), flarm(FlarmReports()) {}

  const GeoPoint &GetLocation() const noexcept {
    return location;
  }

  /** Turns at once towards @p p. */
  void Towards(const GeoPoint &p) noexcept {
    heading = location.Bearing(p);
  }

  /** @p fixes at @p speed m/s turning @p turn deg/s, climbing @p climb. */
  void Fly(unsigned fixes, double speed, double turn, double climb) {
    for (unsigned i = 0; i < fixes; ++i) {
      for (unsigned j = 0; j < 10; ++j) {
        heading = (heading + Angle::Degrees(turn * 0.2)).AsBearing();
        location = GeoVector(speed * 0.2, heading).EndPoint(location);
      }
      altitude += climb * 2;
      time += 2;

      E2E::IgcFix fix{time, location.latitude.Degrees(),
                      location.longitude.Degrees(),
                      int(altitude), int(altitude), true};
      const auto sentences = E2E::FixSentences(fix, have_last ? &last : nullptr,
                                               "180526");
      ASSERT_TRUE(program.SendNMEA(sentences[0]));
      ASSERT_TRUE(program.SendNMEA(sentences[1]));
      if (with_flarm && !flarm.empty()) {
        /* the report pair of one second of the capture */
        for (unsigned k = 0; k < 2; ++k) {
          ASSERT_TRUE(program.SendNMEA(flarm[next_flarm]));
          next_flarm = (next_flarm + 1) % flarm.size();
        }
      }
      last = fix;
      have_last = true;

      ASSERT_TRUE(E2E::WaitForCalculatedTime(program, time)) << "fix at " << time << " s never calculated";
    }
  }
};

/** The state of the named airspace's warning; NONE without one. */
AirspaceWarning::State
WarningState(E2E::Program &program, const std::string &name)
{
  AirspaceWarning::State state = AirspaceWarning::NONE;
  program.OnUI([&]{
    if (const auto *warnings = GetAirspaceWarnings()) {
      const ProtectedAirspaceWarningManager::Lease lease(*warnings);
      for (const auto &w : *lease)
        if (w.GetAirspace().GetName() == name)
          state = w.GetState();
    }
  });
  return state;
}

std::ptrdiff_t
FirstIndex(const std::vector<unsigned> &events, unsigned code)
{
  const auto i = std::find(events.begin(), events.end(), code);
  return i == events.end() ? -1 : i - events.begin();
}

std::string
ReadWhole(const std::string &path)
{
  std::ifstream file(path, std::ios::binary);
  std::stringstream s;
  s << file.rdbuf();
  return s.str();
}

} // namespace

TEST(Program, FlightIntoAirspaceRaisesEventsWarnsAndKeepsTheFlarmRange)
{
  const Target target = FindTarget();
  ASSERT_FALSE(target.name.empty()) << "no airspace to fly into";

  EventLog log;
  std::string range_text;

  {
    E2E::Program program;
    program.ProfileUtc();
    program.Profile("AirspaceWarn", "1");
    program.AddFile(AIRSPACE_FILE, "", "germany.txt");
    program.Profile("AdditionalAirspaceFile", program.DataPath() + "/germany.txt");
    ASSERT_TRUE(program.Start()) << program.Log();
    ASSERT_TRUE(program.WaitForDevice()) << program.Log();

    Flight flight(program,
                  GeoVector(4000, Angle::Degrees(270)).EndPoint(target.centre));
    flight.with_flarm = true;

    /* airborne, two circles, straight again */
    flight.Fly(8, 25, 0, 0);
    flight.Fly(24, 25, 15, 1.5);
    flight.Fly(13, 25, 0, -1);

    /* east into the airspace, on to its centre */
    flight.Towards(target.centre);
    for (unsigned i = 0; i < 200; ++i) {
      flight.Fly(1, 60, 0, -0.5);
      if (GeoVector(flight.GetLocation(), target.centre).distance < 200)
        break;
    }
    flight.Fly(2, 40, 0, 0);

    EXPECT_TRUE(E2E::Program::WaitFor([&]{
      return WarningState(program, target.name) == AirspaceWarning::INSIDE;
    }, 10s)) << target.name << "\n" << program.Log();

    /* standing still: landed */
    flight.Fly(18, 0, 0, 0);
    ASSERT_TRUE(E2E::Program::WaitFor([&]{
      const auto events = log.Get();
      return std::find(events.begin(), events.end(), GCE_LANDING) != events.end();
    }, 10s));
    EXPECT_EQ(WarningState(program, target.name), AirspaceWarning::INSIDE);

    const std::string range_file = program.DataPath() + "/flarm-range.txt";
    ASSERT_TRUE(E2E::Program::WaitFor([&]{
      return std::filesystem::exists(range_file);
    }, 10s)) << "no FLARM range file after the landing";
    range_text = ReadWhole(range_file);

    EXPECT_EQ(program.Stop(), 0);
  }

  const auto events = log.Get();
  std::vector<std::ptrdiff_t> order;
  for (unsigned code : {GCE_TAKEOFF, GCE_FLIGHTMODE_CLIMB, GCE_FLIGHTMODE_CRUISE,
                        GCE_AIRSPACE_NEAR, GCE_AIRSPACE_ENTER, GCE_LANDING})
    order.push_back(FirstIndex(events, code));

  std::string seen;
  for (unsigned e : events)
    seen += std::string(glide_computer_event_names[e]) + " ";
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_GE(order[i], 0) << i << ": " << seen;
    if (i > 0) {
      EXPECT_LT(order[i - 1], order[i]) << i << ": " << seen;
    }
  }
  EXPECT_NE(FirstIndex(events, GCE_FLARM_TRAFFIC), -1) << seen;

  /* the next start reads the estimate back */
  ASSERT_FALSE(range_text.empty());
  E2E::Program next;
  {
    std::ofstream(next.DataPath() + "/flarm-range.txt", std::ios::binary)
      << range_text;
  }
  ASSERT_TRUE(next.Start()) << next.Log();
  unsigned samples = 0;
  ASSERT_TRUE(next.OnUI([&]{
    FlarmRangeStore &store =
      backend_components->glide_computer->GetFlarmRangeStore();
    const std::lock_guard lock{store.mutex};
    for (const auto &s : store.estimate.sectors)
      samples += s.total;
  }));
  EXPECT_GT(samples, 0u) << range_text;
  EXPECT_EQ(next.Stop(), 0);
}

