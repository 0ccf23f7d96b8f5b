#include "Shell/FlarmRangeDialogs.hpp"
#include "DeviceDriver/FLARM/FlarmDevice.hpp"
#include "GlideComputer/FLARM/FlarmRangeComputer.hpp"
#include "Device/FLARM/FlarmRangeFile.hpp"
#include "Foundation/Units/UnitPresets.hpp"
#include "Foundation/Units/Units.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace {

/* metric units for the length of a test */
class MetricUnits : public ::testing::Test {
  const UnitSetting previous = Units::GetUserUnits();

protected:
  void SetUp() override {
    Units::SetUserUnits(GetUnitPreset(UnitSystem::EUROPEAN));
  }
  void TearDown() override { Units::SetUserUnits(previous); }
};

} // namespace

TEST_F(MetricUnits, FlarmRangeRows)
{
  /* 2026-06-01 and 2026-06-03, UTC */
  EXPECT_EQ(FormatFlarmRangePeriod(1780272000, 1780444800),
            "2026-06-01 – 2026-06-03");
  EXPECT_EQ(FormatFlarmRangePeriod(1780272000, std::nullopt), "");
  EXPECT_EQ(FormatFlarmRangeSetting(65535), "Unlimited");
  EXPECT_EQ(FormatFlarmRangeSetting(70000), "Unlimited");
  EXPECT_EQ(FormatFlarmRangeSetting(std::nullopt), "");
  EXPECT_NE(FormatFlarmRangeSetting(10000).find("km"), std::string::npos);
}

TEST(FlarmRange, StatisticsAndEstimateSectors)
{
  /* 49 measurements are not reliable: drawn as an outline, not counted */
  FlarmRangeStatistics stats;
  stats.a.rftop = {3000, 3000, std::nullopt};
  stats.a.rfcnt = {49, 50, 80};
  stats.b.rftop = {5000};
  stats.b.rfcnt = {60};
  const FlarmPlotSectors a = MakeStatisticsSectors(stats, 0);
  ASSERT_EQ(a.size(), 3u);
  EXPECT_FALSE(a[0].reliable);
  EXPECT_TRUE(a[1].reliable);
  EXPECT_FALSE(a[2].range);
  /* the other antenna from the same answer, without asking again */
  const FlarmPlotSectors b = MakeStatisticsSectors(stats, 1);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].range, 5000u);

  FlarmRangeEstimate estimate{};
  estimate.sectors[0].total = 50;
  estimate.sectors[0].bins[10] = 50;
  estimate.sectors[0].max_range = 2700;
  estimate.sectors[5].total = 2;
  estimate.sectors[5].bins[30] = 2;
  estimate.sectors[5].max_range = 7600;
  EXPECT_EQ(TotalContacts(estimate), 52u);
  const FlarmPlotSectors e = MakeEstimateSectors(estimate);
  ASSERT_EQ(e.size(), 20u);
  EXPECT_TRUE(e[0].reliable);
  EXPECT_EQ(e[0].range, 2625u);
  EXPECT_EQ(e[0].largest, 2700u);
  EXPECT_FALSE(e[5].reliable);
  EXPECT_FALSE(e[1].range);
  EXPECT_FALSE(e[1].largest);
}

TEST(FlarmRange, ResetClearsTheEstimate)
{
  FlarmRangeComputer computer;
  {
    FlarmRangeStore &store = computer.GetStore();
    store.estimate.sectors[3].total = 7;
    store.estimate.period_start = std::chrono::sys_seconds{std::chrono::seconds{100}};
  }
  /* no path: nothing is written, the estimate stays marked */
  ResetFlarmRangeEstimate(computer);
  FlarmRangeStore &store = computer.GetStore();
  EXPECT_EQ(store.estimate.sectors[3].total, 0u);
  EXPECT_FALSE(store.estimate.period_start);
  EXPECT_TRUE(store.changed);
}
