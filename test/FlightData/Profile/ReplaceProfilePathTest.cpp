#include "ProfileTestUtil.hpp"
#include "FlightData/Profile/ProfileFile.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "FlightData/Profile/ReplaceProfilePath.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace ProfileTest;

class ReplaceProfilePathTest : public Fixture {};

TEST_F(ReplaceProfilePathTest, ListsAndSingleKeys)
{
  const std::string old_path = (data / "my.cup").string();
  const std::string new_path = (data / "waypoints" / "my.cup").string();

  ProfileMap map;
  map.SetString("WPFileList", "%LOCAL_PATH%/my.cup|D:\\other.cup");
  map.SetString("WatchedWPFileList", "%LOCAL_PATH%\\my.cup");
  map.SetString("AirspaceFileList", "%LOCAL_PATH%/air.txt");
  map.SetString("MapFile", old_path);
  map.SetString("PlanePath", "%LOCAL_PATH%/my.cup");
  map.SetString("ChecklistFile", "");
  map.SetString("Unrelated", old_path);
  map.SetModified(false);

  ProfileFileChanges changes;
  EXPECT_TRUE(ReplaceProfilePath(map, old_path.c_str(), new_path.c_str(), &changes));
  EXPECT_TRUE(map.IsModified());

  /* the same order; a file outside the data directory is untouched */
  EXPECT_STREQ(map.Get("WPFileList"), "%LOCAL_PATH%/waypoints/my.cup|D:\\other.cup");
  EXPECT_STREQ(map.Get("WatchedWPFileList"), "%LOCAL_PATH%/waypoints/my.cup");
  EXPECT_STREQ(map.Get("AirspaceFileList"), "%LOCAL_PATH%/air.txt");
  EXPECT_STREQ(map.Get("MapFile"), "%LOCAL_PATH%/waypoints/my.cup");
  EXPECT_STREQ(map.Get("PlanePath"), "%LOCAL_PATH%/waypoints/my.cup");
  EXPECT_STREQ(map.Get("ChecklistFile"), "");
  EXPECT_EQ(map.Get("Unrelated"), old_path);

  ProfileFileChanges expected;
  expected.waypoints = true;
  expected.map = true;
  EXPECT_EQ(changes, expected);

  /* nothing names the old path any more */
  map.SetModified(false);
  EXPECT_FALSE(ReplaceProfilePath(map, old_path.c_str(), new_path.c_str()));
  EXPECT_FALSE(map.IsModified());
}

TEST_F(ReplaceProfilePathTest, TargetOutsideTheDataDirectory)
{
  const std::string old_path = (data / "input" / "keys.zpi").string();
  const std::string new_path = (root / "backup" / "keys.zpi").string();

  ProfileMap map;
  map.SetString("InputFile", "%LOCAL_PATH%/input/keys.zpi");
  map.SetString("InputFileList", "a.zpi||%LOCAL_PATH%/input/keys.zpi");

  ProfileFileChanges changes;
  EXPECT_TRUE(ReplaceProfilePath(map, old_path.c_str(), new_path.c_str(), &changes));
  EXPECT_EQ(map.Get("InputFile"), new_path);
  EXPECT_EQ(map.Get("InputFileList"), "a.zpi||" + new_path);
  EXPECT_TRUE(changes.input);
  EXPECT_FALSE(changes.waypoints);

  /* a file that went away leaves an empty value */
  EXPECT_TRUE(ReplaceProfilePath(map, new_path.c_str(), "", &changes));
  EXPECT_STREQ(map.Get("InputFile"), "");
}

TEST_F(ReplaceProfilePathTest, MigratedProfilesAreRewritten)
{
  const fs::path moved_from = data / "area.txt", moved_to = data / "airspace" / "area.txt";
  const fs::path profile_from = data / "pilot.prf", profile_to = data / "profiles" / "pilot.prf";

  const std::string untouched_text = "# mine\nAirspaceFileList=\"%LOCAL_PATH%/other.txt\"\n";
  WriteFile(data / "profiles" / "untouched.prf", untouched_text);
  WriteFile(data / "profiles" / "club.prf",
            "AirspaceFileList=\"%LOCAL_PATH%/area.txt|%LOCAL_PATH%/other.txt\"\nX=\"1\"\n");
  WriteFile(profile_to, "AirspaceFileList=\"%LOCAL_PATH%/area.txt\"\n");

  /* the loaded profile was the one that moved */
  Profile::SetFiles(profile_from.c_str());
  Profile::Set("AirspaceFileList", "%LOCAL_PATH%/area.txt");
  Profile::LoadCurrent();

  const ProfilePathMove moves[] = {
    { moved_from.c_str(), moved_to.c_str() },
    { profile_from.c_str(), profile_to.c_str() },
  };
  Profile::UpdateMigratedProfiles(moves);

  EXPECT_EQ(ReadFile(data / "profiles" / "untouched.prf"), untouched_text);
  EXPECT_EQ(ReadFile(data / "profiles" / "club.prf"),
            "AirspaceFileList=\"%LOCAL_PATH%/airspace/area.txt|%LOCAL_PATH%/other.txt\"\n"
            "X=\"1\"\n");
  EXPECT_EQ(ReadFile(profile_to), "AirspaceFileList=\"%LOCAL_PATH%/airspace/area.txt\"\n");

  /* the profile in memory follows, and so does its file name */
  EXPECT_STREQ(Profile::Get("AirspaceFileList"), "%LOCAL_PATH%/airspace/area.txt");
  EXPECT_TRUE(Profile::IsModified());
  EXPECT_EQ(Profile::GetCurrentPath(), Path(profile_to.c_str()));
}
