#include "ProfileTestUtil.hpp"
#include "FlightData/Profile/CredentialStore.hpp"
#include "FlightData/Profile/ProfileFile.hpp"
#include "FlightData/Profile/SettingsLoaders.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"

#include <sys/stat.h>

using namespace ProfileTest;

namespace {

class CredentialStoreTest : public Fixture {
protected:
  fs::path StorePath() const {
    return config / "Zeplor" / CredentialStore::FILE_NAME;
  }

  unsigned StoreMode() const {
    struct stat st;
    EXPECT_EQ(stat(StorePath().c_str(), &st), 0);
    return st.st_mode & 0777;
  }
};

} // namespace

TEST_F(CredentialStoreTest, PlainPasswordsMoveToTheStore)
{
  const fs::path profile = data / "pilot.prf";
  WriteFile(profile,
            "SkySightEmail=\"pilot@example.org\"\n"
            "SkySightPassword=s3cr\"et!\n"
            "PCMetPassword=\"pcmet-pass\"\n"
            "XCThermPassword=\"\"\n");

  ProfileMap map;
  Profile::LoadFile(map, profile.c_str());
  map.SetModified(false);

  ComputerSettings settings;
  Profile::LoadComputerSettings(map, settings);

  /* the running settings have the passwords themselves */
  EXPECT_STREQ(settings.weather.skysight.password.c_str(), "s3cr\"et!");
  EXPECT_STREQ(settings.weather.pcmet.password.c_str(), "pcmet-pass");
  EXPECT_STREQ(settings.weather.xctherm.password.c_str(), "");

  /* the profile holds references only, and must be saved again */
  EXPECT_TRUE(map.IsModified());
  EXPECT_TRUE(CredentialStore::IsReference(map.GetView("SkySightPassword")));
  EXPECT_TRUE(CredentialStore::IsReference(map.GetView("PCMetPassword")));
  EXPECT_NE(map.GetView("SkySightPassword"), map.GetView("PCMetPassword"));

  Profile::SaveFile(map, profile.c_str());
  const std::string saved = ReadFile(profile);
  EXPECT_EQ(saved.find("s3cr"), std::string::npos);
  EXPECT_EQ(saved.find("pcmet-pass"), std::string::npos);
  EXPECT_NE(saved.find("pilot@example.org"), std::string::npos);

  /* the store is the user's alone, outside the data directory */
  ASSERT_TRUE(fs::exists(StorePath()));
  EXPECT_EQ(StoreMode(), 0600u);

  /* no password in the log */
  const std::string log = NewLog();
  EXPECT_EQ(log.find("s3cr"), std::string::npos);
  EXPECT_EQ(log.find("pcmet-pass"), std::string::npos);

  /* the next load reads the password through the reference */
  ProfileMap again;
  Profile::LoadFile(again, profile.c_str());
  again.SetModified(false);
  ComputerSettings reloaded;
  Profile::LoadComputerSettings(again, reloaded);
  EXPECT_STREQ(reloaded.weather.skysight.password.c_str(), "s3cr\"et!");
  EXPECT_FALSE(again.IsModified());
}

TEST_F(CredentialStoreTest, OldSpellingAndEnteredPasswords)
{
  ProfileMap map;
  map.Set("SkysightPassword", "old-spelling");

  ComputerSettings settings;
  Profile::LoadComputerSettings(map, settings);
  EXPECT_STREQ(settings.weather.skysight.password.c_str(), "old-spelling");
  EXPECT_TRUE(CredentialStore::IsReference(map.GetView("SkysightPassword")));

  /* a changed password keeps its entry */
  const std::string reference{map.GetView("SkysightPassword")};
  ASSERT_TRUE(Profile::SetAccountPassword(map, "SkysightPassword", "new-one"));
  EXPECT_EQ(map.GetView("SkysightPassword"), reference);
  EXPECT_EQ(CredentialStore::Lookup(reference), "new-one");

  /* any byte survives the store */
  const std::string odd = "\"quoted\r\nline\x01";
  ASSERT_TRUE(Profile::SetAccountPassword(map, "PCMetPassword", odd));
  EXPECT_EQ(CredentialStore::Lookup(map.GetView("PCMetPassword")), odd);
}

TEST_F(CredentialStoreTest, FaultsLoseNothing)
{
  /* a reference without an entry gives an empty password */
  {
    ProfileMap map;
    map.Set("PCMetPassword", "$credential$0123456789abcdef");
    ComputerSettings settings;
    settings.weather.pcmet.password = "stale";
    Profile::LoadComputerSettings(map, settings);
    EXPECT_STREQ(settings.weather.pcmet.password.c_str(), "");
  }

  /* a store left readable by others is closed again */
  const std::string reference = CredentialStore::Store("abc");
  chmod(StorePath().c_str(), 0644);
  EXPECT_EQ(CredentialStore::Lookup(reference), "abc");
  EXPECT_EQ(StoreMode(), 0600u);

  /* without a place for the store the plain value stays */
  fs::remove_all(config);
  WriteFile(config, "not a directory");
  ProfileMap map;
  map.Set("XCThermPassword", "keep-me");
  map.SetModified(false);
  ComputerSettings settings;
  Profile::LoadComputerSettings(map, settings);
  EXPECT_STREQ(settings.weather.xctherm.password.c_str(), "keep-me");
  EXPECT_EQ(map.GetView("XCThermPassword"), "keep-me");
  EXPECT_FALSE(map.IsModified());
  EXPECT_EQ(NewLog().find("keep-me"), std::string::npos);
}
