/*
 * The demo data folder (demo/ in the source tree, copied to the user's
 * data folder on a first run) loads through the program's own readers as
 * the start-up does: the profile names the files, the map file gives the
 * SRTM terrain and its topography layers, the waypoints, airspace and the
 * default task read without errors.
 */

#include "support/LogWatch.hpp"
#include "support/TempDir.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/SettingsLoaders.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/Geo/AtmosphericPressure.hpp"
#include "Foundation/Geo/GeoBounds.hpp"
#include "Foundation/IO/BufferedReader.hpp"
#include "Foundation/IO/FileReader.hpp"
#include "Foundation/IO/ZipArchive.hpp"
#include "Foundation/IO/ZipEntry.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Geodata/Airspace/AirspaceParser.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Airspace/ReadAirspace.hpp"
#include "Geodata/Waypoint/HomeGlue.hpp"
#include "Geodata/Waypoint/WaypointGlue.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Task/Factory/TaskValidationErrors.hpp"
#include "Task/File/DefaultTask.hpp"
#include "Task/File/TaskXml.hpp"
#include "TaskGlide/TaskBehaviour.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/OrderedTaskPoint.hpp"
#include "TerrainDisplay/Topography/TopographyStore.hpp"
#include "Terrain/OpenTerrain.hpp"
#include "Terrain/RasterTerrain.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using TestUtil::LogWatch;
using TestUtil::TempDir;

/** The demo folder copied once, so that nothing is written to the
    source tree. */
const fs::path &
DemoCopy()
{
  static const TempDir dir{"demo-data"};
  static const fs::path copy = [] {
    const fs::path to = dir.Get() / "ZeplorData";
    fs::copy(ZEPLOR_DEMO_DIR, to, fs::copy_options::recursive);
    return to;
  }();
  return copy;
}

bool
StartsWith(std::string_view text, std::string_view prefix)
{
  return text.substr(0, prefix.size()) == prefix;
}

/** The raster of the map file as OpenJPEG's own decoder gives it. */
struct DirectRaster {
  std::vector<int16_t> samples;

  explicit DirectRaster(const char *map_path) {
    std::string jp2;
    {
      const ZipArchive archive(map_path);
      ZipEntry *entry = ZipEntryOpen(&archive, "terrain.jp2");
      if (entry == nullptr)
        throw std::runtime_error("no terrain.jp2");
      char buffer[8192];
      long n;
      while ((n = ZipEntryRead(entry, buffer, 1, sizeof(buffer))) > 0)
        jp2.append(buffer, std::size_t(n));
      ZipEntryClose(entry);
    }

    const TempDir dir{"demo-raster"};
    TestUtil::WriteFile(dir.Get() / "terrain.jp2", jp2);
    const fs::path raw = dir.Get() / "terrain.rawl";
    const std::string cmd = "opj_decompress -i " + (dir.Get() / "terrain.jp2").string() +
      " -o " + raw.string() + " > /dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0)
      throw std::runtime_error("opj_decompress failed");

    const std::string bytes = TestUtil::ReadFile(raw);
    samples.resize(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  }

  /** The sample of the pixel holding @p location. */
  int At(const RasterTerrain &terrain, const GeoPoint &location) const {
    const GeoBounds &b = terrain.GetBounds();
    const unsigned width = terrain.GetMap().GetWidth();
    const unsigned height = terrain.GetMap().GetHeight();
    const double fx = (location.longitude - b.GetWest()).Radians() /
      (b.GetEast() - b.GetWest()).Radians() * width;
    const double fy = (b.GetNorth() - location.latitude).Radians() /
      (b.GetNorth() - b.GetSouth()).Radians() * height;
    const unsigned x = unsigned(fx), y = unsigned(fy);
    EXPECT_LT(x, width);
    EXPECT_LT(y, height);
    return samples.at(std::size_t(y) * width + x);
  }
};

class DemoData : public ::testing::Test {
protected:
  LogWatch log;

  void SetUp() override {
    /* the log stays where LogWatch opened it */
    SetSingleDataPath(DemoCopy().c_str());
    Profile::Clear();
    Profile::Load(Path{(DemoCopy() / "profiles/default.prf").c_str()});
  }

  void TearDown() override {
    Profile::Clear();
    DeinitialiseDataPath();
  }

  static std::unique_ptr<RasterTerrain> OpenDemoTerrain() {
    NullOperationEnvironment env;
    return OpenTerrain(nullptr, Profile::GetPath("MapFile"), env);
  }

  /** The waypoints as the start-up loads them, with the home set. */
  struct LoadedWaypoints {
    Waypoints waypoints;
    WaypointPtr home;
  };

  static void LoadDemoWaypoints(LoadedWaypoints &w) {
    NullOperationEnvironment env;
    ASSERT_TRUE(LoadWaypoints(w.waypoints, nullptr, env));

    ComputerSettings settings;
    settings.SetDefaults();
    Profile::LoadComputerSettings(Profile::GetMap(), settings);
    HomeSettings home = HomeSettings::From(settings);
    w.home = SetHome(w.waypoints, home, false);
  }
};

} // namespace

/* The profile names the demo files by paths inside the data folder, and
   reads without a line it ignores. */
TEST_F(DemoData, ProfileNamesTheDemoFiles)
{
  EXPECT_EQ(log.Count("Ignored line"), 0u);
  EXPECT_EQ(log.Count("Failed to load profile"), 0u);

  const std::string data = DemoCopy().string() + "/";
  std::vector<AllocatedPath> paths;
  paths.push_back(Profile::GetPath("MapFile"));
  for (const char *key : {"WPFileList", "AirspaceFileList"}) {
    auto list = Profile::GetMultiplePaths(key);
    ASSERT_EQ(list.size(), 1u) << key;
    paths.push_back(std::move(list.front()));
  }

  for (const auto &path : paths) {
    ASSERT_FALSE(path.IsNull());
    const std::string s{path.ToStringView()};
    EXPECT_TRUE(StartsWith(s, data)) << s;
    EXPECT_TRUE(fs::is_regular_file(s)) << s;
  }
}

/* The map file's terrain covers the SRTM tile and answers the height of
   the raster at the home field; every waypoint lies on the terrain and
   states the raster's height there as its elevation. */
TEST_F(DemoData, TerrainGivesTheRasterHeights)
{
  const auto terrain = OpenDemoTerrain();
  ASSERT_TRUE(terrain);
  const GeoBounds &b = terrain->GetBounds();
  EXPECT_NEAR(b.GetWest().Degrees(), -121.6, 1e-3);
  EXPECT_NEAR(b.GetEast().Degrees(), -121.4, 1e-3);
  EXPECT_NEAR(b.GetSouth().Degrees(), 47.8, 1e-3);
  EXPECT_NEAR(b.GetNorth().Degrees(), 47.9, 1e-3);

  LoadedWaypoints w;
  LoadDemoWaypoints(w);
  ASSERT_TRUE(w.home);

  const DirectRaster raster{Profile::GetPath("MapFile").c_str()};
  ASSERT_EQ(raster.samples.size(),
            std::size_t(terrain->GetMap().GetWidth()) * terrain->GetMap().GetHeight());

  while (terrain->UpdateTiles(w.home->location, 30000)) {}

  const int expected = raster.At(*terrain, w.home->location);
  EXPECT_GT(expected, 100);
  const TerrainHeight height = terrain->GetTerrainHeight(w.home->location);
  ASSERT_FALSE(height.IsSpecial());
  EXPECT_NEAR(height.GetValue(), expected, 1);

  unsigned count = 0;
  w.waypoints.VisitAll([&](const WaypointPtr &wp) {
    ++count;
    EXPECT_TRUE(b.IsInside(wp->location)) << wp->name;
    ASSERT_TRUE(wp->HasElevation()) << wp->name;
    EXPECT_EQ(std::lround(wp->elevation), raster.At(*terrain, wp->location)) << wp->name;
  });
  EXPECT_EQ(count, 7u);
}

/* The layer list gives four layers; each loads all of its shapes without
   a failure, they lie on the terrain, and every label is a demo name. */
TEST_F(DemoData, TopographyLayersLoad)
{
  const auto terrain = OpenDemoTerrain();
  ASSERT_TRUE(terrain);

  TopographyStore store;
  ASSERT_TRUE(store.Load());
  store.LoadAll();

  EXPECT_EQ(log.Count("topology.tpl"), 0u);
  EXPECT_EQ(log.Count("Failed"), 0u);
  EXPECT_EQ(log.Count("No topography"), 0u);

  struct Expected {
    ShapeKind kind;
    const char *icon;
  };
  const Expected expected[] = {
    {ShapeKind::AREA, ""}, // lakes
    {ShapeKind::LINE, ""}, // rivers
    {ShapeKind::LINE, ""}, // roads
    {ShapeKind::POINT, "town"},
  };
  ASSERT_EQ(store.size(), std::size(expected));

  for (std::size_t i = 0; i < store.size(); ++i) {
    const TopographyFile &file = store[i];
    EXPECT_EQ(file.GetIcon(), expected[i].icon) << i;
    EXPECT_EQ(file.GetLabelField(), 0) << i;
    EXPECT_GT(file.GetShapeCount(), 0u) << i;

    const auto lock = file.Lock();
    EXPECT_EQ(file.GetLoadedCount(), file.GetShapeCount()) << i;
    for (const XShape &shape : file) {
      EXPECT_EQ(shape.GetType(), expected[i].kind) << i;
      const GeoBounds &sb = shape.GetBounds();
      EXPECT_TRUE(terrain->GetBounds().IsInside(sb.GetWest(), sb.GetSouth())) << i;
      EXPECT_TRUE(terrain->GetBounds().IsInside(sb.GetEast(), sb.GetNorth())) << i;
      ASSERT_NE(shape.GetLabel(), nullptr) << i;
      EXPECT_TRUE(StartsWith(shape.GetLabel(), "Demo ")) << shape.GetLabel();
    }
  }
}

/* The waypoint files read without an error (the user's file included),
   and the profile's home is the demo airfield. */
TEST_F(DemoData, WaypointsLoadWithTheHomeField)
{
  LoadedWaypoints w;
  LoadDemoWaypoints(w);

  EXPECT_EQ(log.Count("LoadWaypoints: loaded 7 waypoints"), 1u);
  EXPECT_EQ(log.Count("Failed"), 0u);
  EXPECT_EQ(log.Count("not found"), 0u);

  ASSERT_TRUE(w.home);
  EXPECT_EQ(w.home->name, "Demo Field");
  EXPECT_TRUE(w.home->IsAirport());
  EXPECT_EQ(w.waypoints.GetHome(), w.home);

  w.waypoints.VisitAll([](const WaypointPtr &wp) {
    EXPECT_TRUE(StartsWith(wp->name, "Demo ")) << wp->name;
  });
}

/* The OpenAir file parses without a skipped record, both by itself and
   through the profile's list; no zone covers the home field. */
TEST_F(DemoData, AirspaceParsesWithoutErrors)
{
  Airspaces airspaces;
  {
    FileReader file{Profile::GetMultiplePaths("AirspaceFileList").front()};
    BufferedReader reader{file};
    unsigned errors = 0;
    EXPECT_EQ(AirspaceParser::Parse(airspaces, reader,
                                    [&errors](std::exception_ptr) { ++errors; }),
              0u);
    EXPECT_EQ(errors, 0u);
  }
  airspaces.Optimise();
  EXPECT_EQ(airspaces.GetSize(), 4u);
  for (const auto &a : airspaces.QueryAll())
    EXPECT_TRUE(StartsWith(a.GetAirspace().GetName(), "DEMO ")) << a.GetAirspace().GetName();

  LoadedWaypoints w;
  LoadDemoWaypoints(w);
  ASSERT_TRUE(w.home);
  EXPECT_TRUE(airspaces.QueryInside(w.home->location).empty());

  Airspaces loaded;
  NullOperationEnvironment env;
  ReadAirspace(loaded, AtmosphericPressure::Standard(), env);
  EXPECT_EQ(loaded.GetSize(), 4u);
  EXPECT_EQ(log.Count("Error"), 0u);
}

/* The default task and the named task load over the database's own
   waypoints and are valid racing tasks; writing them again gives the
   same file, so the files are what the task writer makes. */
TEST_F(DemoData, TasksLoadValid)
{
  LoadedWaypoints w;
  LoadDemoWaypoints(w);

  TaskBehaviour behaviour;
  behaviour.SetDefaults();

  std::vector<std::pair<std::string, std::unique_ptr<OrderedTask>>> tasks;
  tasks.emplace_back("Default.tsk", LoadDefaultTask(behaviour, &w.waypoints));
  const std::string named = (DemoCopy() / "tasks/demo.tsk").string();
  tasks.emplace_back("demo.tsk", LoadTaskFile(Path{named.c_str()}, behaviour, &w.waypoints));
  EXPECT_EQ(log.Count("Failed"), 0u);

  const TempDir out{"demo-task"};
  for (const auto &[name, task] : tasks) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->GetFactoryType(), TaskFactoryType::Racing);
    ASSERT_EQ(task->TaskSize(), 5u);
    EXPECT_FALSE(IsError(task->CheckTask()));

    for (unsigned i = 0; i < task->TaskSize(); ++i) {
      const WaypointPtr &wp = task->GetPoint(i)->GetWaypointPtr();
      EXPECT_EQ(w.waypoints.LookupName(wp->name), wp) << i;
    }
    EXPECT_EQ(task->GetPoint(0)->GetWaypointPtr(), w.home);
    EXPECT_EQ(task->GetPoint(4)->GetWaypointPtr(), w.home);

    const fs::path saved = out.Get() / name;
    SaveTask(Path{saved.c_str()}, *task);
    EXPECT_EQ(TestUtil::ReadFile(saved),
              TestUtil::ReadFile(DemoCopy() / "tasks" / name));
  }
}
