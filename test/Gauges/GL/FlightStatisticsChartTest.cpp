#include "ChartFixture.hpp"
#include "Task/Manager/ManagerTestUtil.hpp"
#include "Task/TaskTestUtil.hpp"
#include "Gauges/Charts/ChartRenderer.hpp"
#include "Gauges/Charts/FlightStatisticsRenderer.hpp"
#include "GlideComputer/Statistics/FlightStatistics.hpp"
#include "GlideComputer/Wind/WindHistory.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Look/CrossSectionLook.hpp"
#include "Foundation/Units/UnitPresets.hpp"
#include "Foundation/Units/Units.hpp"

#include <mutex>

namespace {

constexpr PixelSize kSize{240, 180};
constexpr PixelRect kRect{0, 0, 240, 180};
constexpr RGB kFitBlue{0, 50, 255};

/* an ordered task of three points 10 km apart going north, flown from
   the start at 10:00 */
struct FlownTask {
  Waypoints db;
  TaskBehaviour behaviour = ManagerTest::Behaviour();
  TaskManager task_manager{behaviour, db};
  ProtectedTaskManager protected_task_manager{task_manager, behaviour};

  FlownTask() {
    const auto points = ManagerTest::Line(db, 3);
    db.Optimise();
    task_manager.SetGlidePolar(GlidePolar(1));
    task_manager.Commit(*ManagerTest::MakeTask(behaviour,
                                               TaskFactoryType::Racing,
                                               points));
    AircraftState last = TaskTest::MakeState(ManagerTest::kOrigin, 1500, 36000);
    task_manager.Update(last, last);
    for (unsigned i = 1; i <= 110; ++i) {
      const AircraftState now =
        TaskTest::MakeState(TaskTest::Offset(ManagerTest::kOrigin, 0, 200. * i), 1500,
                  36000 + 10. * i);
      task_manager.Update(now, last);
      last = now;
    }
  }
};

class StatisticsCharts : public ChartFixture {
protected:
  CrossSectionLook cross_section;
  Font font;
  FlightStatistics fs;
  MoreData basic;
  DerivedInfo calculated;
  GlidePolar polar{1};
  const UnitSetting previous_units = Units::GetUserUnits();

  void SetUp() override {
    ChartFixture::SetUp();
    cross_section.Initialise(font);
    basic.Reset();
    calculated.Reset();
    Units::SetUserUnits(GetUnitPreset(UnitSystem::EUROPEAN));
  }

  void TearDown() override {
    Units::SetUserUnits(previous_units);
    ChartFixture::TearDown();
  }

  /** A chart with these titles that says only "No data". */
  std::vector<RGB> NoData(const char *x_title, const char *x_unit,
                          const char *y_title, const char *y_unit) {
    return Paint(kSize, [&](Canvas &canvas) {
      ChartRenderer chart(look, canvas, kRect);
      if (x_title != nullptr)
        chart.SetXTitle(x_title, x_unit);
      if (y_title != nullptr)
        chart.SetYTitle(y_title, y_unit);
      chart.PrepareLayout();
      chart.DrawNoData();
      chart.DrawAxisTitles();
    });
  }
};

} // namespace

TEST_F(StatisticsCharts, LegMarkersSkipAStartBeforeTakeOff)
{
  FlownTask task;
  ASSERT_TRUE(task.task_manager.GetOrderedTask().GetPoint(0)->HasExited());
  calculated.ordered_task_stats.start.time = 36000;

  const auto draw = [&](double takeoff) {
    calculated.flight.takeoff_time = takeoff;
    return Paint(kSize, [&](Canvas &canvas) {
      ChartRenderer chart(look, canvas, kRect);
      chart.PrepareLayout();
      chart.IncludeX(9.5);
      chart.IncludeX(10.5);
      chart.IncludeY(0);
      chart.IncludeY(1000);
      const ProtectedTaskManager::Lease lease(task.protected_task_manager);
      DrawTaskLegMarkers(chart, *lease, calculated, 0.33, 0);
    });
  };

  /* taken off at 09:30: the time before the start is shaded */
  const auto flown = draw(9.5 * 3600);
  const RGB shade{223, 223, 223};
  EXPECT_TRUE(flown[90 * kSize.width + 20].Near(shade, 8))
    << flown[90 * kSize.width + 20];
  /* after the start, before the turn point: nothing; after the finish
     shaded again */
  EXPECT_EQ(flown[90 * kSize.width + 140], kWhite);
  EXPECT_TRUE(flown[90 * kSize.width + 230].Near(shade, 8));

  /* taken off at 11:00, after the task was flown: no shade, no marker */
  const auto replayed = draw(11 * 3600);
  EXPECT_EQ(CountNear(replayed, kWhite, 0), kSize.width * kSize.height);

  /* a negative tag place draws nothing at all */
  calculated.flight.takeoff_time = 9.5 * 3600;
  const auto none = Paint(kSize, [&](Canvas &canvas) {
    ChartRenderer chart(look, canvas, kRect);
    chart.IncludeX(9.5);
    chart.IncludeX(10.5);
    chart.IncludeY(0);
    chart.IncludeY(1000);
    const ProtectedTaskManager::Lease lease(task.protected_task_manager);
    DrawTaskLegMarkers(chart, *lease, calculated, -1, 0);
  });
  EXPECT_EQ(CountNear(none, kWhite, 0), kSize.width * kSize.height);
}

TEST_F(StatisticsCharts, ClimbHistoryBarsAndFit)
{
  calculated.flight.flying = true;
  calculated.flight.flight_time = 3600;
  fs.AddThermalAverage(600, 2, 300);
  const auto one = Paint(kSize, [&](Canvas &canvas) {
    DrawClimbHistoryChart(canvas, kRect, look, fs, polar, basic, calculated,
                          nullptr);
  });
  /* one black bar, no fit line */
  EXPECT_GT(CountNear(one, kBlack, 30), 100u);
  EXPECT_EQ(CountNear(one, kFitBlue, 40), 0u);

  fs.AddThermalAverage(2400, 1, 300);
  const auto two = Paint(kSize, [&](Canvas &canvas) {
    DrawClimbHistoryChart(canvas, kRect, look, fs, polar, basic, calculated,
                          nullptr);
  });
  EXPECT_GT(CountNear(two, kFitBlue, 40), 10u);

  /* no thermal yet */
  FlightStatistics empty;
  const auto none = Paint(kSize, [&](Canvas &canvas) {
    DrawClimbHistoryChart(canvas, kRect, look, empty, polar, basic, calculated,
                          nullptr);
  });
  EXPECT_EQ(none, NoData("t", "hr", "w", "m/s"));
}

TEST_F(StatisticsCharts, TaskSpeedNeedsTwoSamplesAndATask)
{
  FlownTask task;
  const auto draw = [&](const ProtectedTaskManager *tm) {
    return Paint(kSize, [&](Canvas &canvas) {
      DrawTaskSpeedChart(canvas, kRect, look, fs, basic, calculated, tm, polar);
    });
  };
  const auto no_data = NoData("t", "hr", "V", "km/h");

  fs.AddTaskSpeed(600, 20);
  EXPECT_EQ(draw(&task.protected_task_manager), no_data);

  fs.AddTaskSpeed(1200, 25);
  EXPECT_NE(draw(&task.protected_task_manager), no_data);
  /* no task manager: no task */
  EXPECT_EQ(draw(nullptr), no_data);
}

TEST_F(StatisticsCharts, WindNeedsASpanOfCeilings)
{
  std::mutex wind_mutex;
  WindHistory history;
  history.Insert({3, 4, 36000, 1500, 3});
  const WindStoreAccess access = [&] {
    return LockedReference<const WindHistory>(wind_mutex, history);
  };
  basic.time = 36000;
  const auto draw = [&] {
    return Paint(kSize, [&](Canvas &canvas) {
      DrawWindProfileChart(canvas, kRect, look, fs, basic, access);
    });
  };
  const auto no_data = NoData("w", "km/h", "h", "m");

  EXPECT_EQ(draw(), no_data);

  /* a single ceiling: span 0 */
  fs.AddClimbCeiling(36000, 1500);
  EXPECT_EQ(draw(), no_data);

  fs.AddClimbCeiling(37000, 2000);
  fs.AddClimbBase(37500, 900);
  EXPECT_NE(draw(), no_data);

  /* the chart released the wind store's lock */
  EXPECT_TRUE(wind_mutex.try_lock());
  wind_mutex.unlock();
}

TEST_F(StatisticsCharts, HistogramOfCirclingOnlyDrawsTheCruiseOutline)
{
  for (double v : {0.5, 1.0, 1.0, 1.5, 2.0})
    fs.AddClimbRate(v, true);

  Surface surface(kSize);
  PixelRect plot;
  {
    ChartRenderer probe(look, surface.GetCanvas(), kRect);
    probe.SetYTitle("w", "m/s");
    probe.PrepareLayout();
    plot = probe.GetChartRect();
  }
  surface.GetCanvas().Clear(COLOR_WHITE);
  DrawVarioHistogramChart(surface.GetCanvas(), kRect, look, fs, polar);

  /* the empty cruise histogram runs up the zero frequency, the left edge */
  unsigned blue = 0;
  for (int y = plot.top; y < plot.bottom; ++y)
    for (int x = plot.left; x < plot.left + 2; ++x)
      blue += surface(x, y).Near(kFitBlue, 40);
  EXPECT_GT(blue, unsigned(plot.bottom - plot.top) / 2);

  /* the circling histogram is filled in black */
  const auto pixels = ReadAll(surface, kSize);
  EXPECT_GT(CountNear(pixels, kBlack, 30), 50u);

  /* nothing at all: "No data" */
  FlightStatistics empty;
  const auto none = Paint(kSize, [&](Canvas &canvas) {
    DrawVarioHistogramChart(canvas, kRect, look, empty, polar);
  });
  EXPECT_EQ(none, NoData(nullptr, nullptr, "w", "m/s"));
}

TEST_F(StatisticsCharts, BarographNeedsTwoAltitudes)
{
  calculated.flight.flying = true;
  basic.time = 9 * 3600;
  basic.time_available = Validity(1.);
  const auto draw = [&] {
    return Paint(kSize, [&](Canvas &canvas) {
      DrawBarographChart(canvas, kRect, look, cross_section, fs, basic,
                         calculated, nullptr, 0);
    });
  };
  fs.AddAltitude(8 * 3600, 1000, false);
  /* the x title is one space: the reference sets it the same way */
  const auto one = Paint(kSize, [&](Canvas &canvas) {
    ChartRenderer chart(look, canvas, kRect);
    chart.SetXTitle(" ");
    chart.SetYTitle("h", "m");
    chart.PrepareLayout();
    chart.DrawNoData();
    chart.DrawAxisTitles();
  });
  EXPECT_EQ(draw(), one);

  /* one a minute: no gaps */
  for (unsigned i = 1; i <= 30; ++i) {
    fs.AddAltitude(8 * 3600 + 60 * i, 1000 + 20 * i, false);
    fs.AddAltitudeTerrain(8 * 3600 + 60 * i, 300 + 5 * i);
  }
  const auto drawn = draw();
  EXPECT_NE(drawn, one);
  /* the terrain fill */
  EXPECT_GT(CountNear(drawn, {128, 69, 21}, 10), 50u);
}

TEST_F(StatisticsCharts, SparkKeepsTheBackground)
{
  Surface surface(kSize);
  surface.GetCanvas().Clear(Color(0, 0, 200));
  DrawBarogramSpark(surface.GetCanvas(), kRect, look, cross_section, false, fs,
                    basic, calculated, nullptr);
  EXPECT_EQ(CountNear(ReadAll(surface, kSize), {0, 0, 200}, 0),
            kSize.width * kSize.height);

  for (unsigned i = 0; i <= 30; ++i)
    fs.AddAltitude(8 * 3600 + 60 * i, 1000 + 20 * i, false);
  DrawBarogramSpark(surface.GetCanvas(), kRect, look, cross_section, false, fs,
                    basic, calculated, nullptr);
  const auto pixels = ReadAll(surface, kSize);
  EXPECT_GT(CountNear(pixels, kBlack, 30), 20u);
  /* no fill behind the line */
  EXPECT_GT(CountNear(pixels, {0, 0, 200}, 0), kSize.width * kSize.height * 9 / 10);
}
