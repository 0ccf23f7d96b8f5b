#include "Weather/EDL/Cache.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(EdlCache, NamesAndAddress)
{
  const EDL::Request request{BrokenDateTime{2024, 5, 1, 9, 0, 0}, 70000};
  EXPECT_EQ(EDL::MakeCacheFileName(request), "20240501_090000_70000.mbtiles");
  EXPECT_EQ(EDL::FormatRequestTime(request), "2024-05-01+09:00:00");
  EXPECT_EQ(EDL::MakeRequestUrl(request, "https://h/mbtiles/extract_mbtiles_from_date.php"),
            "https://h/mbtiles/extract_mbtiles_from_date.php"
            "?fdate=2024-05-01+09:00:00&isobare=70000");
  EXPECT_EQ(EDL::FormatHourText(request.time), "2024-05-01 09:00 UTC");
}

TEST(EdlCache, NextFullHour)
{
  struct Case { BrokenDateTime in, out; };
  const Case cases[] = {
    {{2024, 5, 1, 10, 0, 0}, {2024, 5, 1, 11, 0, 0}},
    {{2024, 5, 1, 10, 59, 59}, {2024, 5, 1, 11, 0, 0}},
    {{2024, 12, 31, 23, 30, 0}, {2025, 1, 1, 0, 0, 0}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(EDL::NextFullHour(c.in), c.out) << c.in.hour << ":" << c.in.minute;
  EXPECT_FALSE(EDL::NextFullHour(BrokenDateTime::Invalid()).IsPlausible());
}

TEST(EdlCache, ParseCacheFileName)
{
  struct Case { const char *name; bool valid; };
  const Case cases[] = {
    {"20240501_120000_50000.mbtiles", true},
    {"20240501_230000_90000.mbtiles", true},
    {"20240501_120000_55000.mbtiles", false},   /* not a level */
    {"20241301_120000_50000.mbtiles", false},   /* month 13 */
    {"20240500_120000_50000.mbtiles", false},   /* day 0 */
    {"20240501_250000_50000.mbtiles", false},   /* hour 25 */
    {"17000501_120000_50000.mbtiles", false},   /* implausible year */
    {"20240501_120000_50000.mbtile", false},
    {"20240501_120000_.mbtiles", false},
    {"2024051_120000_50000.mbtiles", false},
    {"20240501-120000_50000.mbtiles", false},
    {"20240501_120000_50000x.mbtiles", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(EDL::ParseCacheFileName(c.name).has_value(), c.valid) << c.name;

  const auto date = EDL::ParseCacheFileName("20240501_120000_50000.mbtiles");
  ASSERT_TRUE(date);
  EXPECT_EQ(*date, (BrokenDate{2024, 5, 1}));
}

struct EdlCacheFolder : ::testing::Test {
  TestUtil::TempDir dir{"edl-cache"};

  void SetUp() override {
    SetSingleDataPath(Path{dir.Get().c_str()});
  }

  std::filesystem::path Folder() const {
    return dir.Get() / "weather" / "edl" / "mbtiles";
  }

  /** @p n files of the day, hour by hour and level by level. */
  void MakeDay(BrokenDate date, unsigned n) {
    const auto folder = EDL::GetCacheFolder();
    for (unsigned i = 0; i < n; ++i) {
      const EDL::Request r{BrokenDateTime{date.year, date.month, date.day,
                                          i / 5, 0, 0},
                           EDL::LEVELS[i % 5]};
      TestUtil::WriteFile(Folder() / EDL::MakeCacheFileName(r), "x");
    }
  }
};

TEST_F(EdlCacheFolder, FolderIsCreated)
{
  const auto path = EDL::GetCacheFolder();
  EXPECT_EQ(std::filesystem::path{path.c_str()}, Folder());
  EXPECT_TRUE(std::filesystem::is_directory(Folder()));
}

TEST_F(EdlCacheFolder, DaysNewestFirstAndComplete)
{
  MakeDay({2024, 5, 1}, 120);
  MakeDay({2024, 5, 3}, 119);
  MakeDay({2024, 4, 30}, 2);
  TestUtil::WriteFile(Folder() / "20240502_120000_55000.mbtiles", "x");
  TestUtil::WriteFile(Folder() / "notes.mbtiles", "x");

  const auto days = EDL::ListCachedDays();
  ASSERT_EQ(days.size(), 3u);
  EXPECT_EQ(days[0].date, (BrokenDate{2024, 5, 3}));
  EXPECT_EQ(days[0].count, 119u);
  EXPECT_FALSE(days[0].IsComplete());
  EXPECT_EQ(days[1].date, (BrokenDate{2024, 5, 1}));
  EXPECT_EQ(days[1].count, 120u);
  EXPECT_TRUE(days[1].IsComplete());
  EXPECT_EQ(days[2].count, 2u);
}

TEST_F(EdlCacheFolder, DeleteOtherDaysKeepsForeignNames)
{
  MakeDay({2024, 5, 1}, 7);
  MakeDay({2024, 5, 2}, 3);
  MakeDay({2024, 4, 30}, 2);
  TestUtil::WriteFile(Folder() / "20240502_120000_55000.mbtiles", "x");

  EXPECT_EQ(EDL::DeleteOtherDays({2024, 5, 1}), 5u);

  const auto days = EDL::ListCachedDays();
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(days[0].count, 7u);
  EXPECT_TRUE(std::filesystem::exists(Folder() / "20240502_120000_55000.mbtiles"));
}

} // namespace
