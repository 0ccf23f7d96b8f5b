#include "StorageTestUtil.hpp"
#include "Storage/StorageDevice.hpp"
#include "Storage/TransferJobs.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using StorageTest::TestEnvironment;
using TestUtil::ReadFile;
using TestUtil::WriteFile;

namespace {

const char *const OPENAIR = "AC D\nAN TEST ZONE\nAL GND\nAH 3500 MSL\n"
  "DP 47:00:00 N 008:00:00 E\nDP 47:10:00 N 008:00:00 E\n"
  "DP 47:10:00 N 008:10:00 E\n";

/** A data directory and a location, both temporary. */
struct Transfer : ::testing::Test {
  TestUtil::TempDir data{"transfer-data"}, location{"transfer-location"};

  void SetUp() override {
    std::setlocale(LC_COLLATE, "C");
    SetSingleDataPath(Path{data.c_str()});
  }

  void TearDown() override {
    DeinitialiseDataPath();
  }

  std::shared_ptr<StorageDevice> Device() const {
    return std::make_shared<LocalFilesystemDevice>(Path{location.c_str()});
  }

  std::string OnLocation(const std::string &name) const {
    return (location.Get() / name).string();
  }
};

std::string
Or(const AllocatedPath &path, const char *none = "(null)")
{
  return path.IsNull() ? none : path.c_str();
}

} // namespace

TEST_F(Transfer, ImportDestinationByNameAndContent)
{
  WriteFile(location / "zones.txt", OPENAIR);
  WriteFile(location / "readme.txt", "just some words\n");

  const std::string d = data.string();
  const struct {
    std::string source, expected;
  } cases[] = {
    {OnLocation("task.tsk"), d + "/tasks/task.tsk"},
    {OnLocation("mylist.cup"), d + "/waypoints/mylist.cup"},
    {OnLocation("notes.bin"), d + "/notes.bin"},
    /* ".txt" by its first lines */
    {OnLocation("zones.txt"), d + "/airspace/zones.txt"},
    {OnLocation("readme.txt"), d + "/readme.txt"},
    /* names that no file may have */
    {OnLocation("a."), "(null)"},
    {OnLocation("a "), "(null)"},
    {OnLocation("x<y.cup"), "(null)"},
    {OnLocation("what?.cup"), "(null)"},
    {OnLocation("..") , "(null)"},
    {location.string() + "/", "(null)"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Or(ImportDestinationFor(Path{c.source.c_str()})), c.expected)
      << c.source;
}

TEST_F(Transfer, RelocateNeverReplaces)
{
  /* a loose file goes into its type directory */
  WriteFile(data / "new.cup", "new");
  EXPECT_EQ(Or(RelocateIntoTypeDirectory(Path{(data / "new.cup").c_str()})),
            (data / "waypoints/new.cup").string());
  EXPECT_EQ(ReadFile(data / "waypoints/new.cup"), "new");
  EXPECT_FALSE(fs::exists(data / "new.cup"));

  /* the type directory has one of that name: both stay as they are */
  WriteFile(data / "waypoints/home.cup", "kept");
  WriteFile(data / "home.cup", "landed");
  EXPECT_EQ(Or(RelocateIntoTypeDirectory(Path{(data / "home.cup").c_str()})),
            (data / "home.cup").string());
  EXPECT_EQ(ReadFile(data / "waypoints/home.cup"), "kept");
  EXPECT_EQ(ReadFile(data / "home.cup"), "landed");

  /* already in a subdirectory, without a type, or outside: untouched */
  for (const fs::path &p : {data / "waypoints/new.cup", data / "notes.bin",
                            location / "far.cup"}) {
    WriteFile(p, "x");
    EXPECT_EQ(Or(RelocateIntoTypeDirectory(Path{p.c_str()})), p.string());
    EXPECT_TRUE(fs::exists(p));
  }
}

TEST_F(Transfer, ImportCountsAndTypeDirectories)
{
  WriteFile(location / "task.tsk", "task");
  WriteFile(location / "sub/mylist.cup", std::string(3000, 'w'));
  WriteFile(location / "zones.txt", OPENAIR);
  fs::create_directories(location / "folder");

  unsigned imported = 99, failed = 99;
  bool cancelled = true;
  std::vector<std::string> names;
  ImportJob job{{{OnLocation("task.tsk"), 4},
                 {OnLocation("sub/mylist.cup"), 3000},
                 /* a directory is skipped, counted neither way */
                 {OnLocation("folder"), 0},
                 {OnLocation("zones.txt"), 2044}},
                location.string(), Device(), imported, failed, cancelled,
                names};
  TestEnvironment env;
  job.Run(env);

  EXPECT_EQ(imported, 3u);
  EXPECT_EQ(failed, 0u);
  EXPECT_FALSE(cancelled);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(ReadFile(data / "tasks/task.tsk"), "task");
  /* only the base name below the type directory */
  EXPECT_EQ(ReadFile(data / "waypoints/mylist.cup"), std::string(3000, 'w'));
  EXPECT_EQ(ReadFile(data / "airspace/zones.txt"), OPENAIR);
  EXPECT_FALSE(fs::exists(data / "folder"));
  /* the range is the kilobytes of all items, the end reached */
  ASSERT_FALSE(env.ranges.empty());
  EXPECT_EQ(env.ranges.front(), (4u + 3000 + 2044) / 1024);
  ASSERT_FALSE(env.positions.empty());
  EXPECT_EQ(env.positions.back(), (4u + 3000 + 2044) / 1024);
}

TEST_F(Transfer, ImportCancelStopsBeforeTheNextFile)
{
  for (const char *name : {"a.cup", "b.cup", "c.cup"})
    WriteFile(location / name, name);

  unsigned imported = 0, failed = 0;
  bool cancelled = false;
  std::vector<std::string> names;
  ImportJob job{{{OnLocation("a.cup"), 5}, {OnLocation("b.cup"), 5},
                 {OnLocation("c.cup"), 5}},
                location.string(), Device(), imported, failed, cancelled,
                names};
  TestEnvironment env;
  unsigned asked = 0;
  env.cancel = [&]{ return ++asked > 1; };
  job.Run(env);

  EXPECT_TRUE(cancelled);
  EXPECT_EQ(imported, 1u);
  EXPECT_EQ(failed, 0u);
  EXPECT_TRUE(fs::exists(data / "waypoints/a.cup"));
  EXPECT_FALSE(fs::exists(data / "waypoints/b.cup"));
}

TEST_F(Transfer, ImportFromAVanishingLocation)
{
  std::vector<ImportFile> items;
  for (unsigned i = 0; i < 7; ++i) {
    const std::string name = "f" + std::to_string(i) + ".cup";
    WriteFile(location / name, name);
    items.push_back({OnLocation(name), 6});
  }

  struct Case {
    const char *what;
    bool remove_root;
    std::vector<std::string> names;
  } cases[] = {
    /* the files went behind the list's back: each fails, five named */
    {"files removed", false, {"f0.cup", "f1.cup", "f2.cup", "f3.cup", "f4.cup"}},
    /* the whole location went: every file fails at once, none named */
    {"location removed", true, {}},
  };
  for (const auto &c : cases) {
    for (unsigned i = 0; i < 7; ++i)
      fs::remove(location / ("f" + std::to_string(i) + ".cup"));
    if (c.remove_root)
      fs::remove_all(location.Get());

    unsigned imported = 9, failed = 9;
    bool cancelled = true;
    std::vector<std::string> names;
    ImportJob job{items, location.string(), Device(), imported, failed,
                  cancelled, names};
    TestEnvironment env;
    job.Run(env);
    EXPECT_EQ(imported, 0u) << c.what;
    EXPECT_EQ(failed, 7u) << c.what;
    EXPECT_FALSE(cancelled) << c.what;
    EXPECT_EQ(names, c.names) << c.what;
    for (unsigned i = 0; i < 7; ++i)
      EXPECT_FALSE(fs::exists(data / "waypoints" / ("f" + std::to_string(i) + ".cup")))
        << c.what;
  }

  /* no device at all: every file failed */
  unsigned imported = 0, failed = 0;
  bool cancelled = false;
  std::vector<std::string> names;
  ImportJob none{items, location.string(), nullptr, imported, failed,
                 cancelled, names};
  TestEnvironment env;
  none.Run(env);
  EXPECT_EQ(failed, 7u);
}

TEST_F(Transfer, ExportSkipsExistingFlightsAndNeverReplacesThem)
{
  std::vector<AllocatedPath> files;
  for (const char *name : {"2026-05-01-XXX-01.igc", "2026-05-02-XXX-01.igc",
                           "2026-05-03-XXX-01.igc"}) {
    WriteFile(data / "igc" / name, std::string{"new "} + name);
    files.emplace_back(Path{(data / "igc" / name).c_str()});
  }
  /* exported on an earlier day, and changed on the card since */
  WriteFile(location / "zeplor_flights/2026-05-02-XXX-01.igc", "kept copy");

  unsigned exported = 9, skipped = 9, failed = 9;
  ExportJob job{std::move(files), Device(), exported, skipped, failed};
  TestEnvironment env;
  job.Run(env);

  EXPECT_EQ(exported, 2u);
  EXPECT_EQ(skipped, 1u);
  EXPECT_EQ(failed, 0u);
  EXPECT_EQ(ReadFile(location / "zeplor_flights/2026-05-02-XXX-01.igc"),
            "kept copy");
  EXPECT_EQ(ReadFile(location / "zeplor_flights/2026-05-03-XXX-01.igc"),
            "new 2026-05-03-XXX-01.igc");
  EXPECT_EQ(env.ranges, std::vector<unsigned>{3});
  EXPECT_EQ(env.positions, (std::vector<unsigned>{0, 1, 2, 3}));
  EXPECT_EQ(env.text, "Exporting: 2026-05-03-XXX-01.igc");
}

TEST_F(Transfer, ExportFailures)
{
  std::vector<AllocatedPath> files;
  for (unsigned i = 0; i < 6; ++i) {
    const std::string name = "f" + std::to_string(i) + ".igc";
    WriteFile(data / name, name);
    files.emplace_back(Path{(data / name).c_str()});
  }

  {
    /* the local files went: six fail, five are named */
    std::vector<AllocatedPath> gone;
    for (const auto &f : files) {
      gone.emplace_back(Path{(std::string{f.c_str()} + ".gone").c_str()});
    }
    unsigned exported = 0, skipped = 0, failed = 0;
    ExportJob job{std::move(gone), Device(), exported, skipped, failed};
    TestEnvironment env;
    job.Run(env);
    EXPECT_EQ(exported, 0u);
    EXPECT_EQ(failed, 6u);
    EXPECT_EQ(job.failed_names, (std::vector<std::string>{
      "f0.igc.gone", "f1.igc.gone", "f2.igc.gone", "f3.igc.gone",
      "f4.igc.gone"}));
  }

  {
    /* the target folder was removed after the dialog opened */
    files.resize(3);
    fs::remove_all(location.Get());
    unsigned exported = 9, skipped = 9, failed = 9;
    ExportJob job{std::move(files), Device(), exported, skipped, failed};
    TestEnvironment env;
    job.Run(env);
    EXPECT_EQ(exported, 0u);
    EXPECT_EQ(skipped, 0u);
    EXPECT_EQ(failed, 3u);
    EXPECT_TRUE(job.failed_names.empty());
    EXPECT_FALSE(fs::exists(location.Get()));
  }
}

TEST(TransferResult, Texts)
{
  const std::vector<std::string> none, two{"a.igc", "b.igc"};
  EXPECT_EQ(FormatExportResult(3, 0, 0, none), "Exported 3 file(s)");
  EXPECT_EQ(FormatExportResult(2, 1, 0, none),
            "Exported 2 file(s)\nSkipped 1 existing.");
  EXPECT_EQ(FormatExportResult(0, 1, 2, two),
            "Exported 0 file(s)\nSkipped 1 existing.\nFailed 2.\n- a.igc\n- b.igc");
  EXPECT_EQ(FormatExportResult(0, 0, 3, none),
            "Exported 0 file(s)\nFailed 3.");

  EXPECT_EQ(FormatImportResult(false, 4, 0, none), "Import finished: 4 imported.");
  EXPECT_EQ(FormatImportResult(false, 1, 2, two),
            "Import finished: 1 imported, 2 failed.\n- a.igc\n- b.igc");
  EXPECT_EQ(FormatImportResult(true, 1, 0, two),
            "Import canceled. Imported 1 file(s).");
  EXPECT_EQ(FormatImportResult(true, 1, 2, two),
            "Import canceled. Imported 1 file(s).\nFailed 2.");

  /* long names are cut at a whole character within 255 bytes */
  const std::vector<std::string> long_names(5, std::string(60, 'x') + "\xc3\xa4\xc3\xa4");
  const std::string text = FormatImportResult(false, 0, 5, long_names);
  EXPECT_LE(text.size(), 255u);
  EXPECT_TRUE(text.starts_with("Import finished: 0 imported, 5 failed.\n- x"));
  EXPECT_NE(static_cast<unsigned char>(text.back()), 0xc3);
}
