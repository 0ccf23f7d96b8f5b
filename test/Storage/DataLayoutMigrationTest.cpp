#include "Storage/DataLayoutMigration.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "support/LogWatch.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using TestUtil::ReadFile;
using TestUtil::WriteFile;

namespace {

/** A data folder that is the program's only data path. */
class Migration : public ::testing::Test {
protected:
  TestUtil::LogWatch log;  // first: the log stays out of the data folder
  TestUtil::TempDir dir{"migration"};
  fs::path data = dir.Get();

  void SetUp() override {
    SetSingleDataPath(Path{data.c_str()});
    InitialiseDataPath();
    Profile::Clear();
  }

  void TearDown() override {
    DeinitialiseDataPath();
  }

  void Put(const std::string &name, std::string_view content = "x") {
    WriteFile(data / name, content);
  }

  bool Has(const std::string &name) const {
    return fs::exists(data / name);
  }

  bool HasMarker() const {
    return fs::is_regular_file(data / DATA_LAYOUT_MARKER);
  }
};

} // namespace

TEST_F(Migration, TargetOfEachKindOfFile)
{
  const struct {
    const char *name;
    const char *content;
    const char *target;  // null: stays
  } cases[] = {
    {"home.cup", "", "waypoints"},  // waypoints before tasks
    {"HOME.CUP", "", "waypoints"},
    {"alps.openair", "", "airspace"},
    {"de-rasp-2026.dat", "", "weather/rasp"},
    {"turnpoints.dat", "", "waypoints"},
    {"flight.igc", "", "igc"},
    {"race.tsk", "", "tasks"},
    {"ls4.zpp", "", "planes"},
    {"pilot.prf", "", "profiles"},
    {"zeplor-flarm.txt", "not read", "flarm"},
    {"ZEPLOR-CHECKLIST.TXT", "", "checklists"},
    {"Zeplor-7.1.zip", "", "programs"},
    {"notams.json", "", "cache"},
    {"repository", "", "cache"},
    {"user_repository_x", "", "cache"},
    {"regional.txt", "AC R\nAN TMA\n", "airspace"},
    {"spaced.txt", "\n  \n   ac  Q  \n", "airspace"},
    {"tnp.txt", "TITLE=x\nTYPE=CTA\n", "airspace"},
    {"lone-keyword.txt", "TITLE=x\nnotes\n", nullptr},
    {"details.txt", "[Alpha]\nimage=alpha.jpg\nA fine field.\n", "waypoints/details"},
    {"details-file.txt", "[Alpha]\nFILE=alpha.pdf\n", "waypoints/details"},
    {"no-section.txt", "image=alpha.jpg\n[Alpha]\n", nullptr},
    {"section-keyword.txt", "[Alpha]\nimage=a.jpg\nTYPE=x\nmore\n", nullptr},
    {"short-section.txt", "[]\nimage=a.jpg\n", nullptr},
    {"notes.txt", "Tow at ten.\nBring water.\n", nullptr},
    {"empty.txt", "", nullptr},
    {"readme", "", nullptr},
    {"photo.jpg", "", nullptr},
  };

  for (const auto &c : cases) {
    Put(c.name, c.content);
    const char *target = GetMigrationTarget((data / c.name).c_str());
    EXPECT_STREQ(target, c.target) << c.name;
  }

  /* an unreadable ".txt" stays */
  EXPECT_EQ(GetMigrationTarget((data / "missing.txt").c_str()), nullptr);
}

TEST_F(Migration, AirspaceDecidedOnlyWithinTheFirstLines)
{
  std::string text;
  for (unsigned i = 0; i < 64; ++i)
    text += "* comment " + std::to_string(i) + "\n\n";
  Put("late.txt", text + "AC R\n");
  EXPECT_EQ(GetMigrationTarget((data / "late.txt").c_str()), nullptr);

  text.clear();
  for (unsigned i = 0; i < 63; ++i)
    text += "* comment\n\n";
  Put("in-time.txt", text + "AC R\n");
  EXPECT_STREQ(GetMigrationTarget((data / "in-time.txt").c_str()), "airspace");
}

TEST_F(Migration, PlanSkipsTakenDestinationsAndNonFiles)
{
  Put("home.cup");
  Put("alps.openair", "new");
  Put("airspace/alps.openair", "old");
  Put("notes.txt", "plain notes");
  Put(DATA_LAYOUT_MARKER, "");
  fs::create_directory(data / "odd.cup");  // a folder, not a file
  Put("flight.igc");

  const auto plan = BuildMigrationPlan(data.c_str());
  ASSERT_EQ(plan.moves.size(), 2u);
  EXPECT_EQ(plan.unknown, 1u);    // notes.txt
  EXPECT_EQ(plan.conflicts, 1u);  // alps.openair
  EXPECT_EQ(ReadFile(data / "airspace/alps.openair"), "old");

  for (const auto &e : plan.moves) {
    const std::string name = Path(e.source).GetBase().c_str();
    if (name == "home.cup") {
      EXPECT_EQ(e.destination.ToStringView(), (data / "waypoints/home.cup").string());
      EXPECT_EQ(e.type, FileType::WAYPOINT);
    } else {
      EXPECT_EQ(name, "flight.igc");
      /* igc and tasks: not one type */
      EXPECT_EQ(e.type, FileType::UNKNOWN);
    }
  }
}

TEST_F(Migration, TopLevelFilesMoveOnceAndNothingIsOverwritten)
{
  Put("home.cup", "home");
  Put("alps.openair", "alps");
  Put("notams.json", "{}");
  Put("regional.txt", "AC R\nAN TMA\n");
  Put("details.txt", "[Alpha]\nimage=alpha.jpg\n");
  Put("notes.txt", "plain notes");
  Put("taken.cup", "top");
  Put("waypoints/taken.cup", "inside");
  Put("profiles/default.prf",
      "WPFileList=\"%LOCAL_PATH%/home.cup|%LOCAL_PATH%/other.cup\"\n"
      "AirspaceFileList=\"" + (data / "alps.openair").string() + "\"\n");

  MigrateDataLayout(data.c_str());

  for (const char *moved : {"waypoints/home.cup", "airspace/alps.openair",
                            "cache/notams.json", "airspace/regional.txt",
                            "waypoints/details/details.txt"})
    EXPECT_TRUE(Has(moved)) << moved;
  for (const char *gone : {"home.cup", "alps.openair", "notams.json",
                           "regional.txt", "details.txt"})
    EXPECT_FALSE(Has(gone)) << gone;

  EXPECT_EQ(ReadFile(data / "waypoints/home.cup"), "home");
  EXPECT_EQ(ReadFile(data / "notes.txt"), "plain notes");
  EXPECT_EQ(ReadFile(data / "taken.cup"), "top");
  EXPECT_EQ(ReadFile(data / "waypoints/taken.cup"), "inside");
  EXPECT_TRUE(HasMarker());

  /* the profile follows the moves, in its own path form */
  const std::string profile = ReadFile(data / "profiles/default.prf");
  EXPECT_NE(profile.find("WPFileList=\"%LOCAL_PATH%/waypoints/home.cup|%LOCAL_PATH%/other.cup\""),
            profile.npos) << profile;
  EXPECT_NE(profile.find("AirspaceFileList=\"%LOCAL_PATH%/airspace/alps.openair\""),
            profile.npos) << profile;

  /* with the marker, top-level files stay */
  Put("late.cup", "late");
  MigrateDataLayout(data.c_str());
  EXPECT_TRUE(Has("late.cup"));
  EXPECT_FALSE(Has("waypoints/late.cup"));
}

TEST_F(Migration, EmptyFolderWritesTheMarker)
{
  MigrateDataLayout(data.c_str());
  EXPECT_TRUE(HasMarker());
  EXPECT_EQ(fs::file_size(data / DATA_LAYOUT_MARKER), 0u);
}

TEST_F(Migration, AllMovesFailingLeavesNoMarker)
{
  Put("home.cup", "home");
  Put("club.cup", "club");
  Put("waypoints", "a file where the folder should be");

  MigrateDataLayout(data.c_str());

  EXPECT_EQ(log.Count("Data layout migration: all 2 file moves failed"), 1u);
  EXPECT_FALSE(HasMarker());
  EXPECT_EQ(ReadFile(data / "home.cup"), "home");
  EXPECT_EQ(ReadFile(data / "club.cup"), "club");

  /* the next start tries again */
  fs::remove(data / "waypoints");
  MigrateDataLayout(data.c_str());
  EXPECT_TRUE(Has("waypoints/home.cup"));
  EXPECT_TRUE(HasMarker());
}

TEST_F(Migration, PlanesMoveOnEveryStart)
{
  Put(DATA_LAYOUT_MARKER, "");
  Put("profiles/planes/ls4.zpp", "ls4");
  Put("profiles/planes/notes.txt", "not a plane");
  Put("profiles/planes/asg.zpp", "new");
  Put("planes/asg.zpp", "old");
  Put("profiles/a.prf", "PlanePath=\"%LOCAL_PATH%/profiles/planes/ls4.zpp\"\n");
  Put("home.cup", "home");

  MigrateDataLayout(data.c_str());

  EXPECT_EQ(ReadFile(data / "planes/ls4.zpp"), "ls4");
  EXPECT_FALSE(Has("profiles/planes/ls4.zpp"));
  EXPECT_TRUE(Has("profiles/planes/notes.txt"));
  EXPECT_EQ(ReadFile(data / "planes/asg.zpp"), "old");
  EXPECT_EQ(ReadFile(data / "profiles/planes/asg.zpp"), "new");
  EXPECT_TRUE(Has("home.cup"));  // the marker is there

  EXPECT_NE(ReadFile(data / "profiles/a.prf")
            .find("PlanePath=\"%LOCAL_PATH%/planes/ls4.zpp\""), std::string::npos);

  /* a profile that still names a plane an earlier start moved */
  Put("profiles/b.prf", "PlanePath=\"%LOCAL_PATH%/profiles/planes/ls4.zpp\"\n");
  MovePlanesFromProfiles(data.c_str());
  EXPECT_NE(ReadFile(data / "profiles/b.prf")
            .find("PlanePath=\"%LOCAL_PATH%/planes/ls4.zpp\""), std::string::npos);
}

TEST_F(Migration, PlanCountsWhatStays)
{
  Put("task.tsk");
  Put("mylist.cup");
  Put("notes.bin", "?");
  Put(DATA_LAYOUT_MARKER, "");
  Put("tasks/inner.tsk");       // in a folder: never planned
  Put("waypoints/mylist2.cup");
  Put("mylist2.cup", "loose");  // its place is taken

  const auto plan = BuildMigrationPlan(data.c_str());
  std::vector<std::string> moves;
  for (const auto &e : plan.moves)
    moves.push_back(Path(e.destination).RelativeTo(Path{data.c_str()}).c_str());
  std::sort(moves.begin(), moves.end());
  EXPECT_EQ(moves, (std::vector<std::string>{"tasks/task.tsk",
                                             "waypoints/mylist.cup"}));
  EXPECT_EQ(plan.unknown, 1u);
  EXPECT_EQ(plan.conflicts, 1u);
}

TEST_F(Migration, OrganizeNeverReplacesAFileThatAppearedMeanwhile)
{
  Put("home.cup", "loose");
  Put("club.cup", "club");
  Put("profiles/p.prf", "WPFileList=\"%LOCAL_PATH%/home.cup|%LOCAL_PATH%/club.cup\"\n");
  Profile::SetFiles((data / "profiles/p.prf").c_str());
  Profile::LoadCurrent();

  const auto plan = BuildMigrationPlan(data.c_str());
  ASSERT_EQ(plan.moves.size(), 2u);
  Put("waypoints/home.cup", "arrived");

  const auto counts = ApplyOrganizePlan(plan);
  EXPECT_EQ(counts.organized, 1u);
  EXPECT_EQ(counts.failed, 1u);
  EXPECT_TRUE(counts.profile_changed);
  EXPECT_EQ(ReadFile(data / "waypoints/home.cup"), "arrived");
  EXPECT_EQ(ReadFile(data / "home.cup"), "loose");
  EXPECT_EQ(ReadFile(data / "waypoints/club.cup"), "club");
  /* only the file that moved is renamed in the profile */
  EXPECT_STREQ(Profile::Get("WPFileList"),
               "%LOCAL_PATH%/home.cup|%LOCAL_PATH%/waypoints/club.cup");
  EXPECT_FALSE(HasMarker());
}

TEST_F(Migration, MovingTheCurrentProfileMakesTheMovedFileCurrent)
{
  Put("pilot.prf", "PilotName=\"Anna\"\n");
  Profile::SetFiles((data / "pilot.prf").c_str());
  Profile::LoadCurrent();

  fs::create_directories(data / "profiles");
  fs::rename(data / "pilot.prf", data / "profiles/pilot.prf");
  EXPECT_TRUE(RelocateProfilePaths(Path{(data / "pilot.prf").c_str()},
                                   Path{(data / "profiles/pilot.prf").c_str()}));
  EXPECT_EQ(Profile::GetCurrentPath(), Path{(data / "profiles/pilot.prf").c_str()});

  /* the next save goes to the new place */
  Profile::Set("PilotName", "Berta");
  Profile::Save();
  EXPECT_FALSE(Has("pilot.prf"));
  EXPECT_NE(ReadFile(data / "profiles/pilot.prf").find("PilotName=\"Berta\""),
            std::string::npos);

  /* a file nothing names changes nothing */
  Put("other.cup");
  EXPECT_FALSE(RelocateProfilePaths(Path{(data / "other.cup").c_str()},
                                    Path{(data / "waypoints/other.cup").c_str()}));
}
