#include "Dialogs/Config/SaveOperations.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

/** A data directory of its own and an empty profile. */
struct DataDir {
  fs::path root = fs::temp_directory_path() /
    ("zeplor-save-" + std::to_string(::getpid()));

  DataDir() {
    fs::create_directories(root / "waypoints");
    SetSingleDataPath(root.c_str());
    Profile::Clear();
  }

  ~DataDir() {
    Profile::Clear();
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  std::string Inside(const char *name) const {
    return (root / name).string();
  }
};

} // namespace

TEST(SaveOperations, FileValueStoresLocalPathsContracted)
{
  DataDir dir;
  const std::string inside = dir.Inside("waypoints/home.cup");
  const std::string outside = "/srv/elsewhere/home.cup";

  struct Case {
    std::string selected;
    std::string stored;
  };
  const Case cases[] = {
    {inside, ContractLocalPath(Path(inside.c_str())).c_str()},
    {outside, outside},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.selected);
    EXPECT_TRUE(SaveFileValue(Path(c.selected.c_str()), "MapFile"));
    EXPECT_STREQ(Profile::Get("MapFile"), c.stored.c_str());
    /* the same file again is no change */
    EXPECT_FALSE(SaveFileValue(Path(c.selected.c_str()), "MapFile"));
  }
}

TEST(SaveOperations, FileListJoinsSkipsEmptyAndEmptiesOnce)
{
  DataDir dir;
  const std::string a = dir.Inside("waypoints/a.cup");
  const std::string b = "/srv/b.cup";
  const std::vector<Path> files{Path(a.c_str()), Path(""), Path(b.c_str())};

  EXPECT_TRUE(SaveFileListValue(files, "WPFileList"));
  const std::string expected =
    std::string(ContractLocalPath(Path(a.c_str())).c_str()) + "|" + b;
  EXPECT_STREQ(Profile::Get("WPFileList"), expected.c_str());

  /* removing every file stores "" once, then there is nothing to change */
  EXPECT_TRUE(SaveFileListValue({}, "WPFileList"));
  EXPECT_STREQ(Profile::Get("WPFileList"), "");
  EXPECT_FALSE(SaveFileListValue({}, "WPFileList"));

  /* an absent key counts as empty */
  EXPECT_FALSE(SaveFileListValue({}, "AirspaceFileList"));
  EXPECT_FALSE(Profile::Exists("AirspaceFileList"));
}

TEST(SaveOperations, DurationComparesRoundedSecondsTiesToEven)
{
  struct Case {
    double field;
    long row;
    bool differs;
  };
  const Case cases[] = {
    {59.5, 60, false},
    {60.5, 60, false},
    {61.5, 60, true},
    {60.4, 61, true},
    {60.0, 60, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(DurationDiffers(c.field, c.row), c.differs);
  }
}

TEST(SaveOperations, DurationRowStoresWholeSecondsInBoth)
{
  DataDir dir;
  UiTest::Driver ui;
  RowFormWidget form(ui.GetLook());
  form.Initialise(ui.GetMainWindow(), {0, 0, 300, 200});
  form.AddDuration("Delay", nullptr, std::chrono::seconds{0},
                   std::chrono::seconds{600}, std::chrono::seconds{1},
                   std::chrono::seconds{60});

  double field = 60.5;
  EXPECT_FALSE(SaveDurationValue(form, 0, "Delay", field));
  EXPECT_EQ(field, 60.5);
  EXPECT_FALSE(Profile::Exists("Delay"));

  field = 90.2;
  EXPECT_TRUE(SaveDurationValue(form, 0, "Delay", field));
  EXPECT_EQ(field, 60.0);
  EXPECT_STREQ(Profile::Get("Delay"), "60");
}
