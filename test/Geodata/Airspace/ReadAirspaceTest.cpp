#include "AirspaceTestUtil.hpp"
#include "Geodata/Airspace/AirspaceCircle.hpp"
#include "Geodata/Airspace/ReadAirspace.hpp"
#include "Geodata/Waypoint/WaypointTestUtil.hpp"
#include "support/ZipBuilder.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Foundation/IO/SizeLimit.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/StatusMessage.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace AirspaceTest;
using WaypointTest::LogWatch;
using WaypointTest::TempDir;
using WaypointTest::WriteFile;

namespace {

/** Keeps what the loader reports. */
class RecordingEnvironment final : public NullOperationEnvironment {
public:
  std::vector<std::string> errors;
  std::string text;
  unsigned range = 0, position = 0;

  void SetErrorMessage(const char *message) noexcept override {
    errors.emplace_back(message);
  }

  void SetText(const char *_text) noexcept override {
    text = _text;
  }

  void SetProgressRange(unsigned r) noexcept override {
    range = r;
  }

  void SetProgressPosition(unsigned p) noexcept override {
    position = p;
  }

  bool HasError(const std::string &what) const {
    for (const auto &e : errors)
      if (e.find(what) != e.npos)
        return true;
    return false;
  }
};

/** The profile's airspace keys, empty before and after each test. */
struct ProfileKeys {
  ProfileKeys() { Clear(); }
  ~ProfileKeys() { Clear(); }

  static void Clear() {
    for (const char *key : {"AirspaceFileList", "MapFile"})
      Profile::Remove(key);
  }
};

std::string
Record(const std::string &name, double lat, const char *top = "FL100")
{
  return "AC R\nAN " + name + "\nAL GND\nAH " + top + "\n" +
    "DP " + std::to_string(lat) + " N 8 E\n" +
    "DP " + std::to_string(lat + 0.1) + " N 8 E\n" +
    "DP " + std::to_string(lat + 0.1) + " N 8.1 E\n";
}

std::set<std::string>
AllNames(const Airspaces &airspaces)
{
  std::set<std::string> s;
  for (const Airspace &a : airspaces.QueryAll())
    s.insert(a.GetAirspace().GetName());
  return s;
}

} // namespace

/* No files and no map file: an empty database and no error. */
TEST(ReadAirspace, Nothing)
{
  const ProfileKeys keys;
  const LogWatch log;

  Airspaces airspaces;
  airspaces.Add(std::make_shared<AirspaceCircle>(FromDegrees(47, 8), 1000));
  RecordingEnvironment env;
  ReadAirspace(airspaces, AtmosphericPressure::Standard(), env);

  EXPECT_TRUE(airspaces.IsEmpty());
  EXPECT_TRUE(env.errors.empty());
  EXPECT_EQ(env.text, "Loading Airspace File...");
  EXPECT_EQ(log.Count("Loading airspaces"), 1u);
  EXPECT_EQ(log.Count("rror"), 0u) << log.Text();
}

/* Each file on its own: a bad record costs only itself, a file of an
   unknown type or one that cannot be opened is reported, names of other
   types are not read, and the rest is optimised with the QNH applied. */
TEST(ReadAirspace, Files)
{
  TempDir dir;
  const ProfileKeys keys;

  WriteFile(dir / "good.txt", Record("Good1", 47) + Record("Good2", 47.5));
  WriteFile(dir / "mixed.air",
            Record("Before", 48) +
            "AC R\nAN Broken\nAL GND\nAH FL100\nDP 48.5 N 8 E\nDP 48.6 N 8 X\n" +
            Record("After", 49));
  WriteFile(dir / "only-bad.sua", "AC R\nAN Alone\nAL GND\nAH FL100\nDC 5\n");
  WriteFile(dir / "notes.openair", "* nothing but a comment\n");
  WriteFile(dir / "other.doc", Record("Other", 46));

  Profile::Set("AirspaceFileList",
               (dir / "good.txt") + "|" + (dir / "mixed.air") + "||" +
               (dir / "only-bad.sua") + "|" + (dir / "notes.openair") + "|" +
               (dir / "missing.txt") + "|" + (dir / "other.doc"));

  const LogWatch log;
  Airspaces airspaces;
  RecordingEnvironment env;
  const auto qnh = AtmosphericPressure::HectoPascal(1030);
  ReadAirspace(airspaces, qnh, env);

  EXPECT_EQ(AllNames(airspaces),
            (std::set<std::string>{"Good1", "Good2", "Before", "After"}));
  EXPECT_EQ(airspaces.GetQNH(), qnh);
  for (const Airspace &a : airspaces.QueryAll())
    EXPECT_DOUBLE_EQ(a.GetAirspace().GetTop().altitude,
                     qnh.PressureToQNHAltitude(100 * 30.4799999536704));

  /* every error reaches the pilot and the log, with its file and line */
  const std::string mixed_error = "Error in file " + (dir / "mixed.air") +
    "; Error in line 13 ('DP 48.6 N 8 X'); W or E expected";
  const std::string alone_error = "Error in file " + (dir / "only-bad.sua") +
    "; Error in airspace at line 1: No center";
  const std::string notes_error = "Error in file " + (dir / "notes.openair") +
    "; Unknown airspace filetype";
  const std::string missing_error = "Failed to open " + (dir / "missing.txt");

  ASSERT_EQ(env.errors.size(), 4u);
  EXPECT_EQ(env.errors[0], mixed_error);
  EXPECT_EQ(env.errors[1], alone_error);
  EXPECT_EQ(env.errors[2], notes_error);
  EXPECT_TRUE(env.HasError(missing_error));
  for (const auto &e : {mixed_error, alone_error, notes_error, missing_error})
    EXPECT_EQ(log.Count(e), 1u) << e << "\n" << log.Text();
  EXPECT_EQ(log.Count("other.doc"), 0u);

  /* the progress of the last file */
  EXPECT_EQ(env.range, 1024u);
}

/* The pilot sees one status message per file that is there but has
   errors, naming the file and its first bad line; a good file and a
   missing one show nothing. */
TEST(ReadAirspace, StatusMessagePerFailedFile)
{
  TempDir dir;
  const ProfileKeys keys;

  WriteFile(dir / "two-bad.txt",
            Record("Before", 48) +
            "AC R\nAN B1\nAL GND\nAH FL100\nDP 48.6 N 8 X\n" +
            "AC R\nAN B2\nAL GND\nAH FL100\nDP 48.7 N 9 X\n");
  WriteFile(dir / "good.txt", Record("Good", 47));
  WriteFile(dir / "unknown.txt", "nothing to see\n");
  Profile::Set("AirspaceFileList",
               (dir / "two-bad.txt") + "|" + (dir / "good.txt") + "|" +
               (dir / "missing.txt") + "|" + (dir / "unknown.txt"));

  std::vector<std::string> messages;
  const decltype(add_status_message)::Scoped capture{
    add_status_message, [&](const char *text, const char *data) {
      messages.push_back(std::string{text} + (data != nullptr ? " " : "") +
                         (data != nullptr ? data : ""));
    }};

  Airspaces airspaces;
  RecordingEnvironment env;
  ReadAirspace(airspaces, AtmosphericPressure::Standard(), env);

  ASSERT_EQ(messages.size(), 2u) << ::testing::PrintToString(messages);
  EXPECT_TRUE(messages[0].starts_with("Error in file two-bad.txt: ")) << messages[0];
  EXPECT_NE(messages[0].find("line 12"), std::string::npos) << messages[0];
  EXPECT_EQ(messages[0].find(dir.Path().string()), std::string::npos)
    << "the folder is left out";
  EXPECT_TRUE(messages[1].starts_with("Error in file unknown.txt: ")) << messages[1];
  EXPECT_NE(messages[1].find("Unknown airspace filetype"), std::string::npos);
}

/* A file that is read to its end counts even when all its records are
   bad; with only failed files the database is cleared. */
TEST(ReadAirspace, LoadedFlag)
{
  TempDir dir;
  const ProfileKeys keys;

  WriteFile(dir / "bad.txt", "AC R\nAN Bad\nAL GND\nAH FL100\nDP 47 N 8 E\n");
  WriteFile(dir / "good.txt", Record("Good", 47));
  WriteFile(dir / "unknown.txt", "nothing to see\n");

  {
    Profile::Set("AirspaceFileList", (dir / "bad.txt") + "|" + (dir / "good.txt"));
    Airspaces airspaces;
    RecordingEnvironment env;
    ReadAirspace(airspaces, AtmosphericPressure::Standard(), env);
    EXPECT_EQ(AllNames(airspaces), (std::set<std::string>{"Good"}));
    ASSERT_EQ(env.errors.size(), 1u);
    EXPECT_EQ(env.errors[0], "Error in file " + (dir / "bad.txt") +
              "; Error in airspace at line 1: Not enough polygon points");
  }

  {
    Profile::Set("AirspaceFileList", dir / "unknown.txt");
    Airspaces airspaces;
    airspaces.Add(std::make_shared<AirspaceCircle>(FromDegrees(47, 8), 1000));
    RecordingEnvironment env;
    ReadAirspace(airspaces, AtmosphericPressure::Standard(), env);
    EXPECT_TRUE(airspaces.IsEmpty());
    EXPECT_EQ(env.errors.size(), 1u);
  }
}

/* "airspace.txt" in the map file is read like a file; a map file without
   it contributes nothing and reports nothing. */
TEST(ReadAirspace, MapFile)
{
  TempDir dir;
  const ProfileKeys keys;

  WriteFile(dir / "with.zpm", WaypointTest::ZipBuilder()
            .Add("terrain.jp2", "not really")
            .Add("airspace.txt", Record("FromMap", 47) +
                 "AC Q\nAN BadCircle\nAL GND\nAH FL50\nV X=47 N 8 E\nDC 0\n")
            .Finish());
  WriteFile(dir / "without.zpm", WaypointTest::ZipBuilder()
            .Add("terrain.jp2", "not really")
            .Finish());
  WriteFile(dir / "broken.zpm", "this is no ZIP archive");

  {
    Profile::Set("MapFile", dir / "with.zpm");
    Airspaces airspaces;
    RecordingEnvironment env;
    ReadAirspace(airspaces, AtmosphericPressure::Standard(), env);
    EXPECT_EQ(AllNames(airspaces), (std::set<std::string>{"FromMap"}));
    ASSERT_EQ(env.errors.size(), 1u);
    EXPECT_EQ(env.errors[0], "Error in file airspace.txt; Error in line 13 ('DC 0'); Bad radius");
  }

  {
    Profile::Set("MapFile", dir / "without.zpm");
    Profile::Set("AirspaceFileList", "");
    const LogWatch log;
    Airspaces airspaces;
    RecordingEnvironment env;
    ReadAirspace(airspaces, AtmosphericPressure::Standard(), env);
    EXPECT_TRUE(airspaces.IsEmpty());
    EXPECT_TRUE(env.errors.empty());
    EXPECT_EQ(log.Count("rror"), 0u) << log.Text();
  }

  {
    Profile::Set("MapFile", dir / "broken.zpm");
    const LogWatch log;
    Airspaces airspaces;
    RecordingEnvironment env;
    ReadAirspace(airspaces, AtmosphericPressure::Standard(), env);
    EXPECT_TRUE(airspaces.IsEmpty());
    EXPECT_EQ(log.Count("Failed to load airspaces from map file: "), 1u) << log.Text();
  }
}

/* One file, on its own, with its progress. */
TEST(ReadAirspace, OneFileWithProgress)
{
  TempDir dir;
  WriteFile(dir / "one.txt", Record("One", 47));

  Airspaces airspaces;
  RecordingEnvironment env;
  EXPECT_TRUE(ReadAirspaceFileWithProgress(airspaces, (dir / "one.txt").c_str(), env));
  EXPECT_EQ(env.range, 1024u);
  EXPECT_EQ(env.position, 1024u);
  EXPECT_TRUE(env.errors.empty());

  /* not optimised yet */
  EXPECT_FALSE(airspaces.IsEmpty());
  EXPECT_EQ(airspaces.GetSize(), 0u);

  EXPECT_FALSE(ReadAirspaceFileWithProgress(airspaces, (dir / "none.txt").c_str(), env));
  EXPECT_EQ(env.errors.size(), 1u);
}

/* A file above the limit is refused with its name, before it is read;
   the files beside it still load. */
TEST(ReadAirspace, FileOverTheLimit)
{
  TempDir dir;
  const std::string big = dir / "big.txt";
  WriteFile(big, Record("Big", 47));
  std::filesystem::resize_file(big, SizeLimit::AIRSPACE_FILE + 1);

  Airspaces airspaces;
  RecordingEnvironment env;
  EXPECT_FALSE(ReadAirspaceFileWithProgress(airspaces, big.c_str(), env));
  EXPECT_TRUE(env.HasError(big + " is too large (16777217 bytes; the limit is 16 MiB)"))
    << (env.errors.empty() ? "" : env.errors.front());
  EXPECT_TRUE(airspaces.IsEmpty());
}
