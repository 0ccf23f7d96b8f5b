#include "WeatherForecasts/SkySight/Catalog.hpp"
#include "FlightData/Profile/ProfileMap.hpp"

#include <gtest/gtest.h>

using SkySight::ForecastDatafile;
using SkySight::Layer;

namespace {

/* 2026-06-01 00:00 UTC */
constexpr std::int64_t DAY0 = 1780272000;
constexpr std::int64_t H = 3600;

Layer
MakeLayer(const char *id, std::vector<ForecastDatafile> steps)
{
  Layer layer;
  layer.id = id;
  layer.steps = std::move(steps);
  return layer;
}

} // namespace

TEST(SkySightSteps, SelectStepForNow)
{
  const Layer wstar = MakeLayer("wstar", {{DAY0 + 15 * H, "c"},
                                          {DAY0 + 12 * H, "b"},
                                          {DAY0 + 9 * H, "a"}});
  /* today 06:00 and 18:00, tomorrow the same */
  const Layer pfdtot = MakeLayer("pfdtot", {{DAY0 + 42 * H, "d"},
                                            {DAY0 + 30 * H, "c"},
                                            {DAY0 + 18 * H, "b"},
                                            {DAY0 + 6 * H, "a"}});
  const struct {
    const Layer &layer;
    std::int64_t now, expected;
  } cases[] = {
    {wstar, DAY0 + 13 * H + 1800, DAY0 + 12 * H},
    {wstar, DAY0 + 8 * H, DAY0 + 9 * H},
    {wstar, DAY0 + 12 * H, DAY0 + 12 * H},
    {wstar, DAY0 + 30 * H, DAY0 + 15 * H},
    /* the daily total: today's first step, even in the evening */
    {pfdtot, DAY0 + 20 * H, DAY0 + 6 * H},
    {pfdtot, DAY0 + 1 * H, DAY0 + 6 * H},
    {pfdtot, DAY0 + 24 * H + 19 * H, DAY0 + 30 * H},
    /* no step today: the ordinary rule */
    {pfdtot, DAY0 + 72 * H, DAY0 + 42 * H},
  };
  for (const auto &c : cases)
    EXPECT_EQ(SkySight::SelectStepForNow(c.layer, c.now) - DAY0, c.expected - DAY0)
      << c.layer.id << " at " << (c.now - DAY0) / H << " h";

  EXPECT_EQ(SkySight::SelectStepForNow(MakeLayer("wstar", {}), DAY0), 0);
  EXPECT_EQ(SkySight::SelectStepForNow(MakeLayer("wstar", {{0, "x"}, {-5, "y"}}), DAY0), 0);
}

TEST(SkySightSteps, TodayAndCachedSteps)
{
  Layer wstar = MakeLayer("wstar", {{DAY0 + 15 * H, "c"},
                                    {DAY0 + 12 * H, ""},
                                    {DAY0 + 9 * H, "a"},
                                    {DAY0 - 3 * H, "yesterday"}});
  auto today = SkySight::CollectTodaySteps(wstar, DAY0 + 10 * H);
  ASSERT_EQ(today.size(), 2u) << "linked steps of today only";
  EXPECT_EQ(today[0].link, "a");
  EXPECT_EQ(today[1].link, "c");
  EXPECT_EQ(wstar.steps.front().time, DAY0 + 15 * H) << "own list stays newest first";

  const Layer pfdtot = MakeLayer("pfdtot", {{DAY0 + 42 * H, "d"},
                                            {DAY0 + 30 * H, "c"},
                                            {DAY0 + 18 * H, "b"},
                                            {DAY0 + 6 * H, "a"}});
  today = SkySight::CollectTodaySteps(pfdtot, DAY0 + 7 * H);
  ASSERT_EQ(today.size(), 2u) << "one step per day";
  EXPECT_EQ(today[0].link, "a");
  EXPECT_EQ(today[1].link, "c");

  /* cached times join as steps without link; the step for now follows */
  Layer layer = MakeLayer("wstar", {{DAY0 + 12 * H, "b"}});
  EXPECT_EQ(SkySight::MergeCachedTimes(layer, {DAY0 + 9 * H, DAY0 + 12 * H, 0},
                                       DAY0 + 10 * H), DAY0 + 9 * H);
  ASSERT_EQ(layer.steps.size(), 2u);
  EXPECT_EQ(layer.steps[0].link, "b");
  EXPECT_EQ(layer.steps[1].link, "");
  EXPECT_EQ(layer.newest_step_time, DAY0 + 12 * H);
  EXPECT_EQ(layer.oldest_step_time, DAY0 + 9 * H);
  EXPECT_TRUE(SkySight::HasLinkedStep(layer));

  /* a pinned step that exists stays */
  layer.step_pinned = true;
  layer.selected_step_time = DAY0 + 12 * H;
  EXPECT_EQ(SkySight::MergeCachedTimes(layer, {DAY0 + 15 * H}, DAY0 + 10 * H),
            DAY0 + 12 * H);
  layer.selected_step_time = DAY0 + 5 * H;
  EXPECT_EQ(SkySight::MergeCachedTimes(layer, {}, DAY0 + 10 * H), DAY0 + 9 * H);

  EXPECT_FALSE(SkySight::HasLinkedStep(MakeLayer("x", {{DAY0, ""}})));
}

TEST(SkySightNames, DatafileSuffix)
{
  const struct {
    const char *link, *suffix;
  } cases[] = {
    {"https://files.example/eu/EUROPE-wstar.nc.min?sig=a.b&x=1", ".nc.min"},
    {"https://files.example/eu/data#frag.zip", ".zip"},
    {"https://files.example/eu.v1/abc", ".zip"},
    {"https://files.example/eu/EUROPE-wstar.min", ".min"},
    {"https://files.example/eu/a.b.tif?q=1", ".tif"},
    {"https://files.example/eu/file.zip", ".zip"},
    {"plain", ".zip"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(SkySight::ForecastFileSuffix(c.link), c.suffix) << c.link;

  EXPECT_EQ(SkySight::FormatFileTime(DAY0 + 13 * H + 30 * 60), "2026-06-01-1330");
  EXPECT_EQ(SkySight::FormatUrlTime(DAY0 + 13 * H + 30 * 60), "2026/06/01/1330");
}

TEST(SkySightNames, ValidateId)
{
  EXPECT_TRUE(SkySight::ValidateId("wstar_bsratio-2"));
  EXPECT_TRUE(SkySight::ValidateId(std::string(63, 'a')));
  EXPECT_FALSE(SkySight::ValidateId(std::string(64, 'a')));
  EXPECT_FALSE(SkySight::ValidateId(""));
  EXPECT_FALSE(SkySight::ValidateId("a/b"));
  EXPECT_FALSE(SkySight::ValidateId("a.b"));
  EXPECT_FALSE(SkySight::ValidateId("..")); 
  EXPECT_FALSE(SkySight::ValidateId("wstär"));
}

TEST(SkySightSelection, StoredList)
{
  EXPECT_EQ(SkySight::SplitLayerList("A,,B"), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(SkySight::SplitLayerList(",A,"), (std::vector<std::string>{"A"}));
  EXPECT_TRUE(SkySight::SplitLayerList("").empty());
  EXPECT_EQ(SkySight::JoinLayerList({"A", "B"}), "A,B");

  ProfileMap map;
  map.Set(SkySight::OLD_SELECTED_LAYERS_KEY, "old1,old2");
  EXPECT_EQ(SkySight::ReadSelectedLayers(map),
            (std::vector<std::string>{"old1", "old2"})) << "the older key when the new is absent";
  map.Set(SkySight::SELECTED_LAYERS_KEY, "");
  EXPECT_TRUE(SkySight::ReadSelectedLayers(map).empty()) << "an empty new list holds";
}

TEST(SkySightBuiltins, Tables)
{
  const auto live = SkySight::MakeLiveLayers();
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(live[0].id, "satellite");
  EXPECT_EQ(live[1].id, "rain");
  EXPECT_TRUE(live[0].IsLiveTile() && live[1].IsLiveTile());
  EXPECT_EQ(live[0].max_zoom, 7);
  EXPECT_FLOAT_EQ(live[1].opacity, 0.7f);

  const auto regions = SkySight::MakeBuiltinRegions();
  ASSERT_EQ(regions.size(), 10u);
  EXPECT_EQ(regions[0].id, "EUROPE");
  EXPECT_EQ(regions[4].name, "Argentina/Chile");
  EXPECT_EQ(regions[9].id, "EAST_AUS");
  EXPECT_FALSE(regions[0].HasBounds());
}
