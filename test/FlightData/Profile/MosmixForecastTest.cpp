#include "FlightData/Profile/MosmixForecast.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "Foundation/Time/BrokenDate.hpp"

#include <gtest/gtest.h>

namespace {

constexpr BrokenDate today{2026, 5, 19};

} // namespace

TEST(MosmixForecast, FetchAndLoadFollowTheDaysStored)
{
  static const struct {
    const char *manual, *last_fetch, *forecast;
    bool can_fetch;
    double loaded; // 0: nothing
  } cases[] = {
    {nullptr, nullptr, nullptr, true, 0},
    {nullptr, "20260519", "295.15", false, 295.15},
    {nullptr, "20260518", "295.15", true, 0},      // yesterday's forecast
    {"20260519", "20260519", "295.15", false, 0},  // typed today
    {"20260518", "20260519", "295.15", false, 295.15},
    {"20260519", nullptr, nullptr, false, 0},
    {nullptr, "20260519", "0", false, 0},          // no usable value
    {nullptr, "20260519", "abc", false, 0},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << (c.manual ? c.manual : "-") << " "
                 << (c.last_fetch ? c.last_fetch : "-") << " "
                 << (c.forecast ? c.forecast : "-"));
    ProfileMap profile;
    if (c.manual != nullptr)
      profile.SetString("MosmixManualEntry", c.manual);
    if (c.last_fetch != nullptr)
      profile.SetString("MosmixLastFetch", c.last_fetch);
    if (c.forecast != nullptr)
      profile.SetString("MosmixForecast", c.forecast);

    EXPECT_EQ(CanFetchMosmixForecast(profile, today), c.can_fetch);
    const auto loaded = LoadMosmixForecast(profile, today);
    if (c.loaded == 0)
      EXPECT_FALSE(loaded.has_value());
    else {
      ASSERT_TRUE(loaded.has_value());
      EXPECT_DOUBLE_EQ(*loaded, c.loaded);
    }
  }
}

TEST(MosmixForecast, ImplausibleDateNeverFetchesNorLoads)
{
  ProfileMap profile;
  profile.SetString("MosmixLastFetch", "0");
  profile.SetString("MosmixForecast", "295.15");
  for (const BrokenDate date : {BrokenDate{0, 0, 0}, BrokenDate{1799, 1, 1},
                                BrokenDate{2026, 13, 1}, BrokenDate{2026, 1, 32}}) {
    EXPECT_FALSE(CanFetchMosmixForecast(profile, date));
    EXPECT_FALSE(LoadMosmixForecast(profile, date).has_value());
  }
}

TEST(MosmixForecast, TypedValueMarksTodayAndStopsTheFetch)
{
  ProfileMap profile;
  ASSERT_TRUE(CanFetchMosmixForecast(profile, today));
  MarkMosmixManualEntry(profile, today);
  ASSERT_NE(profile.Get("MosmixManualEntry"), nullptr);
  EXPECT_STREQ(profile.Get("MosmixManualEntry"), "20260519");
  EXPECT_FALSE(CanFetchMosmixForecast(profile, today));
  EXPECT_TRUE(CanFetchMosmixForecast(profile, BrokenDate{2026, 5, 20}));

  EXPECT_EQ(MosmixDateCode(BrokenDate{2026, 1, 2}), 20260102u);
}

TEST(MosmixForecast, ManualEntryAndLateForecast)
{
  /* what the pilot enters counts as his own unless it is the forecast */
  EXPECT_TRUE(IsMosmixManualEntry(std::nullopt, 295.15));
  EXPECT_FALSE(IsMosmixManualEntry(295.15, 295.155));
  EXPECT_TRUE(IsMosmixManualEntry(295.15, 296.15));

  /* a forecast arriving after the pilot typed a value is dropped */
  EXPECT_TRUE(CanShowMosmixForecast(25, 25));
  EXPECT_TRUE(CanShowMosmixForecast(25.005, 25));
  EXPECT_FALSE(CanShowMosmixForecast(26, 25));
}
