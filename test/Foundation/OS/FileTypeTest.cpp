#include "Foundation/OS/FileType.hpp"
#include "Foundation/OS/Path.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(FileType, TypeFromName)
{
  struct Case {
    const char *name;
    FileType type;
  };
  static constexpr Case cases[] = {
    {"x.txt", FileType::AIRSPACE},
    {"X.TXT", FileType::AIRSPACE},
    {"france.openair", FileType::AIRSPACE},
    {"area-rasp1.dat", FileType::RASP},
    {"area.dat", FileType::WAYPOINT},
    {"zeplor-flarm.txt", FileType::FLARMDATA},
    {"Zeplor-FLARM.txt", FileType::FLARMDATA},
    {"flarm-msg-data.csv", FileType::FLARMDATA},
    {"zeplor-checklist.txt", FileType::CHECKLIST},
    {"list.zpc", FileType::CHECKLIST},
    {"a.cup", FileType::WAYPOINT},
    {"a.igc", FileType::IGC},
    {"a.tsk", FileType::TASK},
    {"a.fln", FileType::FLARMNET},
    {"a.nmea", FileType::NMEA},
    {"a.lrsx", FileType::SENSORLOG},
    {"default.prf", FileType::PROFILE},
    {"init.lua", FileType::LUA},
    {"a.doc", FileType::UNKNOWN},
    {"txt", FileType::UNKNOWN},
    {"", FileType::UNKNOWN},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindFileTypeForName(c.name), c.type);
  }
  EXPECT_EQ(FindFileTypeForName(nullptr), FileType::UNKNOWN);

  /* exact names only; wildcards are not consulted */
  EXPECT_EQ(FindFileType("zeplor-checklist.txt"), FileType::CHECKLIST);
  EXPECT_EQ(FindFileType("x.txt"), FileType::UNKNOWN);
}

TEST(FileType, MatchesAndTable)
{
  EXPECT_FALSE(MatchesFileType("zeplor-checklist.txt", FileType::AIRSPACE));
  EXPECT_TRUE(MatchesFileType("zeplor-checklist.txt", FileType::CHECKLIST));
  EXPECT_FALSE(MatchesFileType("zeplor-flarm.txt", FileType::WAYPOINTDETAILS));
  EXPECT_TRUE(MatchesFileType("x.txt", FileType::WAYPOINTDETAILS));
  EXPECT_TRUE(MatchesFileType("a.cup", FileType::TASK));
  EXPECT_FALSE(MatchesFileType("a.cupx", FileType::TASK));
  EXPECT_FALSE(MatchesFileType("a.txt", FileType::UNKNOWN));

  std::vector<std::string> patterns;
  for (const char *p : GetFileTypePatterns(FileType::AIRSPACE))
    patterns.emplace_back(p);
  EXPECT_EQ(patterns, (std::vector<std::string>{"*.openair", "*.txt", "*.air", "*.sua"}));

  EXPECT_TRUE(GetFileTypePatterns(FileType::UNKNOWN).empty());
  EXPECT_TRUE(GetFileTypePatterns(FileType(99)).empty());

  unsigned n = 0;
  for ([[maybe_unused]] const char *p : GetFileTypePatterns(FileType::PROGRAM))
    ++n;
  EXPECT_EQ(n, 4u);

  /* the star may stand inside the name */
  EXPECT_TRUE(MatchesFileType("Zeplor-7.3.zip", FileType::PROGRAM));
  EXPECT_TRUE(MatchesFileType("zeplor-7.3-KoboRoot.tgz", FileType::PROGRAM));
  EXPECT_FALSE(MatchesFileType("Zeplor.zip", FileType::PROGRAM));
  EXPECT_EQ(FindFileTypeForName("Zeplor-7.3.deb"), FileType::PROGRAM);
  EXPECT_EQ(FindFileType("Zeplor-*.zip"), FileType::UNKNOWN);

  EXPECT_EQ(GetFileTypeDirectory(FileType::RASP), Path("weather/rasp"));
  EXPECT_EQ(GetFileTypeDirectory(FileType::WAYPOINTDETAILS), Path("waypoints/details"));
  EXPECT_TRUE(GetFileTypeDirectory(FileType::UNKNOWN).IsNull());
  EXPECT_TRUE(GetFileTypeDirectory(FileType(19)).IsNull());
}
