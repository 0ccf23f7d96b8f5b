#include "Foundation/OS/FileScan.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/Path.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FileScanTest : public testing::Test {
protected:
  fs::path root;

  void SetUp() override {
    root = fs::path(testing::TempDir()) /
      (std::string("file-scan-") +
       testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
    SetPrimaryDataPath(Path(root.c_str()));
  }

  void TearDown() override {
    DeinitialiseDataPath();
    fs::remove_all(root);
  }

  void Touch(const std::string &relative) {
    const fs::path p = root / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
  }

  std::vector<std::string> Names(std::vector<FileType> types,
                                 const char *pattern,
                                 std::vector<std::string> *dirs = nullptr) {
    struct V final : File::Visitor {
      std::vector<std::string> names;
      void Visit(Path, Path name) override { names.emplace_back(name.c_str()); }
    } v;
    VisitFilesOfType(types, pattern, v, dirs);
    std::sort(v.names.begin(), v.names.end());
    return v.names;
  }

  std::string Rel(const std::string &dir) const {
    return fs::relative(dir, root).string();
  }
};

} // namespace

TEST_F(FileScanTest, WaypointAndDetailsVisitEachDirectoryOnce)
{
  Touch("top.txt");
  Touch("waypoints/a.txt");
  Touch("waypoints/details/b.txt");
  Touch("airspace/c.txt");
  Touch("maps/d.txt");

  std::vector<std::string> dirs;
  Names({FileType::WAYPOINT, FileType::WAYPOINTDETAILS}, "*.txt", &dirs);
  std::vector<std::string> rel;
  for (const auto &d : dirs)
    rel.push_back(Rel(d));
  EXPECT_EQ(rel, (std::vector<std::string>{".", "waypoints",
                                           "waypoints/details", "airspace"}));

  /* a missing subdirectory is not visited */
  dirs.clear();
  Names({FileType::TASK}, "*", &dirs);
  EXPECT_EQ(dirs.size(), 1u);
}

TEST_F(FileScanTest, IgnoredProgramFiles)
{
  Touch("zeplor-checklist.txt");
  Touch("user.cup");
  Touch("mine.cup");
  Touch("checklists/other.txt");

  EXPECT_EQ(Names({FileType::CHECKLIST}, "*"),
            (std::vector<std::string>{"mine.cup", "other.txt",
                                      "zeplor-checklist.txt"}));
  EXPECT_EQ(Names({FileType::INPUTEVENTS}, "*"),
            (std::vector<std::string>{"mine.cup"}));
  EXPECT_EQ(Names({FileType::WAYPOINT}, "*.cup"),
            (std::vector<std::string>{"mine.cup"}));

  EXPECT_TRUE(IsIgnoredDataFile("zeplor-rasp.dat", true));
  EXPECT_FALSE(IsIgnoredDataFile("Zeplor.log", false));   // exact names

  /* the log book's and the FLARM range's own files are no airspace */
  Touch("logbook-files.txt");
  Touch("flarm-range.txt");
  Touch("airspace/mine.txt");
  EXPECT_EQ(Names({FileType::AIRSPACE}, "*.txt"),
            (std::vector<std::string>{"mine.txt"}));
  for (const char *own : {"logbook-files.txt", "logbook.csv", "flarm-range.txt",
                          "flights.log", "run-end"})
    EXPECT_TRUE(IsIgnoredDataFile(own, false)) << own;
}

TEST_F(FileScanTest, WithoutSubdirectoryEveryDataPathRecursively)
{
  Touch("deep/down/x.abc");
  std::vector<std::string> dirs;
  EXPECT_EQ(Names({FileType::UNKNOWN}, "*.abc", &dirs),
            (std::vector<std::string>{"x.abc"}));
}

TEST(BackupFilter, Exclusions)
{
  struct Case {
    const char *path;
    bool excluded;
  } const cases[] = {
    {"x.log", true},
    {"X.LOG", true},
    {"logs/deep/x.log", true},
    {"backup.tar", true},
    {"a/b.TAR", true},
    {"cache", true},
    {"cache/tiles/1.png", true},
    {"cache.txt", false},
    {"Cache/x", false},          // the directory is matched exactly
    {"mycache/x", false},
    {"x.log.txt", false},
    {"waypoints/a.cup", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(IsBuiltinBackupExclusion(c.path), c.excluded) << c.path;
}
