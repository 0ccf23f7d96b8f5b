#include "WeatherForecasts/XCTherm/XCThermAPI.hpp"
#include "support/LogWatch.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/time.h>

namespace fs = std::filesystem;
using TestUtil::ReadFile;
using TestUtil::TempDir;
using TestUtil::WriteFile;

namespace {

constexpr const char *P = "vertical_wind_3000amsl";

struct XCThermCache : ::testing::Test {
  TempDir dir{"xctherm-cache"};
  std::time_t now = std::time(nullptr);
  XCThermAPI api{MakeConfig()};

  XCThermAPI::Config MakeConfig() {
    XCThermAPI::Config c;
    c.data_dir = dir.c_str();
    c.clock = [this]{ return now; };
    return c;
  }

  fs::path ModelDir(const char *model = "icon-ch") const {
    return dir / "weather" / "xctherm" / model;
  }

  /** Sets the modification time @p age seconds into the past. */
  static void Age(const fs::path &path, std::time_t age) {
    const std::time_t t = std::time(nullptr) - age;
    const struct timeval times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimes(path.c_str(), times), 0);
  }

  static std::string Header(const char *date, const char *hour, int step,
                            const char *extra = " downloaded_at=1780300000") {
    return std::string{"#XCTHERMv2 run_date="} + date + " run_hour=" + hour +
      " step=" + std::to_string(step) + extra + "\n";
  }

  void Store(const char *parameter, unsigned hour, const char *date,
             const char *run, int step, std::int64_t downloaded = 1780300000) {
    api.StoreSlice(parameter, hour,
                   XCThermAPI::SliceMeta{date, run, step, downloaded},
                   std::string{"slice "} + parameter + " " + std::to_string(hour));
  }
};

} // namespace

TEST_F(XCThermCache, FileNameAndFormat)
{
  EXPECT_EQ(XCThermAPI::MakeCacheFileName(P, 7), "vertical_wind_3000amsl_07.xctcache");
  EXPECT_EQ(XCThermAPI::MakeCacheFileName("p", 23), "p_23.xctcache");
  EXPECT_EQ(XCThermAPI::MakeCacheFileName(std::string(200, 'x'), 1).size(), 127u);

  api.EnsureCacheDirectory();
  EXPECT_EQ(api.GetModelDirectory(), ModelDir().string());
  Store(P, 9, "20260601", "06", 3, 1780301234);
  EXPECT_EQ(ReadFile(ModelDir() / "vertical_wind_3000amsl_09.xctcache"),
            "#XCTHERMv2 run_date=20260601 run_hour=06 step=3 downloaded_at=1780301234\n"
            "slice vertical_wind_3000amsl 9");

  /* a fresh object finds it on disk */
  XCThermAPI other{MakeConfig()};
  other.EnsureCacheDirectory();
  EXPECT_EQ(other.ListCachedHours(P), (std::vector<unsigned>{9}));
  EXPECT_TRUE(other.IsSliceFromRun(P, 9, "20260601", "06"));
  EXPECT_FALSE(other.IsSliceFromRun(P, 9, "20260601", "00"));
  EXPECT_EQ(other.GetSliceData(P, 9), "slice vertical_wind_3000amsl 9");
  EXPECT_EQ(other.GetSliceData(P, 10), "");
}

TEST_F(XCThermCache, IndexRebuild)
{
  struct Case {
    const char *name;
    std::string content;
    std::time_t age;
    const char *parameter;
    int hour;
    std::int64_t downloaded;
  };
  const Case cases[] = {
    {"vertical_wind_3000amsl_07.xctcache", Header("20260601", "06", 1), 60, P, 7, 1780300000},
    {"x_07.xctcache", Header("20260601", "06", 1) + "body", 60, "x", 7, 1780300000},
    {"fields_any_order_05.xctcache",
     "#XCTHERMv2 downloaded_at=1780300001 step=23 run_hour=06 run_date=20260531\nb", 60,
     "fields_any_order", 5, 1780300001},
    /* a version 1 file has no download time: the modification time stands in */
    {"old_08.xctcache", "#XCTHERMv1 run_date=20260601 run_hour=06 step=2\nb", 120, "old", 8, -120},
    {"zero_08.xctcache", Header("20260601", "06", 2, " downloaded_at=0"), 300, "zero", 8, -300},
    {"hour24_24.xctcache", Header("20260601", "06", 18), 60, "hour24", -1, 0},
    {"letters_ab.xctcache", Header("20260601", "06", 1), 60, "letters", -1, 0},
    {"nounderscore.xctcache", Header("20260601", "06", 1), 60, "nounderscore", -1, 0},
    {"shorthour_07.xctcache", Header("20260601", "6", 1), 60, "shorthour", -1, 0},
    {"shortdate_07.xctcache", Header("2026061", "06", 1), 60, "shortdate", -1, 0},
    {"badstep_07.xctcache", Header("20260601", "06", 0, "x"), 60, "badstep", -1, 0},
    {"magic_07.xctcache", "#XCTHERMv3 run_date=20260601 run_hour=06 step=1\n", 60, "magic", -1, 0},
    {"noline_07.xctcache", "#XCTHERMv2 run_date=20260601 run_hour=06 step=1", 60, "noline", -1, 0},
    {"other_07.json", Header("20260601", "06", 1), 60, "other", -1, 0},
  };
  for (const auto &c : cases) {
    WriteFile(ModelDir() / c.name, c.content);
    Age(ModelDir() / c.name, c.age);
  }
  /* 25 h old, even though its slice lies in the future */
  WriteFile(ModelDir() / "expired_07.xctcache", Header("20990101", "06", 1));
  Age(ModelDir() / "expired_07.xctcache", 25 * 3600);
  /* another model's folder is not looked at */
  WriteFile(ModelDir("met-ukv") / "ukv_07.xctcache", Header("20260601", "06", 1));

  TestUtil::LogWatch log;
  api.EnsureCacheDirectory();
  EXPECT_EQ(log.Count("xctherm: disk cache indexed 5 slices for icon-ch (dropped 1 stale)"), 1u);
  EXPECT_FALSE(fs::exists(ModelDir() / "expired_07.xctcache"));
  EXPECT_TRUE(fs::exists(ModelDir() / "hour24_24.xctcache"));

  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const auto hours = api.ListCachedHours(c.parameter);
    if (c.hour < 0) {
      EXPECT_TRUE(hours.empty());
      continue;
    }
    ASSERT_EQ(hours, (std::vector<unsigned>{unsigned(c.hour)}));
    const auto meta = api.GetSliceMeta(c.parameter, c.hour);
    ASSERT_TRUE(meta);
    if (c.downloaded > 0)
      EXPECT_EQ(meta->downloaded_at, c.downloaded);
    else
      EXPECT_NEAR(double(meta->downloaded_at), double(std::time(nullptr) + c.downloaded), 5);
  }
  EXPECT_TRUE(api.ListCachedHours("expired").empty());
  EXPECT_TRUE(api.ListCachedHours("ukv").empty());
}

TEST_F(XCThermCache, DirectReadIsLenient)
{
  WriteFile(ModelDir() / "p_07.xctcache", Header("20260601", "06", 1) + "first\nsecond\n");
  api.EnsureCacheDirectory();
  ASSERT_TRUE(api.HasSlice("p", 7));

  /* the index took it; a one-digit run hour written since is still read */
  WriteFile(ModelDir() / "p_07.xctcache",
            "#XCTHERMv1 run_date=20260601 run_hour=6 step=1\nfirst\nsecond\n");
  EXPECT_EQ(api.GetSliceData("p", 7), "first\nsecond\n");

  WriteFile(ModelDir() / "p_08.xctcache", Header("20260601", "06", 2) + "x");
  api.ReloadDiskIndex();
  WriteFile(ModelDir() / "p_08.xctcache", "garbage\nx");
  EXPECT_EQ(api.GetSliceData("p", 8), "");
  fs::remove(ModelDir() / "p_08.xctcache");
  EXPECT_EQ(api.GetSliceData("p", 8), "");
}

TEST_F(XCThermCache, MemoryLru)
{
  api.EnsureCacheDirectory();
  const auto file = [this](unsigned h){
    return ModelDir() / XCThermAPI::MakeCacheFileName(P, h);
  };

  /* thirteen distinct slices: the first falls out of memory */
  for (unsigned h = 0; h < 13; ++h)
    Store(P, h, "20260601", "00", int(h));
  fs::remove(file(0));
  fs::remove(file(1));
  EXPECT_EQ(api.GetSliceData(P, 0), "");
  EXPECT_EQ(api.GetSliceData(P, 1), "slice vertical_wind_3000amsl 1");

  /* a read makes an entry the most recent one */
  XCThermAPI fresh{MakeConfig()};
  fresh.EnsureCacheDirectory();
  for (unsigned h = 2; h < 14; ++h)
    fresh.GetSliceData(P, h == 13 ? 2 : h);
  /* 2..12 read from disk, then 2 again: eleven entries; two more fill
     the twelve places and then push out the least recent one, 3 */
  Store(P, 13, "20260601", "00", 13);
  Store(P, 14, "20260601", "00", 14);
  fresh.ReloadDiskIndex();
  EXPECT_EQ(fresh.GetSliceData(P, 13), "slice vertical_wind_3000amsl 13");
  EXPECT_EQ(fresh.GetSliceData(P, 14), "slice vertical_wind_3000amsl 14");
  fs::remove(file(2));
  fs::remove(file(3));
  EXPECT_EQ(fresh.GetSliceData(P, 2), "slice vertical_wind_3000amsl 2");
  EXPECT_EQ(fresh.GetSliceData(P, 3), "");
}

TEST_F(XCThermCache, SweepStaleRuns)
{
  ASSERT_TRUE(api.ParseIndex(
    std::string{"{\"parameters\":{\""} + P + "\":{\"slots\":["
    "{\"run\":\"2026-06-01T06:00:00Z\",\"steps\":{\"min\":0,\"max\":12}}]}}}"));
  api.EnsureCacheDirectory();
  Store(P, 9, "20260601", "06", 3);   /* the current run */
  Store(P, 10, "20260601", "00", 10); /* same day, older run */
  Store(P, 11, "20260531", "06", 29); /* the day before */
  Store(P, 5, "20260601", "00", 5);   /* no run in the index covers it */
  Store("vertical_wind_other", 10, "20260601", "00", 10);

  EXPECT_EQ(api.SweepStaleRuns(P, 8), 2u);
  EXPECT_EQ(api.ListCachedHours(P), (std::vector<unsigned>{5, 9}));
  EXPECT_FALSE(fs::exists(ModelDir() / XCThermAPI::MakeCacheFileName(P, 10)));
  EXPECT_FALSE(fs::exists(ModelDir() / XCThermAPI::MakeCacheFileName(P, 11)));
  EXPECT_TRUE(fs::exists(ModelDir() / XCThermAPI::MakeCacheFileName(P, 9)));
  /* gone from memory too */
  EXPECT_EQ(api.GetSliceData(P, 10), "");
  EXPECT_EQ(api.ListCachedHours("vertical_wind_other"), (std::vector<unsigned>{10}));
  EXPECT_EQ(api.SweepStaleRuns(P, 8), 0u);
}

TEST_F(XCThermCache, StatsAndDelete)
{
  now = 1780315200; /* 2026-06-01 12:00 UTC */
  api.EnsureCacheDirectory();
  Store(P, 13, "20260601", "06", 7, 1780310000); /* 13 UTC: ahead */
  Store(P, 11, "20260601", "06", 5, 0);          /* no download time */
  Store(P, 12, "20260601", "00", 12, 1780300000);/* valid now: not ahead */

  auto stats = api.GetCacheStats(P);
  EXPECT_EQ(stats.hours, (std::vector<unsigned>{11, 12, 13}));
  EXPECT_EQ(stats.newest_download, 1780310000);
  EXPECT_EQ(stats.newest_run_hour, "06");
  EXPECT_EQ(stats.ahead, 1u);

  XCThermAPI::SliceMeta only_zero{"20260601", "09", 0, 0};
  api.StoreSlice("vertical_wind_z", 9, only_zero, "z");
  stats = api.GetCacheStats("vertical_wind_z");
  EXPECT_EQ(stats.newest_download, 0);
  EXPECT_EQ(stats.newest_run_date, "");

  std::vector<std::string> forgotten;
  decltype(XCTherm::forget_page_stash)::Scoped hook{XCTherm::forget_page_stash,
    [&](std::string_view p){ forgotten.emplace_back(p); }};
  api.DeleteParameter(P);
  EXPECT_TRUE(api.ListCachedHours(P).empty());
  EXPECT_EQ(api.GetSliceData(P, 13), "");
  for (unsigned h : {11u, 12u, 13u})
    EXPECT_FALSE(fs::exists(ModelDir() / XCThermAPI::MakeCacheFileName(P, h)));
  EXPECT_EQ(forgotten, (std::vector<std::string>{P}));
  EXPECT_EQ(api.GetSliceData("vertical_wind_z", 9), "z");
}

TEST_F(XCThermCache, ModelChange)
{
  api.EnsureCacheDirectory();
  Store(P, 9, "20260601", "06", 3);
  WriteFile(ModelDir("met-ukv") / "vertical_wind_85000isbl_04.xctcache",
            Header("20260601", "00", 4) + "ukv");
  ASSERT_TRUE(api.ParseIndex(
    std::string{"{\"parameters\":{\""} + P + "\":{\"slots\":[{\"run\":\"2026-06-01T06:00:00Z\"}]}}}"));

  unsigned forgotten = 0;
  decltype(XCTherm::forget_page_stash)::Scoped hook{XCTherm::forget_page_stash,
    [&](std::string_view p){ EXPECT_EQ(p, ""); ++forgotten; }};

  XCThermSettings settings{};
  settings.model = 1;
  api.Prepare(settings);
  EXPECT_EQ(api.GetModelName(), "met-ukv");
  EXPECT_FALSE(api.IsIndexReady());
  EXPECT_TRUE(api.GetParameters().empty());
  EXPECT_EQ(forgotten, 1u);
  EXPECT_TRUE(api.ListCachedHours(P).empty());
  EXPECT_EQ(api.GetSliceData(P, 9), "");
  EXPECT_EQ(api.GetSliceData("vertical_wind_85000isbl", 4), "ukv");

  /* the same model again changes nothing; index 2 and above mean 0 */
  api.Prepare(settings);
  EXPECT_EQ(forgotten, 1u);
  settings.model = 2;
  api.Prepare(settings);
  EXPECT_EQ(api.GetModelName(), "icon-ch");
  EXPECT_EQ(api.GetSliceData(P, 9), "slice vertical_wind_3000amsl 9");
}
