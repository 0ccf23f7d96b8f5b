#include "WeatherForecasts/XCTherm/XCThermAPI.hpp"
#include "support/LogWatch.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/** One slot object of the index. */
std::string
Slot(const std::string &run, const std::string &steps)
{
  std::string s = "{\"run\":\"" + run + "\"";
  if (!steps.empty())
    s += ",\"steps\":" + steps;
  return s + "}";
}

std::string
Index(const std::string &parameter, const std::vector<std::string> &slots)
{
  std::string s = "{\"parameters\":{\"" + parameter + "\":{\"slots\":[";
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (i > 0)
      s += ",";
    s += slots[i];
  }
  return s + "]}}}";
}

constexpr const char *P = "vertical_wind_3000amsl";

} // namespace

TEST(XCThermIndex, ParseTable)
{
  struct Case {
    const char *name;
    std::string text;
    bool ready;
    /* the first slot of the first parameter */
    const char *run_date = "", *run_hour = "";
    int first = 0, last = 0, increment = 0;
  };
  const Case cases[] = {
    {"not JSON", "{\"parameters\":", false},
    {"root an array", "[1,2]", false},
    {"no parameters", "{\"models\":{}}", false},
    {"parameters not an object", "{\"parameters\":[]}", false},
    {"only other keys", Index("temperature_2m", {Slot("2026-06-01T06:00:00Z", "{\"min\":0,\"max\":3}")}), false},
    {"no slots array", "{\"parameters\":{\"vertical_wind_x\":{\"slots\":{}}}}", false},
    {"date-only run skipped", Index(P, {Slot("2026-06-01", "{\"min\":0,\"max\":3}")}), false},
    {"run without T skipped", Index(P, {Slot("2026-06-01 06:00:00Z", "{\"min\":0,\"max\":3}")}), false},
    {"run not a string", Index(P, {"{\"run\":20260601}"}), false},
    {"step missing means 1", Index(P, {Slot("2026-06-01T06:00:00Z", "{\"min\":2,\"max\":30}")}),
     true, "20260601", "06", 2, 30, 1},
    {"step 0 means 1", Index(P, {Slot("2026-06-01T06:00:00Z", "{\"min\":0,\"max\":30,\"step\":0}")}),
     true, "20260601", "06", 0, 30, 1},
    {"max capped at min + 168", Index(P, {Slot("2026-12-31T21:00:00Z", "{\"min\":0,\"max\":240,\"step\":3}")}),
     true, "20261231", "21", 0, 168, 3},
    {"no steps object", Index(P, {Slot("2026-06-01T00:00:00Z", "")}),
     true, "20260601", "00", 0, 0, 1},
    {"steps not numbers", Index(P, {Slot("2026-06-01T00:00:00Z", "{\"min\":\"a\",\"max\":null}")}),
     true, "20260601", "00", 0, 0, 1},
    {"bad slot skipped, good one kept",
     Index(P, {"3", Slot("2026-06", ""), Slot("2026-06-02T12:00:00Z", "{\"min\":1,\"max\":4}")}),
     true, "20260602", "12", 1, 4, 1},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    XCThermAPI api{XCThermAPI::Config{}};
    EXPECT_EQ(api.ParseIndex(c.text), c.ready);
    EXPECT_EQ(api.IsIndexReady(), c.ready);
    if (!c.ready) {
      EXPECT_TRUE(api.GetParameters().empty());
      continue;
    }
    ASSERT_EQ(api.GetParameters().size(), 1u);
    const auto &slot = api.GetParameters().front().slots.front();
    EXPECT_EQ(slot.run_date, c.run_date);
    EXPECT_EQ(slot.run_hour, c.run_hour);
    EXPECT_EQ(slot.first, c.first);
    EXPECT_EQ(slot.last, c.last);
    EXPECT_EQ(slot.increment, c.increment);
  }
}

TEST(XCThermIndex, ParseLogsAndReplaces)
{
  XCThermAPI api{XCThermAPI::Config{}};
  {
    TestUtil::LogWatch log;
    EXPECT_FALSE(api.ParseIndex(Index("cloud", {Slot("2026-06-01T06:00:00Z", "")})));
    EXPECT_EQ(log.Count("xctherm: index parsed, 0 vertical_wind parameters"), 1u);
  }

  /* two parameters in document order; a later parse replaces them */
  ASSERT_TRUE(api.ParseIndex(
    "{\"parameters\":{\"vertical_wind_b\":{\"slots\":[" + Slot("2026-06-01T06:00:00Z", "") +
    "]},\"vertical_wind_a\":{\"slots\":[" + Slot("2026-06-01T06:00:00Z", "") + "]}}}"));
  ASSERT_EQ(api.GetParameters().size(), 2u);
  EXPECT_EQ(api.GetParameters()[0].name, "vertical_wind_b");
  EXPECT_EQ(api.GetParameters()[1].name, "vertical_wind_a");

  {
    TestUtil::LogWatch log;
    EXPECT_FALSE(api.ParseIndex("nope"));
    EXPECT_EQ(log.Count("xctherm: index.json is not valid JSON: "), 1u);
  }
  EXPECT_FALSE(api.IsIndexReady());
  EXPECT_TRUE(api.GetParameters().empty());
}

TEST(XCThermIndex, FindSlotForOffset)
{
  XCThermAPI api{XCThermAPI::Config{}};
  ASSERT_TRUE(api.ParseIndex(Index(P, {
    Slot("2026-05-31T21:00:00Z", "{\"min\":0,\"max\":48}"),
    Slot("2026-06-01T00:00:00Z", "{\"min\":6,\"max\":12,\"step\":3}"),
    Slot("2026-06-01T06:00:00Z", "{\"min\":1,\"max\":6}"),
  })));

  struct Case {
    unsigned h, k;
    bool found;
    const char *run_date = "", *run_hour = "";
    int step = 0;
  };
  const Case cases[] = {
    /* across midnight: the 21 UTC run of the day before */
    {2, 1, true, "20260531", "21", 6},
    /* the latest slot in index order wins over earlier ones */
    {8, 0, true, "20260601", "06", 2},
    /* before the 06 run's first step: the 00 run's step 6 (multiple of 3) */
    {6, 0, true, "20260601", "00", 6},
    /* 00 run's step 7 is not on its grid, the 06 run's step 1 is */
    {7, 0, true, "20260601", "06", 1},
    /* 4 h after the 00 run: before its first step; the 21 run has step 7 */
    {4, 0, true, "20260531", "21", 7},
    /* beyond every run */
    {21, 49, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << " +" << c.k);
    std::string run_date = "x", run_hour = "y";
    int step = -1;
    EXPECT_EQ(api.FindSlotForOffset(P, c.h, c.k, run_date, run_hour, step), c.found);
    if (c.found) {
      EXPECT_EQ(run_date, c.run_date);
      EXPECT_EQ(run_hour, c.run_hour);
      EXPECT_EQ(step, c.step);
    }
  }

  TestUtil::LogWatch log;
  std::string d, r;
  int s;
  EXPECT_FALSE(api.FindSlotForOffset("vertical_wind_other", 5, 2, d, r, s));
  EXPECT_EQ(log.Count("xctherm: FindSlotForOffset: no slot for vertical_wind_other +2h from 5UTC"), 1u);
}

TEST(XCThermIndex, ListForecastHours)
{
  XCThermAPI api{XCThermAPI::Config{}};
  ASSERT_TRUE(api.ParseIndex(Index(P, {
    Slot("2026-05-31T21:00:00Z", "{\"min\":0,\"max\":5,\"step\":2}"),
    Slot("2026-06-01T06:00:00Z", "{\"min\":3,\"max\":3}"),
  })));
  EXPECT_EQ(api.ListForecastHours(P), (std::vector<unsigned>{1, 9, 21, 23}));
  EXPECT_TRUE(api.ListForecastHours("vertical_wind_none").empty());

  /* a full week wraps to every hour of the day */
  ASSERT_TRUE(api.ParseIndex(Index(P, {Slot("2026-06-01T06:00:00Z", "{\"min\":0,\"max\":240}")})));
  EXPECT_EQ(api.ListForecastHours(P).size(), 24u);
}

TEST(XCThermIndex, Errors)
{
  struct Case {
    unsigned status;
    XCThermAPIError::Kind kind;
    const char *message;
  };
  using K = XCThermAPIError::Kind;
  const Case cases[] = {
    {0, K::NETWORK, "Network error (p 20260601/06Z step 003)"},
    {401, K::AUTHENTICATION, "Authentication expired or invalid. Check XCTherm credentials in Config \u2192 Weather \u2192 XCTherm. [p 20260601/06Z step 003]"},
    {403, K::FORBIDDEN, "Access denied by XCTherm server. Your account may not have access to this region. [p 20260601/06Z step 003]"},
    {404, K::NOT_FOUND, "Forecast slot not available on server (p 20260601/06Z step 003). [p 20260601/06Z step 003]"},
    {500, K::SERVER, "XCTherm server error (HTTP 500). Will retry. [p 20260601/06Z step 003]"},
    {599, K::SERVER, "XCTherm server error (HTTP 599). Will retry. [p 20260601/06Z step 003]"},
    {302, K::OTHER, "Unexpected HTTP 302 from XCTherm server. [p 20260601/06Z step 003]"},
    {600, K::OTHER, "Unexpected HTTP 600 from XCTherm server. [p 20260601/06Z step 003]"},
  };
  for (const auto &c : cases) {
    const auto e = XCThermAPIError::FromStatus(c.status, "p 20260601/06Z step 003");
    EXPECT_EQ(e.kind, c.kind) << c.status;
    EXPECT_EQ(e.status, c.status);
    EXPECT_STREQ(e.what(), c.message);
  }
}

TEST(XCThermIndex, ValidTime)
{
  std::int64_t t = 0;
  EXPECT_TRUE(XCThermValidTime("20260601", "06", 6, t));
  EXPECT_EQ(t, 1780315200);
  EXPECT_TRUE(XCThermValidTime("20240228", "21", 3, t));
  EXPECT_EQ(t, 1709164800);

  for (auto [date, hour] : {std::pair{"20260230", "00"}, {"20261301", "00"},
                            {"20260600", "00"}, {"2026061", "00"},
                            {"20260601", "6"}, {"2026O601", "00"},
                            {"20260601", "xx"}}) {
    t = 42;
    EXPECT_FALSE(XCThermValidTime(date, hour, 0, t)) << date << " " << hour;
  }
}

TEST(XCThermIndex, ModelsAndSettingsLayer)
{
  EXPECT_STREQ(XCTherm::GetModel(0).name, "icon-ch");
  EXPECT_STREQ(XCTherm::GetModel(1).name, "met-ukv");
  EXPECT_STREQ(XCTherm::GetModel(7).name, "icon-ch");
  for (unsigned m : {0u, 1u}) {
    const auto layers = XCTherm::GetModel(m).layers;
    ASSERT_EQ(layers.size(), 10u);
    /* altitude layers first and ascending, then the AGL ones */
    for (std::size_t i = 1; i < layers.size(); ++i)
      if (layers[i].above_ground == layers[i - 1].above_ground)
        EXPECT_LT(layers[i - 1].altitude, layers[i].altitude);
      else
        EXPECT_TRUE(layers[i].above_ground);
  }

  struct Case {
    unsigned model, parameter, wave, agl;
    int layer;
  };
  const Case cases[] = {
    {0, 0, 3000, 400, 2},
    {0, 1, 3000, 400, 9},
    {1, 1, 3000, 400, 8},
    {1, 0, 4200, 0, 5},
    {0, 0, 3100, 100, -1},
    {0, 1, 1500, 200, -1},
    {9, 0, 8000, 0, 7},
  };
  for (const auto &c : cases) {
    XCThermSettings s{};
    s.model = c.model;
    s.parameter = c.parameter;
    s.wave_height = c.wave;
    s.vertical_wind_agl = c.agl;
    EXPECT_EQ(XCTherm::FindSettingsLayer(s), c.layer) << c.model << "/" << c.parameter;
  }
}
