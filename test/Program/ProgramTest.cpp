#include "support/ProgramHarness.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "InfoBoxes/InfoBoxLayout.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "InfoBoxes/InfoBoxWindow.hpp"
#include "Task/File/IGCTask.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>
#include <sys/socket.h>

using namespace std::chrono_literals;

namespace {

const std::string igc_path = ZEPLOR_SHARED_DATA_DIR "/igc/654G6NG1.IGC";

struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb &) const = default;
};

struct Frame {
  PixelSize size{0, 0};
  std::vector<std::uint8_t> rgb;

  Rgb At(int x, int y) const {
    const std::uint8_t *p = &rgb[(std::size_t(y) * size.width + x) * 3];
    return {p[0], p[1], p[2]};
  }

  /** How many different colours the rectangle holds (capped). */
  unsigned Colours(const PixelRect &rc) const {
    std::vector<Rgb> seen;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) {
        const Rgb c = At(x, y);
        if (std::find(seen.begin(), seen.end(), c) == seen.end()) {
          seen.push_back(c);
          if (seen.size() >= 16)
            return 16;
        }
      }
    return seen.size();
  }

  /** Whether every pixel of the rectangle is black. */
  bool Black(const PixelRect &rc) const {
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x)
        if (At(x, y) != Rgb{0, 0, 0})
          return false;
    return true;
  }
};

Frame
ReadFrame(E2E::Program &program)
{
  Frame f;
  f.rgb = program.ReadFrame(f.size);
  return f;
}

/** The UI blackboard's copy of the newest fix, read on the UI thread. */
struct Snapshot {
  MoreData basic;
  DerivedInfo calculated;
};

bool
Read(E2E::Program &program, Snapshot &s)
{
  return program.OnUI([&]{
    const auto &b = GetUIBlackboard();
    s.basic = b.Basic();
    s.calculated = b.Calculated();
  });
}

/**
 * Feeds the fixes of @p indices as a GPS would and waits after each
 * until the calculated record has caught up (the calculation thread runs
 * at most about twice a second), so that no fix is merged away.
 */
void
FeedFixes(E2E::Program &program, const std::vector<E2E::IgcFix> &fixes,
       const std::vector<std::size_t> &indices)
{
  const E2E::IgcFix *previous = nullptr;
  for (const std::size_t i : indices) {
    for (const auto &sentence : E2E::FixSentences(fixes[i], previous, "040516"))
      ASSERT_TRUE(program.SendNMEA(sentence));
    previous = &fixes[i];

    const unsigned want = fixes[i].time;
    ASSERT_TRUE(E2E::Program::WaitFor([&]{
      Snapshot s;
      if (!Read(program, s) || !s.calculated.date_time_local_available)
        return false;
      /* the profile's UTC offset is zero */
      const auto &t = s.calculated.date_time_local;
      return unsigned(t.hour * 3600 + t.minute * 60 + t.second) == want;
    }, 20s)) << "fix " << i << " at " << want << " s never calculated";
  }
}

std::vector<std::size_t>
Range(std::size_t begin, std::size_t end)
{
  std::vector<std::size_t> v;
  for (std::size_t i = begin; i < end; ++i)
    v.push_back(i);
  return v;
}

} // namespace

TEST(Program, FrameShowsInfoBoxesWhereTheLayoutPutsThem)
{
  for (const PixelSize size : {PixelSize{640, 480}, PixelSize{800, 480},
                               PixelSize{480, 640}}) {
    SCOPED_TRACE(testing::Message() << size.width << 'x' << size.height);
    E2E::Program program;
    program.SetWindowSize(size);
    ASSERT_TRUE(program.Start()) << program.Log();

    PixelRect client{};
    InfoBoxLayout::Layout expected{};
    std::vector<PixelRect> boxes;
    PixelRect map_rect{};
    ASSERT_TRUE(program.OnUI([&]{
      auto &w = *GetMainWindow();
      client = w.GetClientRect();
      expected = InfoBoxLayout::CalculateForArea(client,
                                                 InfoBoxManager::GetGeometryInEffect());
      for (unsigned i = 0; i < expected.count; ++i)
        if (const auto *box = InfoBoxManager::GetInfoBox(i))
          boxes.push_back(box->GetPosition());
      if (const auto *map = w.GetMapIfActive())
        map_rect = map->GetPosition();
    }));

    EXPECT_EQ(client.GetWidth(), size.width);
    EXPECT_EQ(client.GetHeight(), size.height);
    ASSERT_GT(expected.count, 0u);
    ASSERT_EQ(boxes.size(), expected.count);
    EXPECT_EQ(map_rect, expected.remaining);

    const Frame frame = ReadFrame(program);
    ASSERT_EQ(frame.size, size);
    EXPECT_GT(frame.Colours({0, 0, int(size.width), int(size.height)}), 2u);
    for (unsigned i = 0; i < expected.count; ++i) {
      SCOPED_TRACE(testing::Message() << "InfoBox " << i);
      EXPECT_EQ(boxes[i], expected.positions[i]);
      /* a box paints its border, title and value: never one flat colour */
      const PixelRect &rc = expected.positions[i];
      ASSERT_GT(rc.GetWidth(), 0);
      ASSERT_GT(rc.GetHeight(), 0);
      EXPECT_FALSE(frame.Black(rc));
      EXPECT_GT(frame.Colours(rc), 1u);
    }
    EXPECT_FALSE(frame.Black(expected.remaining));

    EXPECT_EQ(program.Stop(), 0);
  }
}

TEST(Program, ReplayedFlightReachesRecordsTaskAndMap)
{
  const auto fixes = E2E::ReadIgcFixes(igc_path);
  ASSERT_GT(fixes.size(), 9000u);

  E2E::Program program;
  program.ProfileUtc();
  ASSERT_TRUE(program.Start()) << program.Log();

  /* the declared task of the flight, as the pilot would load it */
  bool committed = false;
  ASSERT_TRUE(program.OnUI([&]{
    auto task = LoadIGCTask(Path(igc_path.c_str()), GetComputerSettings().task);
    if (task != nullptr && backend_components->protected_task_manager)
      committed = backend_components->protected_task_manager->Commit(*task);
  }));
  ASSERT_TRUE(committed);

  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  /* on the ground before take-off (the tow starts at the 17th fix) */
  FeedFixes(program, fixes, Range(0, 12));
  Snapshot s;
  ASSERT_TRUE(Read(program, s));
  EXPECT_FALSE(s.calculated.flight.flying);
  EXPECT_NEAR(s.basic.location.latitude.Degrees(), fixes[11].latitude, 1e-5);
  EXPECT_NEAR(s.basic.location.longitude.Degrees(), fixes[11].longitude, 1e-5);

  /* a climb on tow, fix by fix */
  FeedFixes(program, fixes, Range(12, 60));
  ASSERT_TRUE(Read(program, s));
  {
    const auto &fed = fixes[59], &before = fixes[58];
    EXPECT_TRUE(s.calculated.flight.flying);
    EXPECT_NEAR(s.basic.location.latitude.Degrees(), fed.latitude, 1e-5);
    EXPECT_NEAR(s.basic.location.longitude.Degrees(), fed.longitude, 1e-5);
    EXPECT_TRUE(s.basic.gps_altitude_available);
    EXPECT_NEAR(s.basic.gps_altitude, fed.gps_altitude, 0.5);
    /* without a FLARM, PGRMZ is the barometric altitude */
    EXPECT_TRUE(s.basic.baro_altitude_available);
    EXPECT_NEAR(s.basic.baro_altitude, fed.pressure_altitude, 0.2);
    /* the speed of the last leg fed, sent in knots to a tenth */
    const double leg = GeoPoint(Angle::Degrees(before.longitude),
                                Angle::Degrees(before.latitude))
      .Distance(GeoPoint(Angle::Degrees(fed.longitude),
                         Angle::Degrees(fed.latitude)));
    EXPECT_NEAR(s.basic.ground_speed, leg / (fed.time - before.time), 0.2);

    /* the map centres on the aircraft */
    GeoPoint centre{};
    ASSERT_TRUE(program.OnUI([&]{
      centre = GetMainWindow()->GetMap()->VisibleProjection().GetGeoLocation();
    }));
    EXPECT_LT(centre.Distance(s.basic.location), 50.)
      << centre.latitude.Degrees() << ' ' << centre.longitude.Degrees();
  }

  /* the rest of the flight: every fix near the two turn points, one in
     64 (about four minutes) elsewhere */
  std::vector<GeoPoint> turn_points;
  ASSERT_TRUE(program.OnUI([&]{
    const ProtectedTaskManager::Lease lease(*backend_components->protected_task_manager);
    const OrderedTask &task = lease->GetOrderedTask();
    for (unsigned i = 1; i + 1 < task.TaskSize(); ++i)
      turn_points.push_back(task.GetPoint(i)->GetLocation());
  }));
  ASSERT_EQ(turn_points.size(), 2u);
  std::vector<std::size_t> rest;
  for (std::size_t i = 60; i < fixes.size(); ++i) {
    const GeoPoint p(Angle::Degrees(fixes[i].longitude),
                     Angle::Degrees(fixes[i].latitude));
    if (i % 64 == 0 || i + 1 == fixes.size() ||
        std::any_of(turn_points.begin(), turn_points.end(),
                    [&](const GeoPoint &tp){ return tp.Distance(p) < 1500; }))
      rest.push_back(i);
  }

  unsigned last_index = 0, advances = 0;
  double start_time = -1;
  for (std::size_t begin = 0; begin < rest.size(); begin += 50) {
    FeedFixes(program, fixes,
           {rest.begin() + begin, rest.begin() + std::min(begin + 50, rest.size())});
    ASSERT_TRUE(Read(program, s));
    const auto &stats = s.calculated.ordered_task_stats;
    if (stats.active_index > last_index) {
      advances += stats.active_index - last_index;
      last_index = stats.active_index;
    }
    if (stats.start.time >= 0 && start_time < 0)
      start_time = stats.start.time;
  }

  EXPECT_GE(start_time, 0.) << "the task never started";
  EXPECT_GE(advances, 3u) << "active turn point " << last_index;

  EXPECT_EQ(program.Stop(), 0);
}

TEST(Program, BrokenInputsAreLoggedAndTheRestRuns)
{
  E2E::Program program;
  /* in its own folder: the data layout migration would move it from the
     top and log its new place */
  const std::string damaged = program.DataPath() + "/maps/damaged.zpm";
  std::filesystem::create_directories(program.DataPath() + "/maps");
  std::ofstream(damaged) << "PK\x03\x04 this is not a map file";
  program.Profile("MapFile", damaged);
  program.Profile("AirspaceFile", program.DataPath() + "/absent.txt");
  program.Profile("PortTCPPort", std::to_string(E2E::FreeLoopbackPort(SOCK_STREAM)));
  program.AddFile(ZEPLOR_SHARED_DATA_DIR "/airspace/germany_2026_03.txt", "",
                  "germany.txt");
  program.Profile("AdditionalAirspaceFile", program.DataPath() + "/germany.txt");
  ASSERT_TRUE(program.Start()) << program.Log();

  /* the device is retried by the main timer; every failure is logged */
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    const std::string log = program.Log();
    return log.find("Failed to open map file: " + damaged) != log.npos &&
      log.find("absent.txt") != log.npos &&
      log.find("refused") != log.npos;
  }, 30s)) << program.Log();


  std::size_t airspaces = 0;
  ASSERT_TRUE(program.OnUI([&]{
    if (data_components->airspaces)
      airspaces = data_components->airspaces->GetSize();
  }));
  EXPECT_GT(airspaces, 500u) << program.Log();

  const Frame frame = ReadFrame(program);
  EXPECT_GT(frame.Colours({0, 0, int(frame.size.width), int(frame.size.height)}), 2u);

  EXPECT_EQ(program.Stop(), 0);
}
