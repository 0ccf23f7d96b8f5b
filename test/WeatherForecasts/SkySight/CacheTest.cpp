#include "WeatherForecasts/SkySight/SkySightCache.hpp"
#include "WeatherForecasts/SkySight/ForecastFiles.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

using namespace std::chrono_literals;
using TestUtil::TempDir;
using TestUtil::WriteFile;

namespace {

/* 2026-06-01 00:00 UTC */
constexpr std::int64_t DAY = 1780272000;
constexpr std::int64_t H = 3600;

void
SetAge(const std::filesystem::path &p, std::chrono::seconds age)
{
  std::filesystem::last_write_time(p, std::filesystem::file_time_type::clock::now() - age);
}

std::string
Name(const AllocatedPath &p)
{
  return std::string{p.GetBase().ToStringView()};
}

} // namespace

TEST(SkySightFileNames, StripCacheSuffix)
{
  struct Case {
    const char *name;
    std::optional<std::string_view> stripped;
  };
  const Case cases[] = {
    {"E-w-2026-06-01-1200.v2.tif", "E-w-2026-06-01-1200"},
    {"a.nc.min", "a"},
    {"a.tif.min", "a"},
    {"a.min", std::nullopt},
    {"a.gz", std::nullopt},
    {"a.zip", "a"},
    {"a.tif", "a"},
    {"a.jpeg", "a"},
    /* case-sensitive */
    {"a.ZIP", std::nullopt},
  };
  for (const auto &c : cases)
    EXPECT_EQ(StripCacheSuffix(c.name), c.stripped) << c.name;
}

TEST(SkySightFileNames, ForecastTime)
{
  EXPECT_EQ(ParseForecastTime("2026-06-01-1230"), DAY + 12 * H + 1800);
  EXPECT_EQ(ParseForecastTime("1970-01-01-0000"), 0);
  for (const char *bad : {"2026-06-01-2400", "2026-13-01-1200", "2026-06-00-1200",
                          "2026-06-01-12300", "2026-06-01 1200", "2026-06-01-12a0",
                          "1700-06-01-1200", ""})
    EXPECT_EQ(ParseForecastTime(bad), 0) << bad;

  const auto prefix = ForecastFilePrefix("EUROPE", "wstar");
  EXPECT_EQ(prefix, "EUROPE-wstar-");
  EXPECT_EQ(ForecastTimeFromFileName("EUROPE-wstar-2026-06-01-1200.v2.tif", prefix), DAY + 12 * H);
  EXPECT_EQ(ForecastTimeFromFileName("EUROPE-wstar-2026-06-01-1200.nc.min", prefix), DAY + 12 * H);
  EXPECT_EQ(ForecastTimeFromFileName("EUROPE-wstar-2026-06-01-1200.gz", prefix), 0);
  EXPECT_EQ(ForecastTimeFromFileName("EUROPE-cape-2026-06-01-1200.png", prefix), 0);
}

TEST(SkySightCache, FindForecastImage)
{
  TempDir dir{"skysight-cache"};
  WriteFile(dir / "EUROPE-w-2026-06-01-0900.png", "x");
  WriteFile(dir / "EUROPE-w-2026-06-01-1500.v2.tif", "x");
  WriteFile(dir / "EUROPE-other-2026-06-01-1200.png", "x");
  WriteFile(dir / "EUROPE-w-2026-06-01-1200.nc", "not an image");

  const Path d{dir.c_str()};
  /* past before future */
  auto r = SkySightCache::FindForecastImage(d, "EUROPE", "w", DAY + 12 * H, DAY + 13 * H);
  EXPECT_EQ(Name(r.path), "EUROPE-w-2026-06-01-0900.png");
  EXPECT_EQ(r.time, DAY + 9 * H);
  /* nothing in the past: the earliest future one */
  r = SkySightCache::FindForecastImage(d, "EUROPE", "w", DAY + 12 * H, DAY + 8 * H);
  EXPECT_EQ(Name(r.path), "EUROPE-w-2026-06-01-0900.png");

  WriteFile(dir / "EUROPE-w-2026-06-01-1200.png", "x");
  SetAge(dir / "EUROPE-w-2026-06-01-1200.png", 60s);
  r = SkySightCache::FindForecastImage(d, "EUROPE", "w", DAY + 12 * H, DAY + 13 * H);
  EXPECT_EQ(Name(r.path), "EUROPE-w-2026-06-01-1200.png");

  /* the newer of two files for one time wins */
  WriteFile(dir / "EUROPE-w-2026-06-01-1200.v2.tif", "x");
  r = SkySightCache::FindForecastImage(d, "EUROPE", "w", DAY + 12 * H, DAY + 13 * H);
  EXPECT_EQ(Name(r.path), "EUROPE-w-2026-06-01-1200.v2.tif");

  /* a wanted time of 0 never matches exactly */
  r = SkySightCache::FindForecastImage(d, "EUROPE", "w", 0, DAY + 13 * H);
  EXPECT_EQ(r.time, DAY + 12 * H);

  EXPECT_EQ(SkySightCache::CollectForecastTimes(d, "EUROPE", "w"),
            (std::vector<std::int64_t>{DAY + 15 * H, DAY + 12 * H, DAY + 9 * H}));

  r = SkySightCache::FindForecastImage(d, "EUROPE", "none", DAY, DAY);
  EXPECT_TRUE(r.path.IsNull());
  r = SkySightCache::FindForecastImage(Path{"/nonexistent-zeplor"}, "EUROPE", "w", DAY, DAY);
  EXPECT_TRUE(r.path.IsNull());
}

TEST(SkySightCache, UsageAndClear)
{
  TempDir dir{"skysight-cache"};
  WriteFile(dir / "regions-v1.cache", "[]");
  WriteFile(dir / "layers-EUROPE-v1.cache", "[]");
  WriteFile(dir / "throttle-v1.cache", "1\n");
  WriteFile(dir / "EUROPE-w-2026-06-01-0900.png", "12345");
  WriteFile(dir / "EUROPE-w-2026-06-01-0900.zip", "123");
  std::filesystem::create_directory(dir / "sub");
  WriteFile(dir / "sub" / "inside.png", "123");

  const Path d{dir.c_str()};
  const auto usage = SkySightCache::GetUsage(d);
  EXPECT_EQ(usage.files, 5u);
  EXPECT_EQ(usage.bytes, 2u + 2u + 2u + 5u + 3u);

  const auto deleted = SkySightCache::ClearDownloadedData(d);
  EXPECT_EQ(deleted.files, 2u);
  EXPECT_EQ(deleted.bytes, 8u);
  EXPECT_TRUE(std::filesystem::exists(dir / "regions-v1.cache"));
  EXPECT_TRUE(std::filesystem::exists(dir / "layers-EUROPE-v1.cache"));
  EXPECT_TRUE(std::filesystem::exists(dir / "throttle-v1.cache"));
  EXPECT_FALSE(std::filesystem::exists(dir / "EUROPE-w-2026-06-01-0900.png"));
  EXPECT_TRUE(std::filesystem::exists(dir / "sub" / "inside.png"));
}

TEST(SkySightCache, CleanUp)
{
  TempDir dir{"skysight-cache"};
  const auto now = std::chrono::system_clock::time_point{std::chrono::seconds{DAY + 20 * H}};
  struct Entry {
    const char *name;
    std::chrono::seconds age;
    bool kept_without_date, kept_with_date;
  };
  const Entry entries[] = {
    {"old.tmp", 7h, false, false},
    {"new.tmp", 5h, true, true},
    {"old.json", 2h, false, false},
    {"new.json", 30min, true, true},
    /* forecast time 07:00 is more than 12 h before 20:00: gone, however new */
    {"EUROPE-w-2026-06-01-0700.v2.tif", 0s, true, false},
    {"EUROPE-w-2026-06-01-0700.zip", 0s, true, false},
    {"EUROPE-w-2026-06-01-0900.nc", 100h, true, true},
    /* a live tile goes by its modification time */
    {"rain-5-16-10-2026-06-01-0100.jpg", 1h, true, true},
    {"rain-5-16-10-2026-06-01-0200.jpg", 13h, true, false},
    {"regions-v1.cache", 100h, true, true},
  };

  const auto file_now = std::filesystem::file_time_type::clock::now();
  const auto sys_now = std::chrono::system_clock::now();
  for (const auto &e : entries) {
    WriteFile(dir / e.name, "x");
    /* ages relative to the injected "now" */
    std::filesystem::last_write_time(dir / e.name,
      file_now - (sys_now - now) - e.age);
  }

  EXPECT_FALSE(SkySightCache::CleanUp(Path{dir.c_str()}, false, now));
  for (const auto &e : entries)
    EXPECT_EQ(std::filesystem::exists(dir / e.name), e.kept_without_date) << e.name;

  EXPECT_TRUE(SkySightCache::CleanUp(Path{dir.c_str()}, true, now));
  for (const auto &e : entries)
    EXPECT_EQ(std::filesystem::exists(dir / e.name),
              e.kept_without_date && e.kept_with_date) << e.name;
}
