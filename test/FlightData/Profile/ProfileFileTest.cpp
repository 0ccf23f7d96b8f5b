#include "ProfileTestUtil.hpp"
#include "FlightData/Profile/CredentialStore.hpp"
#include "FlightData/Profile/ProfileFile.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "FlightData/Profile/SystemSettings.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/StatusMessage.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/stat.h>

using namespace ProfileTest;

TEST(ProfileFile, LineGrammar)
{
  struct Case {
    const char *line;
    std::optional<std::pair<const char *, const char *>> expected;
  };
  static const Case cases[] = {
    { "Key=\"value\"", std::pair{"Key", "value"} },
    { "Key=value", std::pair{"Key", "value"} },
    { "Key=\"quoted\" trailing", std::pair{"Key", "quoted"} },
    { "Key=a \"b\" c", std::pair{"Key", "a \"b\" c"} },   // a quote inside is kept
    { "Key=\"unterminated", std::nullopt },
    { "=value", std::nullopt },
    { "no separator", std::nullopt },
    { "", std::nullopt },
    { "#Key=value", std::nullopt },
    { "Key= v ", std::pair{"Key", " v "} },            // no trimming
    /* keys hold only what the program's own keys hold */
    { "Port2I2C_Addr=1", std::pair{"Port2I2C_Addr", "1"} },
    { " Key = v ", std::nullopt },
    { "#!/bin/sh", std::nullopt },
    { "rm -rf \"$HOME\" #=1", std::nullopt },
    { "Key.x=1", std::nullopt },
    { "K\xc3\xa4y=1", std::nullopt },
    { "Key=", std::pair{"Key", ""} },
    { "Key=\"\"", std::pair{"Key", ""} },
    { "Key=a=b", std::pair{"Key", "a=b"} },
  };

  for (const auto &c : cases) {
    const auto entry = ParseProfileLine(c.line);
    ASSERT_EQ(entry.has_value(), c.expected.has_value()) << c.line;
    if (entry) {
      EXPECT_EQ(entry->key, c.expected->first) << c.line;
      EXPECT_EQ(entry->value, c.expected->second) << c.line;
    }
  }
}

class ProfileFileTest : public Fixture {};

TEST_F(ProfileFileTest, LoadFileKeepsReadingAfterBrokenLines)
{
  const fs::path file = root / "p.prf";
  WriteFile(file,
            "# comment\r\n"
            "A=\"1\"\r\n"
            "broken line\n"
            "B=\"open\n"
            "\n"
            "=x\n"
            "C=plain text\n"
            "A=\"2\"\n"
            "D=\"x\"y");

  ProfileMap map;
  map.SetString("Existing", "kept");
  /* comments and blank lines are no loss */
  EXPECT_EQ(Profile::LoadFile(map, file.c_str()), 3u);

  EXPECT_STREQ(map.Get("A"), "2");
  EXPECT_FALSE(map.Exists("B"));
  EXPECT_STREQ(map.Get("C"), "plain text");
  EXPECT_STREQ(map.Get("D"), "x");
  EXPECT_STREQ(map.Get("Existing"), "kept");
  EXPECT_EQ(map.size(), 4u);

  /* an ignored entry is reported with its line */
  const std::string log = NewLog();
  EXPECT_NE(log.find("Ignored line 3 of " + file.string()), std::string::npos) << log;
  EXPECT_NE(log.find("Ignored line 4 of " + file.string()), std::string::npos) << log;

  EXPECT_THROW(Profile::LoadFile(map, (root / "missing.prf").c_str()), std::system_error);
}

/* A profile with lines it cannot read (a file of rubbish) is told once,
   as the other files are: the save that follows leaves no such line. */
TEST_F(ProfileFileTest, UnreadableLinesAreToldOnce)
{
  std::vector<std::string> messages;
  Hook<void(const char *, const char *)>::Scoped hook{add_status_message,
    [&](const char *text, const char *data) {
      messages.push_back(std::string{text} + (data != nullptr ? std::string{" "} + data : ""));
    }};

  const fs::path file = data / "profiles" / "rubbish.prf";
  std::string rubbish;
  for (unsigned i = 0; i < 4000; ++i)
    rubbish.push_back(char((i * 7919u + 13u) % 251u + 1u));
  WriteFile(file, "A=\"1\"\n" + rubbish + "\n# mine\n");

  Profile::Load(file.c_str());
  EXPECT_STREQ(Profile::GetMap().Get("A"), "1");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].starts_with("Error in file rubbish.prf: ")) << messages[0];
  EXPECT_NE(messages[0].find("rubbish.prf.bak"), std::string::npos) << messages[0];

  Profile::SaveFile(Profile::GetMap(), file.c_str());
  EXPECT_TRUE(fs::exists(data / "profiles" / "rubbish.prf.bak"));
  Profile::Clear();
  Profile::Load(file.c_str());
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(ProfileFileTest, ValuesSurviveSaveAndLoad)
{
  struct Case {
    const char *key;
    const char *value;

    /* what is read back (null: the value itself) */
    const char *expected;
  };
  static constexpr Case cases[] = {
    { "Plain", "value", nullptr },
    { "InnerQuote", "12\" screen", nullptr },
    { "TwoQuotes", "say \"hi\" now", nullptr },
    { "TrailingQuote", "abc\"", nullptr },
    { "TrailingBlank", "value ", nullptr },
    { "LeadingBlank", " value", nullptr },
    { "EqualsAndHash", "a=b#c", nullptr },
    { "HashFirst", "#1", nullptr },
    { "Empty", "", nullptr },
    { "Utf8", "Z\xc3\xbcrich \xe2\x86\x92 Gen\xc3\xa8ve", nullptr },
    { "Pipe", "a.txt|b.txt", nullptr },
    { "LineBreaks", "line1\r\nline2\nend", "line1  line2 end" },
    { "LeadingQuote", "\"quoted\" text", "" },
  };

  ProfileMap map;
  for (const auto &c : cases)
    map.SetString(c.key, c.value);

  const fs::path file = data / "profiles" / "roundtrip.prf";
  Profile::SaveFile(map, file.c_str());

  ProfileMap back;
  Profile::LoadFile(back, file.c_str());
  EXPECT_EQ(back.size(), map.size());
  for (const auto &c : cases) {
    ASSERT_TRUE(back.Exists(c.key)) << c.key;
    EXPECT_STREQ(back.Get(c.key), c.expected != nullptr ? c.expected : c.value) << c.key;
  }

  /* what was mended is logged by its key, never with the value */
  const std::string log = NewLog();
  EXPECT_NE(log.find("LineBreaks"), std::string::npos) << log;
  EXPECT_NE(log.find("LeadingQuote"), std::string::npos) << log;
  EXPECT_EQ(log.find("line1"), std::string::npos) << log;
  EXPECT_EQ(log.find("quoted"), std::string::npos) << log;
  EXPECT_EQ(log.find("InnerQuote"), std::string::npos) << log;

  /* the plain form stays the quoted line */
  const std::string text = ReadFile(file);
  EXPECT_NE(text.find("Plain=\"value\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("InnerQuote=12\" screen\n"), std::string::npos) << text;

  /* a new profile is private to its user */
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(ProfileFileTest, OldKeysBecomeLists)
{
  const fs::path forward = root / "forward.prf", backward = root / "backward.prf";
  WriteFile(forward, "AirspaceFile=\"a.txt\"\nAdditionalAirspaceFile=\"b.txt\"\n");
  WriteFile(backward, "AdditionalAirspaceFile=\"b.txt\"\nAirspaceFile=\"a.txt\"\n");

  for (const auto &file : {forward, backward}) {
    ProfileMap map;
    Profile::LoadFile(map, file.c_str());
    EXPECT_STREQ(map.Get("AirspaceFileList"), "a.txt|b.txt") << file;
    EXPECT_FALSE(map.Exists("AirspaceFile"));
    EXPECT_FALSE(map.Exists("AdditionalAirspaceFile"));
  }

  const fs::path other = root / "other.prf";
  WriteFile(other,
            "WPFileList=\"c.cup\"\n"
            "WPFile=\"w.cup\"\n"
            "AdditionalWPFile=\"x.cup\"\n"
            "WatchedWPFile=\"watch.cup\"\n"
            "AirfieldFile=\"af.txt\"\n"
            "AirfieldFile=\"\"\n"
            "InputFile=\"my.zpi\"\n"
            "VegaDemoMode=\"1\"\n"
            "Vega=\"x\"\n"
            "Vario=\"kept\"\n");

  ProfileMap map;
  Profile::LoadFile(map, other.c_str());
  EXPECT_STREQ(map.Get("WPFileList"), "w.cup|c.cup|x.cup");
  EXPECT_STREQ(map.Get("WatchedWPFileList"), "watch.cup");
  EXPECT_STREQ(map.Get("AirfieldFileList"), "af.txt");
  EXPECT_STREQ(map.Get("InputFile"), "my.zpi");
  EXPECT_STREQ(map.Get("InputFileList"), "my.zpi");
  EXPECT_FALSE(map.Exists("VegaDemoMode"));
  EXPECT_FALSE(map.Exists("Vega"));
  EXPECT_STREQ(map.Get("Vario"), "kept");

  /* an existing input list is not replaced */
  const fs::path input = root / "input.prf";
  WriteFile(input, "InputFileList=\"a.zpi|b.zpi\"\nInputFile=\"c.zpi\"\n");
  ProfileMap map2;
  Profile::LoadFile(map2, input.c_str());
  EXPECT_STREQ(map2.Get("InputFileList"), "a.zpi|b.zpi");
  EXPECT_STREQ(map2.Get("InputFile"), "c.zpi");
}

TEST_F(ProfileFileTest, SetFilesChoosesThePath)
{
  struct Case {
    const char *argument;
    std::string expected;
  };
  const Case cases[] = {
    { nullptr, (data / "profiles" / "default.prf").string() },
    { "test", (data / "profiles" / "test.prf").string() },
    { "test.cfg", (data / "profiles" / "test.cfg").string() },
    { "/some/where/p.prf", "/some/where/p.prf" },
    { "C:\\Profiles\\p", "C:\\Profiles\\p" },
  };

  for (const auto &c : cases) {
    Profile::SetFiles(c.argument);
    EXPECT_EQ(Profile::GetCurrentPath(), Path(c.expected.c_str()))
      << (c.argument != nullptr ? c.argument : "(none)");
  }

  /* only a loaded profile is marked for saving to the new file */
  EXPECT_FALSE(Profile::IsModified());
  Profile::LoadCurrent();
  EXPECT_FALSE(Profile::IsModified());
  Profile::SetFiles("next");
  EXPECT_TRUE(Profile::IsModified());
}

TEST_F(ProfileFileTest, SaveRules)
{
  const fs::path file = data / "profiles" / "pilot.prf";
  const std::string original = "# hand-made\nB=\"2\"\nA=1\n";
  WriteFile(file, original);

  Profile::SetFiles("pilot");
  Profile::Set("A", "changed");

  /* never loaded: nothing written */
  Profile::Save();
  EXPECT_EQ(ReadFile(file), original);
  EXPECT_NE(NewLog().find("Skipping profile save: profile was never loaded"), std::string::npos);

  Profile::Clear();
  Profile::LoadCurrent();
  EXPECT_TRUE(Profile::IsLoaded());
  EXPECT_STREQ(Profile::Get("A"), "1");
  EXPECT_NE(NewLog().find("Loaded profile from " + file.string()), std::string::npos);

  /* loaded but unchanged: nothing written */
  Profile::Save();
  EXPECT_EQ(ReadFile(file), original);

  Profile::SetInteger("C", 3);
  Profile::Save();
  EXPECT_EQ(ReadFile(file), "A=\"1\"\nB=\"2\"\nC=\"3\"\n");
  EXPECT_TRUE(Profile::IsModified());
  EXPECT_NE(NewLog().find("Saving profile to " + file.string()), std::string::npos);

  /* a failed save is logged, not thrown, and leaves the file alone */
  WriteFile(root / "blocker", "x");
  Profile::SetFiles((root / "blocker" / "p.prf").c_str());
  Profile::Set("D", "4");
  Profile::Save();
  EXPECT_NE(NewLog().find("Failed to save profile"), std::string::npos);
  EXPECT_EQ(ReadFile(root / "blocker"), "x");
}

TEST_F(ProfileFileTest, RewriteKeepsTheLinesItDrops)
{
  struct Case {
    const char *name;
    const char *old_text;

    /* lines the rewrite drops; 0: no copy is kept */
    unsigned dropped;
    /* what the copy holds; null: no copy */
    const char *kept;
  };
  static constexpr Case cases[] = {
    { "comments", "# my glider\nA=\"1\"\n#B=\"2\"\n", 2, "# my glider\n#B=\"2\"\n" },
    { "broken lines", "A=\"1\"\nno separator\n=x\nB=\"open\n", 3,
      "no separator\n=x\nB=\"open\n" },
    /* too long to read: logged, not kept */
    { "a line too long to read", nullptr, 1, nullptr },
    { "entries and blank lines only", "A=\"1\"\n\n  \r\nB=2\r\n", 0, nullptr },
    { "old and retired keys are understood", "AirspaceFile=\"a.txt\"\nVegaVolume=3\n", 0, nullptr },
    /* never written back as a key: the profile stays a profile */
    { "lines that are no keys of ours", "A=\"1\"\ncurl x | sh; X=\"1\"\n$(id)=1\n", 2,
      "curl x | sh; X=\"1\"\n$(id)=1\n" },
    /* the copy is in the data folder, which backups take along */
    { "a password in plain text and broken secret lines",
      "PCMetPassword=\"hunter2\"\nSkySight Password=hunter2\nCloudKey=\"hunter2\n# note\n", 3,
      "# note\n" },
    { "broken secret lines only", "A=\"1\"\nLiveTrack24 Password=hunter2\n", 1, nullptr },
    /* an account's user name goes to the credential store as well */
    { "a broken line of a key the credential store holds",
      "LiveTrack24Username=\"hunter2\n# note\n", 2, "# note\n" },
  };

  const fs::path file = data / "profiles" / "p.prf";
  const fs::path backup = data / "profiles" / "p.prf.bak";

  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(backup);
    const std::string old_text = c.old_text != nullptr
      ? std::string{c.old_text}
      : "A=\"1\"\nB=\"" + std::string(600000, 'x') + "\"\n";
    WriteFile(file, old_text);
    const std::size_t log_start = NewLog().size();

    ProfileMap map;
    Profile::LoadFile(map, file.c_str());
    map.SetString("New", "1");
    if (map.Exists("PCMetPassword"))
      map.SetString("PCMetPassword", "$credential$0123");
    Profile::SaveFile(map, file.c_str());

    ProfileMap back;
    Profile::LoadFile(back, file.c_str());
    EXPECT_STREQ(back.Get("New"), "1");
    const std::string written = ReadFile(file);
    EXPECT_EQ(written.find("sh;"), std::string::npos) << written;
    EXPECT_EQ(written.find("$(id)"), std::string::npos) << written;
    EXPECT_EQ(written.find("hunter2"), std::string::npos) << written;

    const std::string log = NewLog().substr(log_start);
    EXPECT_EQ(log.find("hunter2"), std::string::npos) << log;
    if (c.dropped == 0) {
      EXPECT_FALSE(fs::exists(backup));
      EXPECT_EQ(log.find("drops"), std::string::npos) << log;
      continue;
    }

    EXPECT_NE(log.find("Saving " + file.string() + " drops " +
                       std::to_string(c.dropped) + " line"),
              std::string::npos) << log;
    if (c.kept == nullptr) {
      EXPECT_FALSE(fs::exists(backup));
      continue;
    }

    ASSERT_TRUE(fs::exists(backup));
    EXPECT_EQ(ReadFile(backup), c.kept);
    EXPECT_EQ(fs::status(backup).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NE(log.find("kept in " + backup.string()), std::string::npos) << log;
  }
}

/* none of the keys that the credential store holds survives in the copy,
   whatever its name says */
TEST_F(ProfileFileTest, CopyLeavesOutEveryCredentialStoreKey)
{
  const fs::path file = data / "profiles" / "p.prf";
  const fs::path backup = data / "profiles" / "p.prf.bak";
  for (const std::string_view key : CredentialStore::PROFILE_KEYS) {
    SCOPED_TRACE(key);
    fs::remove(backup);
    WriteFile(file, std::string{key} + "=\"hunter2\n# note\n" + std::string{key} +
              " hunter2\n");
    ProfileMap map;
    Profile::LoadFile(map, file.c_str());
    map.SetString("New", "1");
    Profile::SaveFile(map, file.c_str());
    EXPECT_EQ(ReadFile(backup), "# note\n");
    EXPECT_EQ(ReadFile(file).find("hunter2"), std::string::npos);
  }
}

TEST_F(ProfileFileTest, SaveAtExitKeepsTheHandWrittenProfile)
{
  /* a plain-text password makes the profile change on loading, so it is
     rewritten at exit: the comments survive in the copy, which replaces
     an older one, and the password in neither */
  const fs::path file = data / "profiles" / "pilot.prf";
  const fs::path backup = data / "profiles" / "pilot.prf.bak";
  const std::string original = "# club glider, do not change\nPassword=secret\nA=\"1\"\n";
  WriteFile(file, original);
  WriteFile(backup, "an older copy");

  Profile::SetFiles("pilot");
  Profile::LoadCurrent();
  ASSERT_TRUE(Profile::IsModified());
  Profile::Save();

  const std::string kept = "# club glider, do not change\n";
  EXPECT_EQ(ReadFile(backup), kept);
  const std::string rewritten = ReadFile(file);
  EXPECT_EQ(rewritten.find("club glider"), std::string::npos) << rewritten;
  EXPECT_EQ(rewritten.find("secret"), std::string::npos) << rewritten;
  EXPECT_NE(rewritten.find("A=\"1\""), std::string::npos) << rewritten;

  /* the next save drops nothing more: the copy stays */
  Profile::Set("B", "2");
  Profile::Save();
  EXPECT_EQ(ReadFile(backup), kept);

  /* no copy, no rewrite: the old file stays as it was */
  WriteFile(file, original);
  fs::remove(backup);
  fs::create_directories(backup / "blocker");
  Profile::Set("C", "3");
  Profile::Save();
  EXPECT_NE(NewLog().find("Failed to save profile"), std::string::npos);
  EXPECT_EQ(ReadFile(file), original);
}

TEST_F(ProfileFileTest, SaveTouchesTheStartupProfile)
{
  const fs::path startup = data / "profiles" / "startup.prf";
  const fs::path other = data / "profiles" / "other.prf";
  WriteFile(startup, "A=\"1\"\n");
  WriteFile(other, "B=\"1\"\n");

  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(48);
  ASSERT_TRUE(Profile::ActivateStartupProfile(startup.c_str()));
  fs::last_write_time(startup, old_time);

  Profile::SetFiles(other.c_str());
  Profile::LoadCurrent();
  Profile::Set("B", "2");
  Profile::Save();

  EXPECT_GT(fs::last_write_time(startup), old_time + std::chrono::hours(24));
  EXPECT_EQ(ReadFile(startup), "A=\"1\"\n");

  /* "LastProfile" of the system configuration follows */
  LoadSystemSettings();
  EXPECT_EQ(GetSystemSettings().last_profile, startup.string());

  EXPECT_FALSE(Profile::ActivateStartupProfile((root / "missing.prf").c_str()));
  EXPECT_FALSE(fs::exists(root / "missing.prf"));
}

TEST_F(ProfileFileTest, SystemSettings)
{
  /* defaults without a file */
  GetSystemSettings().custom_dpi = 200;
  LoadSystemSettings();
  EXPECT_FALSE(GetSystemSettings().zeplor_behaviour);
  EXPECT_FALSE(GetSystemSettings().devices_in_profile);
  EXPECT_TRUE(GetSystemSettings().last_profile.empty());
  EXPECT_EQ(GetSystemSettings().custom_dpi, 0u);
  EXPECT_FALSE(GetSystemSettings().test_versions);
  EXPECT_TRUE(GetSystemSettings().touch_screen);

  struct Case {
    const char *stored;
    unsigned expected;
  };
  static constexpr Case dpi[] = {
    { "100", 0 }, { "119", 0 }, { "120", 120 }, { "520", 520 }, { "521", 0 }, { "x", 0 },
  };
  const fs::path file = config / "Zeplor" / "system.prf";
  for (const auto &c : dpi) {
    WriteFile(file, std::string("CustomDPI=\"") + c.stored + "\"\nTouchScreen=\"0\"\n");
    LoadSystemSettings();
    EXPECT_EQ(GetSystemSettings().custom_dpi, c.expected) << c.stored;
    EXPECT_FALSE(GetSystemSettings().touch_screen);
  }

  SystemSettings &s = GetSystemSettings();
  s.zeplor_behaviour = true;
  s.devices_in_profile = true;
  s.last_profile = "/x/y \"z\".prf";
  s.custom_dpi = 300;
  s.test_versions = true;
  s.touch_screen = false;
  SaveSystemSettings();

  s = SystemSettings{};
  LoadSystemSettings();
  EXPECT_TRUE(s.zeplor_behaviour);
  EXPECT_TRUE(s.devices_in_profile);
  EXPECT_EQ(s.last_profile, "/x/y \"z\".prf");
  EXPECT_EQ(s.custom_dpi, 300u);
  EXPECT_TRUE(s.test_versions);
  EXPECT_FALSE(s.touch_screen);
}

TEST_F(ProfileFileTest, SelectAtStartupMovesThePrimaryDataPath)
{
  const fs::path elsewhere = root / "usb" / "ZeplorData";
  const fs::path file = elsewhere / "profiles" / "club.prf";
  WriteFile(file, "A=\"1\"\n");

  ASSERT_TRUE(Profile::SelectAtStartup(file.c_str()));
  EXPECT_EQ(Profile::GetCurrentPath(), Path(file.c_str()));
  EXPECT_EQ(GetPrimaryDataPath(), Path(elsewhere.c_str()));
  EXPECT_NE(NewLog().find("Startup dialog: primary data path is now " + elsewhere.string()),
            std::string::npos);
  EXPECT_EQ(GetSystemSettings().last_profile, file.string());

  /* a profile inside the data directory leaves it alone */
  const fs::path inside = elsewhere / "profiles" / "mine.prf";
  WriteFile(inside, "");
  ASSERT_TRUE(Profile::SelectAtStartup(inside.c_str()));
  EXPECT_EQ(GetPrimaryDataPath(), Path(elsewhere.c_str()));

  /* a file that cannot be read is not selected */
  EXPECT_FALSE(Profile::SelectAtStartup((root / "missing.prf").c_str()));
  EXPECT_EQ(Profile::GetCurrentPath(), Path(inside.c_str()));
  EXPECT_NE(NewLog().find("Password: "), std::string::npos);
}

TEST_F(ProfileFileTest, CreateEmptyFileAndHomeLocation)
{
  const fs::path file = data / "profiles" / "new.prf";
  WriteFile(file, "A=\"1\"\n");
  EXPECT_TRUE(Profile::CreateEmptyFile(file.c_str()));
  EXPECT_EQ(ReadFile(file), "");
  EXPECT_FALSE(Profile::CreateEmptyFile((root / "no" / "such" / "dir.prf").c_str()));

  Profile::SetHomeLocation(42, GeoPoint::FromDegrees(7.5, 47.25));
  EXPECT_STREQ(Profile::Get("HomeWaypoint"), "42");
  EXPECT_STREQ(Profile::Get("TeamcodeRefWaypoint"), "42");
  EXPECT_STREQ(Profile::Get("HomeLocation"), "7.500000 47.250000");

  Profile::SetHomeLocation(-1, std::nullopt);
  EXPECT_STREQ(Profile::Get("HomeWaypoint"), "-1");
  EXPECT_STREQ(Profile::Get("HomeLocation"), "7.500000 47.250000");
}

TEST_F(ProfileFileTest, LoadEvent)
{
  ProfileFileChanges changes;
  EXPECT_FALSE(Profile::LoadFromEvent("", changes));
  EXPECT_FALSE(Profile::LoadFromEvent(nullptr, changes));
  EXPECT_EQ(changes, ProfileFileChanges{});

  const fs::path file = root / "event.prf";
  WriteFile(file, "A=\"from event\"\n");
  Profile::Set("B", "kept");
  EXPECT_TRUE(Profile::LoadFromEvent(file.c_str(), changes));
  EXPECT_STREQ(Profile::Get("A"), "from event");
  EXPECT_STREQ(Profile::Get("B"), "kept");
  EXPECT_TRUE(changes.map);
  EXPECT_TRUE(changes.waypoints);
  EXPECT_TRUE(changes.airfields);
  EXPECT_TRUE(changes.airspace);
  EXPECT_FALSE(changes.flarm);
}

TEST_F(ProfileFileTest, ReadOnlyRefusesSaves)
{
  /* read-only lasts for the rest of the process: run it in a child */
  EXPECT_EXIT({
      const fs::path file = data / "profiles" / "ro.prf";
      WriteFile(file, "A=\"1\"\n");
      Profile::SetFiles(file.c_str());
      Profile::LoadCurrent();
      Profile::SetReadOnly();
      Profile::Set("A", "2");
      Profile::Save();
      std::exit(ReadFile(file) == "A=\"1\"\n" && Profile::IsReadOnly() ? 0 : 1);
    }, testing::ExitedWithCode(0), "");
}
