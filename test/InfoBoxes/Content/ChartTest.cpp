#include "ContentFixture.hpp"
#include "InfoBoxes/Content/Chart.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <cmath>

TEST(ChartContents, TracesShowTheNewestSample)
{
  /* right after start: the cleared data, no picture */
  for (InfoBoxFactory::Type type : {80u, 81u, 82u}) {
    ContentFixture f;
    const InfoBoxData data = f.Run(type);
    EXPECT_EQ(std::string(data.value), "---") << type;
    EXPECT_EQ(data.custom, 0u) << type;
  }

  ContentFixture f;
  f.calculated.vario_history.Push(0.5, -0.3);
  f.calculated.vario_history.Push(1.5, -0.8);
  f.calculated.vario_history.available = ContentFixture::Now();

  InfoBoxData vario = f.Run(80);
  EXPECT_EQ(std::string(vario.value), "");
  EXPECT_EQ(std::string(vario.comment), "+1.5 m/s");
  EXPECT_NE(vario.custom, 0u);

  InfoBoxData netto = f.Run(81);
  EXPECT_EQ(std::string(netto.comment), "-0.8 m/s");
  /* the two traces share one serial */
  EXPECT_EQ(netto.custom, vario.custom);
}

TEST(ChartContents, CirclingAverageRingWraps)
{
  ContentFixture f;
  LiftDatabase &db = f.calculated.lift_database;
  db.Clear();
  /* 30 pushes: the head is back at 0, the newest sample at index 29 */
  for (unsigned i = 0; i < LiftDatabase::HISTORY; ++i)
    db.PushAverage(0.1 * i);
  ASSERT_EQ(db.head, 0u);
  f.calculated.lift_database_available = ContentFixture::Now();

  const InfoBoxData data = f.Run(82);
  EXPECT_EQ(std::string(data.comment), "+2.9 m/s");

  const TraceSamples trace = GetCirclingAverageTrace(db);
  ASSERT_EQ(trace.size, LiftDatabase::HISTORY - 1);
  EXPECT_DOUBLE_EQ(trace.values[0], 0.1);
  EXPECT_DOUBLE_EQ(trace.values[trace.size - 1], 2.9);
}

TEST(ChartContents, BarogramComment)
{
  ContentFixture f;
  InfoBoxData data = f.Run(79);
  EXPECT_EQ(data.custom, 0u);

  f.Location();
  f.GpsAltitude(1234);
  data = f.Run(79);
  EXPECT_EQ(std::string(data.value), "");
  EXPECT_EQ(std::string(data.comment), "1234 m");
  EXPECT_EQ(data.custom, 2 * ContentFixture::Now().ToInteger());
}

TEST(ChartContents, ProgressClockArc)
{
  /* at the start no arc, nor just before the end of the first percent */
  EXPECT_FALSE(GetTaskProgressArc(1));
  EXPECT_FALSE(GetTaskProgressArc(0.995));
  ASSERT_TRUE(GetTaskProgressArc(0.985));
  EXPECT_NEAR(*GetTaskProgressArc(0.985), 0.015 * 6.0946897479646, 1e-12);
  /* the whole task is 0.97 of a turn */
  EXPECT_NEAR(*GetTaskProgressArc(0), 0.97 * 2 * M_PI, 1e-9);
}

TEST(ChartContents, CircleGeometry)
{
  const unsigned scale = Layout::scale_1024;
  Layout::scale_1024 = 1024;
  /* the margin of 3 comes off both half sizes */
  ChartCircle c = GetChartCircle({0, 0, 100, 60});
  EXPECT_EQ(c.centre, (PixelPoint{50, 30}));
  EXPECT_EQ(c.radius, 27u);
  /* a half size of 3 or less keeps it */
  c = GetChartCircle({10, 10, 16, 100});
  EXPECT_EQ(c.radius, 3u);
  Layout::scale_1024 = scale;
}
