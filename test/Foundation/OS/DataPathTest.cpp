#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

/* A temporary folder and environment for one test; restores both and
   empties the data path list afterwards. */
class DataPathTest : public testing::Test {
  std::map<std::string, std::optional<std::string>> saved;

protected:
  fs::path root;

  void SetUp() override {
    root = fs::path(testing::TempDir()) /
      (std::string("data-path-") + testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
    for (const char *name : {"HOME", "XDG_DOCUMENTS_DIR", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
      Unset(name);
  }

  void TearDown() override {
    DeinitialiseDataPath();
    for (const auto &[name, value] : saved) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    fs::remove_all(root);
  }

  void Save(const char *name) {
    if (!saved.contains(name)) {
      const char *v = std::getenv(name);
      saved[name] = v ? std::optional<std::string>{v} : std::nullopt;
    }
  }

  void Set(const char *name, const fs::path &value) {
    Save(name);
    setenv(name, value.c_str(), 1);
  }

  void Unset(const char *name) {
    Save(name);
    unsetenv(name);
  }

  static void Touch(const fs::path &path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x\n";
  }

  std::string Data(const std::string &rest = {}) const {
    return rest.empty() ? (root / "data").string() : (root / "data" / rest).string();
  }
};

std::string
Str(const AllocatedPath &p)
{
  return p.IsNull() ? std::string{"(null)"} : std::string{p.c_str()};
}

} // namespace

TEST_F(DataPathTest, Search)
{
  Set("HOME", root / "home");
  fs::create_directories(root / "home");
  fs::create_directories(root / "bin" / "ZeplorData");
  const std::string exe = (root / "bin" / "zeplor").string();

  /* beside the executable first, the documents folder second; the
     documents folder is not created when the list already has an entry */
  auto paths = FindDataPaths(exe.c_str());
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(Str(paths[0]), (root / "bin" / "ZeplorData").string());
  EXPECT_EQ(Str(paths[1]), (root / "home" / "Documents" / "ZeplorData").string());
  EXPECT_FALSE(fs::exists(root / "home" / "Documents"));

  /* without ZeplorData beside it: the documents folder is the only entry,
     created although its ZeplorData does not exist yet */
  const std::string other_exe = (root / "elsewhere" / "zeplor").string();
  paths = FindDataPaths(other_exe.c_str());
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(Str(paths[0]), (root / "home" / "Documents" / "ZeplorData").string());
  EXPECT_TRUE(fs::is_directory(root / "home" / "Documents"));
  EXPECT_FALSE(fs::exists(root / "home" / "Documents" / "ZeplorData"));

  /* the XDG documents folder wins over $HOME/Documents */
  Set("XDG_DOCUMENTS_DIR", root / "docs");
  paths = FindDataPaths(nullptr);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(Str(paths[0]), (root / "docs" / "ZeplorData").string());

  /* nothing at all */
  Unset("XDG_DOCUMENTS_DIR");
  Unset("HOME");
  EXPECT_TRUE(FindDataPaths(other_exe.c_str()).empty());
  DeinitialiseDataPath();
  try {
    InitialiseDataPath();
    FAIL() << "no error";
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "No data path found");
  }
}

TEST_F(DataPathTest, GivenPathAndDerivedFolders)
{
  Set("HOME", root / "home");

  /* "-datapath": only that path, whether it exists or not */
  SetSingleDataPath(Data().c_str());
  InitialiseDataPath();
  const auto list = GetDataPaths();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(Str(list[0]), Data());
  EXPECT_EQ(GetPrimaryDataPath(), Path(Data().c_str()));

  EXPECT_EQ(GetCachePath(), Path((root / "home" / ".cache" / "Zeplor").c_str()));
  const auto settings = EnsureStoredDirectory();
  EXPECT_EQ(Str(settings), (root / "home" / ".config" / "Zeplor").string());
  EXPECT_TRUE(fs::is_directory(settings.c_str()));

  const auto cache_file = MakeCacheFilePath("tiles.db");
  EXPECT_EQ(Str(cache_file), (root / "home" / ".cache" / "Zeplor" / "tiles.db").string());
  EXPECT_TRUE(fs::is_directory(root / "home" / ".cache" / "Zeplor"));
  EXPECT_TRUE(fs::is_directory(MakeCacheSubdirectory("rasp").c_str()));
  EXPECT_EQ(Str(MakeCachePath("x")), Data("cache/x"));

  /* SetPrimaryDataPath moves an equal entry to the front */
  SetPrimaryDataPath((root / "other").c_str());
  SetPrimaryDataPath(Data().c_str());
  ASSERT_EQ(GetDataPaths().size(), 2u);
  EXPECT_EQ(Str(GetDataPaths()[1]), (root / "other").string());

  /* without any user folder: beside the data directory */
  DeinitialiseDataPath();
  Unset("HOME");
  Set("XDG_CONFIG_HOME", "relative/ignored");
  SetSingleDataPath(Data().c_str());
  InitialiseDataPath();
  EXPECT_EQ(Str(EnsureStoredDirectory()), (root / ".zeplor").string());
  EXPECT_EQ(GetCachePath(), Path(Data("cache").c_str()));

  /* another data folder brings its own cache */
  SetSingleDataPath((root / "other").c_str());
  EXPECT_EQ(GetCachePath(), Path((root / "other" / "cache").c_str()));
}

TEST_F(DataPathTest, UnusableDataFolderIsReported)
{
  Touch(root / "plain-file");
  fs::create_directories(root / "locked");
  fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  fs::create_directories(root / "unreadable");
  fs::permissions(root / "unreadable", fs::perms::owner_write | fs::perms::owner_exec);

  /* the super-user may write and list anything: there the permission
     cases are fine */
  const bool root_user = geteuid() == 0;

  struct Case {
    fs::path path;

    /* the problem's words; null: usable */
    const char *problem;
  };
  const Case cases[] = {
    {root, nullptr},
    {root / "missing", nullptr},
    {root / "missing" / "deeper" / "ZeplorData", nullptr},
    {root / "plain-file", "is not a folder"},
    {root / "plain-file" / "ZeplorData", "cannot be reached"},
    {root / "locked", root_user ? nullptr : "cannot be written"},
    {root / "locked" / "ZeplorData", root_user ? nullptr : "cannot be created"},
    {root / "unreadable", root_user ? nullptr : "cannot be read"},
  };

  for (const Case &c : cases) {
    SCOPED_TRACE(c.path.string());
    const auto problem = CheckDataFolder(c.path.c_str());
    if (c.problem == nullptr) {
      EXPECT_FALSE(problem) << *problem;
      continue;
    }
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("Data path " + c.path.string() + " " + c.problem),
              std::string::npos) << *problem;
  }

  /* the check leaves nothing behind and creates nothing */
  EXPECT_FALSE(fs::exists(root / "missing"));
  fs::permissions(root / "locked", fs::perms::owner_all);
  fs::permissions(root / "unreadable", fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(root / "locked"));
  EXPECT_TRUE(fs::is_empty(root / "unreadable"));
  EXPECT_FALSE(CheckDataPath()) << "no data path";

  /* "-datapath=" naming a regular file: said on standard error, where
     the log cannot go */
  SetSingleDataPath((root / "plain-file").c_str());
  testing::internal::CaptureStderr();
  InitialiseDataPath();
  const std::string stderr_text = testing::internal::GetCapturedStderr();
  const auto problem = CheckDataPath();
  ASSERT_TRUE(problem);
  EXPECT_NE(stderr_text.find(*problem), std::string::npos) << stderr_text;

  /* a usable one says nothing */
  SetSingleDataPath(Data().c_str());
  testing::internal::CaptureStderr();
  InitialiseDataPath();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(DataPathTest, LocalPaths)
{
  SetSingleDataPath("/data");
  EXPECT_EQ(Str(LocalPath("a.txt")), "/data/a.txt");

  struct Case {
    const char *stored;
    const char *expanded;
  };
  static constexpr Case cases[] = {
    {"%LOCAL_PATH%\\x\\y.txt", "/data/x\\y.txt"},
    {"%LOCAL_PATH%/airspace/a.txt", "/data/airspace/a.txt"},
    {"%LOCAL_PATH%\\\\//\\a.txt", "/data/a.txt"},
    {"%LOCAL_PATH%\\", "%LOCAL_PATH%\\"},
    {"%LOCAL_PATH%//", "%LOCAL_PATH%//"},
    {"%LOCAL_PATH%", "%LOCAL_PATH%"},
    {"%LOCAL_PATH%a.txt", "%LOCAL_PATH%a.txt"},
    {"/elsewhere/a.txt", "/elsewhere/a.txt"},
    {"", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(Str(ExpandLocalPath(c.stored)), c.expanded);
  }
  EXPECT_TRUE(ExpandLocalPath(nullptr).IsNull());

  EXPECT_EQ(Str(ContractLocalPath("/data/airspace/a.txt")), "%LOCAL_PATH%/airspace/a.txt");
  EXPECT_TRUE(ContractLocalPath("/database/a.txt").IsNull());
  EXPECT_TRUE(ContractLocalPath("/data").IsNull());
  EXPECT_EQ(Str(ExpandLocalPath(ContractLocalPath("/data/maps/alps.zpm"))), "/data/maps/alps.zpm");
}

TEST_F(DataPathTest, FindingDataFiles)
{
  SetSingleDataPath(Data().c_str());

  /* the subdirectory is created; an empty name gives the data path */
  EXPECT_EQ(Str(GetLocalFilePath(FileType::RASP, "area-rasp.dat")), Data("weather/rasp/area-rasp.dat"));
  EXPECT_TRUE(fs::is_directory(Data("weather/rasp")));
  EXPECT_EQ(Str(GetLocalFilePath(FileType::RASP, "")), Data() + "/");
  EXPECT_TRUE(GetLocalFilePath(FileType::RASP, nullptr).IsNull());
  EXPECT_EQ(Str(GetLocalFilePath(FileType::UNKNOWN, "x")), Data("x"));

  /* nothing exists: the new place */
  EXPECT_EQ(Str(FindDataFile(FileType::AIRSPACE, "a.txt")), Data("airspace/a.txt"));
  EXPECT_TRUE(FindDataFile(FileType::AIRSPACE, "").IsNull());

  /* the old place directly in the data directory */
  Touch(Data("a.txt"));
  EXPECT_EQ(Str(FindDataFile(FileType::AIRSPACE, "a.txt")), Data("a.txt"));

  /* the subdirectory wins */
  Touch(Data("airspace/a.txt"));
  EXPECT_EQ(Str(FindDataFile(FileType::AIRSPACE, "a.txt")), Data("airspace/a.txt"));

  /* further candidates, in order */
  Touch(Data("old-name.txt"));
  static constexpr const char *candidates[] = {"missing.txt", "old-name.txt"};
  EXPECT_EQ(Str(FindExistingFile(FileType::CHECKLIST, "zeplor-checklist.txt", candidates)),
            Data("old-name.txt"));
}

TEST_F(DataPathTest, ResolveStoredPaths)
{
  SetSingleDataPath(Data().c_str());
  const std::string stored = Data("x.txt");

  /* an existing file stays */
  Touch(stored);
  EXPECT_EQ(Str(ResolveDataFilePath(stored.c_str())), stored);

  /* moved into "airspace": found there */
  fs::create_directories(Data("airspace"));
  fs::rename(stored, Data("airspace/x.txt"));
  EXPECT_EQ(Str(ResolveDataFilePath(stored.c_str())), Data("airspace/x.txt"));

  /* copies in two subdirectories: the stored path is kept */
  Touch(Data("waypoints/details/x.txt"));
  EXPECT_EQ(Str(ResolveDataFilePath(stored.c_str())), stored);

  /* FLARM files: two types share one folder, which is no conflict */
  Touch(Data("flarm/zeplor-flarm.txt"));
  EXPECT_EQ(Str(ResolveDataFilePath(Data("zeplor-flarm.txt").c_str())),
            Data("flarm/zeplor-flarm.txt"));

  /* with a type */
  Touch(Data("tasks/t.tsk"));
  EXPECT_EQ(Str(ResolveDataFilePath(Data("t.tsk").c_str(), FileType::TASK)), Data("tasks/t.tsk"));

  /* nothing found, unknown type: unchanged */
  EXPECT_EQ(Str(ResolveDataFilePath(Data("gone.doc").c_str())), Data("gone.doc"));
  /* outside the data directory, or no file name: unchanged */
  EXPECT_EQ(Str(ResolveDataFilePath("/elsewhere/x.txt")), "/elsewhere/x.txt");
  EXPECT_EQ(Str(ResolveDataFilePath((Data() + "/bad:name.txt").c_str())), Data() + "/bad:name.txt");
  EXPECT_TRUE(ResolveDataFilePath(nullptr).IsNull());
}

TEST_F(DataPathTest, MigrateLogBook)
{
  SetSingleDataPath(Data().c_str());
  Touch(Data("logs/logbook.csv"));
  Touch(Data("logs/logbook-files.txt"));

  EXPECT_EQ(Str(MigrateDataFile("logbook.csv")), Data("logbook.csv"));
  EXPECT_TRUE(fs::exists(Data("logbook.csv")));
  EXPECT_TRUE(fs::exists(Data("logbook-files.txt")));
  EXPECT_FALSE(fs::exists(Data("logs/logbook.csv")));

  /* once one is in the data directory, nothing more moves */
  Touch(Data("logs/logbook.csv"));
  MigrateDataFile("logbook.csv");
  EXPECT_TRUE(fs::exists(Data("logs/logbook.csv")));
}
