#include "MovingMap/ScreenStopWatch.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int64_t ms = 1'000'000;

struct Recorder {
  std::vector<std::string> lines;

  ScreenStopWatch Make() {
    ScreenStopWatch w;
    w.SetLog([this](std::string_view l) { lines.emplace_back(l); });
    return w;
  }
};

/* one frame starting at @p start with stages of the given lengths */
void
Frame(ScreenStopWatch &w, int64_t start,
      std::initializer_list<std::pair<const char *, int64_t>> stages)
{
  w.Reset();
  int64_t t = start;
  for (const auto &[name, length] : stages) {
    w.Mark(name, t);
    t += length;
  }
  w.Finish(t);
}

} // namespace

TEST(MapRender, StopWatchThreshold)
{
  Recorder r;
  ScreenStopWatch w = r.Make();

  /* nothing marked: not judged */
  w.Finish(1000 * ms);
  EXPECT_TRUE(r.lines.empty());

  /* 299.999999 ms: never counted */
  Frame(w, 1000 * ms, {{"Prepare", 300 * ms - 1}});
  EXPECT_EQ(w.GetSlowCount(), 0u);
  EXPECT_EQ(w.GetMarkerCount(), 0u);
  EXPECT_TRUE(r.lines.empty());

  /* 300 ms: counted and, as the first report, logged */
  Frame(w, 2000 * ms, {{"Prepare", 300 * ms}});
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0], "Slow map frames: 1 since the last report, "
            "the slowest 300 ms: Prepare 300 ms");
}

TEST(MapRender, StopWatchReportInterval)
{
  Recorder r;
  ScreenStopWatch w = r.Make();

  Frame(w, 1000 * ms, {{"Prepare", 400 * ms}});
  ASSERT_EQ(r.lines.size(), 1u);

  /* 5 s later: counted, not logged */
  Frame(w, 6000 * ms, {{"Prepare", 500 * ms}});
  EXPECT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(w.GetSlowCount(), 1u);

  Frame(w, 8000 * ms, {{"Prepare", 350 * ms}});
  EXPECT_EQ(r.lines.size(), 1u);

  /* 10 s after the first report: both frames since, the slowest named */
  Frame(w, 11400 * ms, {{"Prepare", 310 * ms}});
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[1], "Slow map frames: 3 since the last report, "
            "the slowest 500 ms: Prepare 500 ms");
  EXPECT_EQ(w.GetSlowCount(), 0u);
}

TEST(MapRender, StopWatchStagesOfATenth)
{
  Recorder r;
  ScreenStopWatch w = r.Make();

  /* 1000 ms: a stage of exactly 100 ms is named, one of 99 ms is not */
  Frame(w, 1000 * ms, {{"Prepare", 1 * ms}, {"RenderTerrain", 100 * ms},
                       {"RenderTopography", 99 * ms},
                       {"DrawWaypoints", 800 * ms}});
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0], "Slow map frames: 1 since the last report, "
            "the slowest 1000 ms: RenderTerrain 100 ms DrawWaypoints 800 ms");
}

TEST(MapRender, StopWatchFixedStorage)
{
  Recorder r;
  ScreenStopWatch w = r.Make();

  /* more than 32 marks are ignored; the frame still ends at Finish */
  w.Reset();
  for (unsigned i = 0; i < 40; ++i)
    w.Mark("Stage", 1000 * ms + i * 10 * ms);
  EXPECT_EQ(w.GetMarkerCount(), 32u);
  w.Finish(1000 * ms + 400 * ms);
  ASSERT_EQ(r.lines.size(), 1u);
  /* the last kept stage runs to the end: 400 − 310 = 90 ms */
  EXPECT_EQ(r.lines[0], "Slow map frames: 1 since the last report, "
            "the slowest 400 ms: Stage 90 ms");

  /* a text of long names stays within 384 bytes and whole characters */
  static const std::string long_name(201, 'x');
  static const std::string umlauts = [] {
    std::string s;
    for (int i = 0; i < 100; ++i)
      s += "\xc3\xa4";
    return s;
  }();
  w.Reset();
  /* the cut falls inside the second name's two-byte characters */
  w.Mark(long_name.c_str(), 100000 * ms);
  w.Mark(umlauts.c_str(), 100000 * ms + 400 * ms);
  w.Mark(umlauts.c_str(), 100000 * ms + 800 * ms);
  w.Finish(100000 * ms + 1200 * ms);
  ASSERT_EQ(r.lines.size(), 2u);
  const std::string text = w.GetSlowestText();
  EXPECT_LT(text.size(), ScreenStopWatch::kTextSize);
  EXPECT_GT(text.size(), ScreenStopWatch::kTextSize - 3);
  /* no partial two-byte sequence at the end: a lead byte never ends
     it, and a continuation byte follows its lead */
  ASSERT_GE(text.size(), 2u);
  EXPECT_NE(uint8_t(text.back()), 0xc3);
  if ((uint8_t(text.back()) & 0xc0) == 0x80) {
    EXPECT_EQ(uint8_t(text[text.size() - 2]), 0xc3);
  }
}
