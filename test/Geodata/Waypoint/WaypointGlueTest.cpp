#include "WaypointTestUtil.hpp"
#include "support/ZipBuilder.hpp"
#include "Terrain/TerrainTestUtil.hpp"
#include "Geodata/GeodataHooks.hpp"
#include "Geodata/Waypoint/Factory.hpp"
#include "Geodata/Waypoint/HomeGlue.hpp"
#include "Geodata/Waypoint/WaypointDetails.hpp"
#include "Geodata/Waypoint/WaypointGlue.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Foundation/IO/BufferedReader.hpp"
#include "Foundation/IO/MemoryReader.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include <gtest/gtest.h>

#include <filesystem>

using namespace WaypointTest;

namespace {

const std::string cup_header =
  "name,code,country,lat,lon,elev,style,rwdir,rwlen,rwwidth,freq,desc,userdata,pics\n";

/** the profile's waypoint keys for one test */
struct ProfileKeys {
  ProfileKeys() {
    Clear();
  }

  ~ProfileKeys() {
    Clear();
  }

  static void Clear() {
    for (const char *key : {"WPFileList", "WatchedWPFileList", "MapFile", "AirfieldFileList"})
      Profile::Remove(key);
  }
};

/** the user's file out of the way */
struct NoUserFile {
  std::string path;

  NoUserFile() :path((DataDirectory() / "waypoints/user.cup")) {
    std::filesystem::create_directories(DataDirectory() / "waypoints");
    std::filesystem::remove(path);
    std::filesystem::remove(DataDirectory() / "user.cup");
  }

  ~NoUserFile() {
    std::filesystem::remove(path);
  }
};

std::string
CupRow(const std::string &name, double lat, double lon, const char *elevation = "100m",
       const char *style = "1")
{
  char buffer[256];
  snprintf(buffer, sizeof(buffer), "\"%s\",,,%02d%02d.000N,%03d%02d.000E,%s,%s\n",
           name.c_str(), int(lat), int((lat - int(lat)) * 60 + 0.5),
           int(lon), int((lon - int(lon)) * 60 + 0.5), elevation, style);
  return buffer;
}

} // namespace

/* The primary and watched lists; the map file only when they gave
   nothing; the user's file always. */
TEST(WaypointGlue, LoadWaypoints)
{
  TempDir dir;
  const ProfileKeys keys;
  const NoUserFile no_user;

  WriteFile(dir / "one.cup", cup_header + CupRow("One", 47, 8) + CupRow("Two", 47.5, 8));
  WriteFile(dir / "two.dat", "1,47:10.000N,008:10.000E,500M,T,Three,\n");
  WriteFile(dir / "watched.cup", cup_header + CupRow("Watch", 46, 9));
  WriteFile(dir / "map.zpm", ZipBuilder()
            .Add("waypoints.cup", cup_header + CupRow("MapPoint", 45, 7))
            .Finish());
  WriteFile(no_user.path, cup_header + CupRow("Mine", 45.5, 7.5));

  Profile::Set("WPFileList", (dir / "one.cup") + "|" + (dir / "notes.txt") + "|" +
               (dir / "missing.cup") + "|" + (dir / "two.dat"));
  Profile::Set("WatchedWPFileList", dir / "watched.cup");
  Profile::Set("MapFile", dir / "map.zpm");

  Waypoints waypoints;
  NullOperationEnvironment env;
  waypoints.Append(Waypoint(GeoPoint::FromDegrees(1, 1)));

  {
    const LogWatch log;
    EXPECT_TRUE(LoadWaypoints(waypoints, nullptr, env));
    EXPECT_EQ(log.Count("Failed to read waypoint file: " + (dir / "missing.cup") + ": "), 1u)
      << log.Text();
    EXPECT_EQ(log.Count("Failed to read waypoint file"), 1u) << log.Text();
    EXPECT_EQ(log.Count("LoadWaypoints: loaded 5 waypoints"), 1u) << log.Text();
  }

  EXPECT_EQ(waypoints.size(), 5u);
  EXPECT_TRUE(waypoints.IsOptimised() || waypoints.size() < 2);
  EXPECT_EQ(waypoints.LookupName("MapPoint"), nullptr);

  const auto two = waypoints.LookupName("Two");
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->origin, Waypoint::Origin::Primary);
  EXPECT_EQ(two->file_num, 0);
  EXPECT_EQ(std::string(GetWaypointFilePath(*two).ToStringView()), dir / "one.cup");

  /* the file numbers count only waypoint files, and the path found for
     a waypoint is the file it came from */
  const auto three = waypoints.LookupName("Three");
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(three->file_num, 2);
  EXPECT_EQ(std::string(GetWaypointFilePath(*three).ToStringView()), dir / "two.dat");

  const auto watched = waypoints.LookupName("Watch");
  ASSERT_NE(watched, nullptr);
  EXPECT_EQ(watched->origin, Waypoint::Origin::Watched);
  EXPECT_TRUE(watched->flags.watched);
  EXPECT_EQ(std::string(GetWaypointFilePath(*watched).ToStringView()), dir / "watched.cup");

  const auto mine = waypoints.LookupName("Mine");
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->origin, Waypoint::Origin::User);
  EXPECT_TRUE(GetWaypointFilePath(*mine).IsNull());

  /* only failing files: the map file's waypoints are read (its missing
     "waypoints.zpw" is logged) */
  Profile::Set("WPFileList", dir / "missing.cup");
  Profile::Remove("WatchedWPFileList");
  {
    const LogWatch log;
    EXPECT_TRUE(LoadWaypoints(waypoints, nullptr, env));
    EXPECT_EQ(log.Count("Failed to read waypoint file: waypoints.zpw: "), 1u) << log.Text();
  }
  const auto map_point = waypoints.LookupName("MapPoint");
  ASSERT_NE(map_point, nullptr);
  EXPECT_EQ(map_point->origin, Waypoint::Origin::Map);
  EXPECT_EQ(std::string(GetWaypointFilePath(*map_point).ToStringView()), dir / "map.zpm");
  EXPECT_NE(waypoints.LookupName("Mine"), nullptr);
  EXPECT_EQ(waypoints.size(), 2u);

  /* a map file that does not open */
  Profile::Set("MapFile", dir / "one.cup");
  {
    const LogWatch log;
    EXPECT_FALSE(LoadWaypoints(waypoints, nullptr, env));
    EXPECT_EQ(log.Count("Failed to load waypoints from map file: "), 1u) << log.Text();
  }
  EXPECT_EQ(waypoints.size(), 1u);
}

/* A missing "user.cup" leaves one log line and nothing else. */
TEST(WaypointGlue, MissingUserFile)
{
  const ProfileKeys keys;
  const NoUserFile no_user;

  Waypoints waypoints;
  NullOperationEnvironment env;
  const LogWatch log;
  EXPECT_FALSE(LoadWaypoints(waypoints, nullptr, env));
  EXPECT_TRUE(waypoints.IsEmpty());
  /* the pilot's own file is optional: its absence is no error */
  EXPECT_EQ(log.Count("Failed"), 0u) << log.Text();
  EXPECT_EQ(log.Count(no_user.path), 0u) << log.Text();
  EXPECT_EQ(log.Lines(), 1u) << log.Text();
}

/* Home by id, then by location (100 m), then by the file's flag; the
   team-code reference follows. */
TEST(WaypointGlue, Home)
{
  Waypoints waypoints;
  auto add = [&waypoints](const char *name, double lon, double lat, bool home_flag,
                          std::optional<double> elevation) {
    Waypoint wp(GeoPoint::FromDegrees(lon, lat));
    wp.name = name;
    wp.flags.home = home_flag;
    if (elevation)
      wp.SetElevation(*elevation);
    return waypoints.Append(std::move(wp));
  };
  const auto a = add("A", 8, 47, false, 400.);
  const auto b = add("B", 8.5, 47, false, std::nullopt);
  const auto flagged = add("Flagged", 9, 47, true, 700.);
  waypoints.Optimise();

  std::vector<unsigned> last_used;
  const decltype(last_used_waypoints_add)::Scoped hook(last_used_waypoints_add,
                                                        [&](unsigned id) { last_used.push_back(id); });

  {
    HomeSettings s;
    s.home_waypoint = int(a->id);
    EXPECT_EQ(SetHome(waypoints, s, false), a);
    EXPECT_TRUE(s.home_location_available);
    EXPECT_EQ(s.home_location, a->location);
    EXPECT_TRUE(s.home_elevation_available);
    EXPECT_EQ(s.home_elevation, 400);
    EXPECT_EQ(s.team_code_reference_waypoint, int(a->id));
    EXPECT_EQ(waypoints.GetHome(), a);
    EXPECT_TRUE(a->flags.home);
    EXPECT_EQ(last_used, std::vector<unsigned>{a->id});
  }

  {
    /* a stale id, a location 50 m off B */
    HomeSettings s;
    s.home_waypoint = 77;
    s.home_location_available = true;
    s.home_location = GeoPoint::FromDegrees(8.5, 47.00045);
    s.home_elevation_available = true;
    s.team_code_reference_waypoint = int(flagged->id);
    const LogWatch log;
    EXPECT_EQ(SetHome(waypoints, s, false), b);
    EXPECT_EQ(log.Count("FindHomeId: id=77 not found in 3 waypoints"), 1u) << log.Text();
    EXPECT_EQ(s.home_waypoint, int(b->id));
    EXPECT_FALSE(s.home_elevation_available);
    /* an existing reference stays */
    EXPECT_EQ(s.team_code_reference_waypoint, int(flagged->id));
  }

  {
    /* no home stored: the flag decides */
    HomeSettings s;
    EXPECT_EQ(SetHome(waypoints, s, false), flagged);
    EXPECT_EQ(s.home_waypoint, int(flagged->id));
    EXPECT_EQ(s.home_location, flagged->location);
    EXPECT_TRUE(s.home_location_available);
    EXPECT_EQ(s.home_elevation, 700);
    EXPECT_EQ(s.team_code_reference_waypoint, int(flagged->id));
    EXPECT_FALSE(s.stored_home_missing);
  }

  {
    /* a stored home that is not found (a location matching nothing, or
       an id that another file's waypoint holds now, as when the file
       with home failed to load): home stays unset, no flagged waypoint
       takes its place, and the pilot is told once */
    const struct {
      const char *name;
      int id;
    } cases[] = {
      {"location only", -1},
      {"id of another waypoint", int(a->id)},
    };
    for (const auto &c : cases) {
      SCOPED_TRACE(c.name);
      std::vector<std::string> messages;
      const decltype(add_status_message)::Scoped message_hook(
        add_status_message, [&](const char *text, const char *) {
          messages.emplace_back(text);
        });
      HomeSettings s;
      s.home_waypoint = c.id;
      s.home_location_available = true;
      s.home_location = GeoPoint::FromDegrees(8.5, 47.01);
      EXPECT_EQ(SetHome(waypoints, s, false), nullptr);
      EXPECT_EQ(s.home_waypoint, -1);
      EXPECT_FALSE(s.home_location_available);
      EXPECT_TRUE(s.stored_home_missing);
      EXPECT_EQ(messages, std::vector<std::string>{
          "Home waypoint not found: home is not set."});
    }
  }

  {
    /* reset: the stored id is forgotten */
    HomeSettings s;
    s.home_waypoint = int(a->id);
    s.team_code_reference_waypoint = int(b->id);
    EXPECT_EQ(SetHome(waypoints, s, true), flagged);
    EXPECT_EQ(s.team_code_reference_waypoint, int(flagged->id));
  }

  {
    Waypoints empty;
    HomeSettings s;
    s.home_waypoint = 3;
    s.team_code_reference_waypoint = 5;
    EXPECT_EQ(SetHome(empty, s, false), nullptr);
    /* the stored home is not there: unset, and the reference with it */
    EXPECT_TRUE(s.stored_home_missing);
    EXPECT_EQ(s.team_code_reference_waypoint, -1);
  }
}

/* The start position goes into device records without a fix. */
TEST(WaypointGlue, StartupLocation)
{
  DeviceBlackboard blackboard;
  {
    const std::lock_guard lock{blackboard.mutex};
    NMEAInfo &info = blackboard.SetRealState(1);
    info.location = GeoPoint::FromDegrees(1, 2);
    info.location_available.Update(1.0);
  }

  HomeSettings s;
  s.home_location_available = true;
  s.home_location = GeoPoint::FromDegrees(8, 47);
  s.home_elevation_available = true;
  s.home_elevation = 450;

  const LogWatch log;
  SetStartupLocation(blackboard, s, nullptr);
  EXPECT_EQ(log.Count("Start at home waypoint"), 1u);

  const std::lock_guard lock{blackboard.mutex};
  EXPECT_EQ(blackboard.RealState(0).location, s.home_location);
  EXPECT_EQ(blackboard.RealState(0).gps_altitude, 450);
  EXPECT_FALSE(blackboard.RealState(0).location_available);
  EXPECT_EQ(blackboard.RealState(1).location, GeoPoint::FromDegrees(1, 2));
}

/* Sections of a details file apply to the waypoint found by name or
   short name. */
TEST(WaypointGlue, Details)
{
  Waypoints waypoints;
  Waypoint munich(GeoPoint::FromDegrees(11.5, 48.1));
  munich.name = "Munich Riem";
  munich.shortname = "Munich";
  munich.details = "old";
  munich.files = {"old.jpg"};
  const auto m = waypoints.Append(std::move(munich));
  Waypoint other(GeoPoint::FromDegrees(11.6, 48.2));
  other.name = "Other";
  const auto o = waypoints.Append(std::move(other));
  waypoints.Optimise();

  const std::string text =
    "text before any section\n"
    "[Munich]\n"
    "Tower 118.1\n"
    "  IMAGE=riem.jpg\n"
    "\n"
    "file=ignored.pdf\n"
    "file=\n"
    "Second line\n"
    "image=riem2.jpg\n"
    "[Nowhere]\n"
    "dropped\n"
    "[OTHER]\n"
    "Caf\xe9\n";
  MemoryReader reader(text.data(), text.size());
  BufferedReader buffered(reader);
  ParseWaypointDetails(waypoints, buffered);

  EXPECT_EQ(m->details, "Tower 118.1\nfile=\nSecond line\n");
  EXPECT_EQ(m->files, (std::vector<std::string>{"riem.jpg", "riem2.jpg"}));
  EXPECT_EQ(o->details, "Caf\xc3\xa9\n");
  EXPECT_TRUE(o->files.empty());

  EXPECT_EQ(ParseDetailsSection("[A]"), "A");
  EXPECT_EQ(ParseDetailsSection("[]"), std::string_view{});
  EXPECT_EQ(ParseDetailsSection("[]]").data() != nullptr, true);
  EXPECT_EQ(ParseDetailsSection("A]").data(), nullptr);
  EXPECT_EQ(ParseDetailsSection("[AB").data(), nullptr);
  EXPECT_EQ(ParseDetailsSection("[" + std::string(300, 'x') + "]").size(), 200u);
}

/* Files of "AirfieldFileList" and the map file's "airfields.txt". */
TEST(WaypointGlue, ReadWaypointDetails)
{
  TempDir dir;
  const ProfileKeys keys;
  WriteFile(dir / "details.txt", "[Alpha]\nfrom file\n");
  WriteFile(dir / "map.zpm", ZipBuilder().Add("airfields.txt", "[Beta]\nfrom map\n").Finish());
  Profile::Set("AirfieldFileList", (dir / "details.txt") + "|" + (dir / "missing.txt"));
  Profile::Set("MapFile", dir / "map.zpm");

  Waypoints waypoints;
  Waypoint a(GeoPoint::FromDegrees(8, 47));
  a.name = "Alpha";
  const auto alpha = waypoints.Append(std::move(a));
  Waypoint b(GeoPoint::FromDegrees(9, 47));
  b.name = "Beta";
  const auto beta = waypoints.Append(std::move(b));
  waypoints.Optimise();

  NullOperationEnvironment env;
  const LogWatch log;
  ReadWaypointDetails(waypoints, env);
  EXPECT_EQ(alpha->details, "from file\n");
  EXPECT_EQ(beta->details, "from map\n");
  EXPECT_EQ(log.Count("Failed to read airfield details file " + (dir / "missing.txt")), 1u)
    << log.Text();
}

/* Heights from the terrain for waypoints without a stated elevation, at
   reading and after the terrain has loaded; 0 m from a file stays. */
TEST(WaypointGlue, MissingElevations)
{
  using namespace TerrainTest;
  auto height = [](unsigned x, unsigned y) {
    return x < 20 ? -30001 : int(x * 3 + y);
  };
  FakeCodeStream stream{200, 100, 64, 64, height};
  RasterTerrain terrain{ZipArchive(ZEPLOR_SHARED_DATA_DIR "/terrain/cascades_map.zpm")};
  LoadOverview(terrain.GetMap(), stream, true);

  const GeoPoint p1 = PixelCenter(terrain.GetMap(), 100, 50);
  const GeoPoint p2 = PixelCenter(terrain.GetMap(), 150, 20);
  const GeoPoint water = PixelCenter(terrain.GetMap(), 5, 5);
  ASSERT_EQ(terrain.GetTerrainHeight(p1).GetValue(), 350);

  Waypoints waypoints;
  auto add = [&waypoints](const char *name, const GeoPoint &p, ElevationSource source,
                          double elevation) {
    Waypoint wp(p);
    wp.name = name;
    wp.elevation = elevation;
    wp.elevation_source = source;
    return waypoints.Append(std::move(wp));
  };
  add("None", p1, ElevationSource::None, 0);
  const auto zero = add("Zero", p1, ElevationSource::File, 0);
  add("Stale", p2, ElevationSource::Terrain, 1);
  const auto same = add("Same", p1, ElevationSource::Terrain, 350);
  add("Water", water, ElevationSource::None, 0);
  waypoints.Optimise();

  SetMissingElevations(waypoints, terrain);

  const auto none = waypoints.LookupName("None");
  EXPECT_EQ(none->elevation_source, ElevationSource::Terrain);
  EXPECT_EQ(none->elevation, 350);
  EXPECT_EQ(waypoints.LookupName("Zero"), zero);
  EXPECT_EQ(zero->elevation, 0);
  EXPECT_EQ(zero->elevation_source, ElevationSource::File);
  EXPECT_EQ(waypoints.LookupName("Stale")->elevation, 150 * 3 + 20);
  EXPECT_EQ(waypoints.LookupName("Same"), same);
  EXPECT_FALSE(waypoints.LookupName("Water")->HasElevation());

  /* at reading time, through the factory */
  const WaypointFactory factory(Waypoint::Origin::Primary, &terrain);
  Waypoint wp = factory.Create(p1);
  EXPECT_TRUE(factory.FallbackElevation(wp));
  EXPECT_EQ(wp.elevation, 350);
  Waypoint w2 = factory.Create(water);
  EXPECT_FALSE(factory.FallbackElevation(w2));
  EXPECT_FALSE(w2.HasElevation());
}

/* Imported files: by name, or by the content of a ".txt" file. */
TEST(WaypointGlue, DataDirectoryForFile)
{
  TempDir dir;
  struct Case {
    const char *name;
    const char *content;
    const char *directory;
  };
  for (const auto &c : std::initializer_list<Case>{
         {"a.cup", "", "waypoints"},
         {"b.CUPX", "", "waypoints"},
         {"c.openair", "", "airspace"},
         {"notams.json", "", "cache"},
         {"user_repository_x", "", "cache"},
         {"repository", "", "cache"},
         {"unknown.xyz", "", nullptr},
         {"zeplor-checklist.txt", "AC R\n", "checklists"},
         {"notes.txt", "[X]\nimage=a.jpg\n", "waypoints/details"},
         {"air.txt", "* comment\nAC R\nAN Test\n", "airspace"},
         {"tnp.txt", "TITLE=x\nTYPE=CTA\n", "airspace"},
         {"onetnp.txt", "TITLE=x\n", nullptr},
         {"mixed.txt", "[X]\nimage=a.jpg\nAC R\n", nullptr},
         {"plain.txt", "just text\n", nullptr},
         {"sectiononly.txt", "[X]\ntext\n", nullptr},
       }) {
    WriteFile(dir / c.name, c.content);
    const char *result = GetDataDirectoryForFile((dir / c.name).c_str());
    if (c.directory == nullptr)
      EXPECT_EQ(result, nullptr) << c.name << " " << result;
    else {
      ASSERT_NE(result, nullptr) << c.name;
      EXPECT_STREQ(result, c.directory) << c.name;
    }
  }
  EXPECT_EQ(GetDataDirectoryForFile((dir / "missing.txt").c_str()), nullptr);
}
