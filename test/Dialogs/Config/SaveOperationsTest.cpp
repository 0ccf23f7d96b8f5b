#include "Dialogs/Config/SaveOperations.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/DataField/File.hpp"
#include "Forms/DataField/Time.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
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

namespace {

/** A form of the page pattern over the test window. */
struct Form {
  UiTest::Driver ui;
  RowFormWidget form{ui.GetLook()};

  Form() {
    form.Initialise(ui.GetMainWindow(), {0, 0, 300, 200});
  }
};

} // namespace

TEST(SaveOperations, FileRowsStoreThroughTheProfile)
{
  DataDir dir;
  const std::string inside = dir.Inside("waypoints/home.cup");
  std::ofstream(inside) << "name,code\n";
  const std::string outside = "/srv/elsewhere/away.cup";
  const std::string stored_inside = ContractLocalPath(Path(inside.c_str())).c_str();

  struct Case {
    const char *name;
    std::string profile;  // before the row is added
    std::string expected;  // after the row is saved unchanged
  };
  const Case cases[] = {
    {"a file here and one elsewhere",
     stored_inside + "|" + outside, stored_inside + "|" + outside},
    {"nothing configured", "", ""},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Profile::Set("WPFileList", c.profile);
    Form f;
    AddMultipleFiles(f.form, "Waypoints", nullptr, "WPFileList",
                     FileType::WAYPOINT);
    EXPECT_FALSE(SaveFileListValue(f.form, 0, "WPFileList"));
    EXPECT_STREQ(Profile::Get("WPFileList"), c.expected.c_str());
  }

  /* removing the selection stores "" */
  Profile::Set("WPFileList", stored_inside);
  Form f;
  AddMultipleFiles(f.form, "Waypoints", nullptr, "WPFileList",
                   FileType::WAYPOINT);
  static_cast<MultiFileDataField &>(f.form.GetDataField(0)).SetSelection({});
  EXPECT_TRUE(SaveFileListValue(f.form, 0, "WPFileList"));
  EXPECT_STREQ(Profile::Get("WPFileList"), "");
}

TEST(SaveOperations, StoredFilesSurviveWithoutAnyFileOfTheType)
{
  /* the data directory holds no airspace file: the configured ones,
     kept elsewhere, must not be erased by opening and saving the page */
  DataDir dir;
  const std::string configured = "/srv/airspace/one.txt|/srv/airspace/two.txt";
  Profile::Set("AirspaceFileList", configured);

  Form f;
  AddMultipleFiles(f.form, "Airspaces", nullptr, "AirspaceFileList",
                   FileType::AIRSPACE);
  EXPECT_EQ(static_cast<MultiFileDataField &>(f.form.GetDataField(0))
            .GetPathFiles().size(), 2u);
  EXPECT_FALSE(SaveFileListValue(f.form, 0, "AirspaceFileList"));
  EXPECT_STREQ(Profile::Get("AirspaceFileList"), configured.c_str());
}

TEST(SaveOperations, OneFileRowAndRawDuration)
{
  DataDir dir;
  const std::string map = dir.Inside("alps.zpm");
  std::ofstream(map) << "PK";

  Form f;
  auto df = std::make_unique<FileDataField>();
  df->SetFileType(FileType::MAP);
  df->ScanFileType(FileType::MAP);
  df->SetValueByPath(map);
  f.form.Add("Map", nullptr, std::move(df));

  EXPECT_TRUE(SaveFileValue(f.form, 0, "MapFile"));
  EXPECT_STREQ(Profile::Get("MapFile"),
               ContractLocalPath(Path(map.c_str())).c_str());
  EXPECT_FALSE(SaveFileValue(f.form, 0, "MapFile"));

  /* a recomputed duration does not reach the listener */
  struct Listener final : DataFieldListener {
    unsigned calls = 0;
    void OnModified(DataField &) noexcept override { ++calls; }
  } listener;
  f.form.AddDuration("Delay", nullptr, std::chrono::seconds{0},
                     std::chrono::seconds{600}, std::chrono::seconds{1},
                     std::chrono::seconds{60}, 2, &listener);
  SetDurationValueRaw(f.form, 1, 125);
  EXPECT_EQ(f.form.GetValueDuration(1), std::chrono::seconds{125});
  EXPECT_EQ(listener.calls, 0u);
}
