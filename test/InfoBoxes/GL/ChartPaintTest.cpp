#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "Toolkit/Look/LookTestUtil.hpp"
#include "InfoBoxes/Content/ContentFixture.hpp"
#include "InfoBoxes/Content/Chart.hpp"
#include "GlideComputer/Statistics/FlightStatistics.hpp"
#include "Task/Ordered/TaskSummary.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Look/Look.hpp"
#include "Toolkit/Text/Font.hpp"

#include <cmath>
#include <optional>

namespace {

constexpr PixelSize kBox{100, 60};
constexpr PixelRect kRect{kBox};

unsigned
CountNear(const Surface &s, RGB colour, int tolerance, PixelRect rc = kRect)
{
  unsigned n = 0;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x)
      n += s(x, y).Near(colour, tolerance);
  return n;
}

class ChartPaint : public GLFixture {
protected:
  std::optional<ScopedLayout> layout;
  Font font;
  Look look;
  std::optional<decltype(InfoBoxHooks::get_look)::Scoped> look_hook;

  void SetUp() override {
    GLFixture::SetUp();
    layout.emplace(PixelSize{800, 480}, 96);
    Layout::scale_1024 = 1024;
    Layout::scale = 1;
    Layout::dpi_scale_80 = 1024;
    SetUpFonts();
    LoadTestFont(font, 12);
    look.chart.Initialise(false);
    look.trace_history.Initialise(false);
    look.vario.Initialise(false, true, 100, font);
    look.cross_section.Initialise(font);
    look.thermal_band.Initialise(false, look.cross_section.sky_color);
    look.map.task.Initialise();
    look.circling_percent.Initialise();
    look_hook.emplace(InfoBoxHooks::get_look, [this] { return &look; });
  }

  void TearDown() override {
    look_hook.reset();
    layout.reset();
    GLFixture::TearDown();
  }

  /** What the content of @p type paints after an update. */
  void Paint(Surface &surface, InfoBoxFactory::Type type) {
    auto content = InfoBoxFactory::Create(type);
    InfoBoxData data;
    data.ClearAll();
    content->Update(data);
    content->OnCustomPaint(surface.GetCanvas(), kRect);
  }
};

} // namespace

TEST_F(ChartPaint, TracesPaintOnlyWithSamples)
{
  ContentFixture f;
  {
    Surface surface(kBox);
    Paint(surface, 80);
    EXPECT_EQ(CountNear(surface, kWhite, 0), kBox.width * kBox.height);
  }

  for (unsigned i = 0; i < 10; ++i)
    f.calculated.vario_history.Push(1 + 0.1 * i, -0.5);
  f.calculated.vario_history.available = ContentFixture::Now();
  Surface vario(kBox);
  Paint(vario, 80);
  const auto rgb = [](const Color &c) {
    return RGB{int(std::lround(c.Red() * 255)), int(std::lround(c.Green() * 255)),
               int(std::lround(c.Blue() * 255))};
  };
  const RGB lift = rgb(look.vario.climb_color), sink = rgb(look.vario.sink_color);
  EXPECT_GT(CountNear(vario, lift, 4), 100u);
  Surface netto(kBox);
  Paint(netto, 81);
  EXPECT_GT(CountNear(netto, sink, 4), 100u);
  /* inset by 2 at the left, top and right, not at the bottom */
  EXPECT_EQ(CountNear(vario, kWhite, 0, {0, 0, 2, 60}), 2u * 60u);
  EXPECT_EQ(CountNear(vario, kWhite, 0, {0, 0, 100, 2}), 2u * 100u);
}

TEST_F(ChartPaint, BarogramNeedsTheStatistics)
{
  ContentFixture f;
  f.Location();
  f.GpsAltitude(1500);
  FlightStatistics statistics;
  for (unsigned i = 0; i <= 30; ++i)
    statistics.AddAltitude(36000 + 60 * i, 1000 + 10 * i, false);

  {
    Surface surface(kBox);
    Paint(surface, 79);
    EXPECT_EQ(CountNear(surface, kWhite, 0), kBox.width * kBox.height);
  }

  const decltype(InfoBoxHooks::get_flight_statistics)::Scoped hook{
    InfoBoxHooks::get_flight_statistics,
    [&]() -> const FlightStatistics * { return &statistics; }};
  Surface surface(kBox);
  Paint(surface, 79);
  EXPECT_GT(CountNear(surface, kBlack, 60), 30u);
}

TEST_F(ChartPaint, PieWithoutFlightTimeIsAnOutline)
{
  CirclingInfo circling;
  circling.Reset();
  Surface empty(kBox);
  DrawClimbPercentChart(empty.GetCanvas(), kRect, look.circling_percent,
                        circling, false);
  /* the middle stays white, the rim is drawn */
  EXPECT_EQ(CountNear(empty, kWhite, 0, {40, 20, 60, 40}), 400u);
  EXPECT_GT(CountNear(empty, kBlack, 60), 50u);

  circling.time_cruise = 600;
  circling.time_circling = 400;
  circling.circling_percentage = 40;
  circling.circling_climb_percentage = 30;
  circling.noncircling_climb_percentage = 10;
  Surface pie(kBox);
  DrawClimbPercentChart(pie.GetCanvas(), kRect, look.circling_percent,
                        circling, false);
  /* grey from 0 to 30 %: right of the top */
  EXPECT_GT(CountNear(pie, {128, 128, 128}, 4, {52, 5, 75, 28}), 30u);
  /* green from -10 % to 0: just left of the top */
  EXPECT_GT(CountNear(pie, {0, 255, 0}, 4, {42, 5, 50, 28}), 10u);
  /* orange from 30 to 40 % */
  EXPECT_GT(CountNear(pie, {255, 162, 0}, 4), 10u);
}

TEST_F(ChartPaint, ProgressClockFinishAtNinetySevenPercent)
{
  TaskSummary summary;
  summary.p_remaining = 0.5;
  summary.active = 1;
  summary.size = 2;
  summary.pts[0] = {0, 0, true};
  summary.pts[1] = {0, 1, true};

  Surface surface(kBox);
  DrawTaskProgress(surface.GetCanvas(), kRect, look.map.task, summary, false);

  /* centre (50, 30), radius 27: the finish at -10.8° from the top, about
     (45, 3); the start on the top at (50, 3) */
  const auto green = [&](PixelRect rc) {
    return CountNear(surface, {0, 255, 0}, 4, rc);
  };
  EXPECT_GT(green({41, 0, 48, 8}), 0u);
  EXPECT_GT(green({49, 0, 52, 8}), 0u);
  /* the flown half: the arc fills the right half */
  EXPECT_GT(CountNear(surface, {192, 192, 192}, 4, {55, 10, 75, 50}), 200u);
  EXPECT_EQ(CountNear(surface, {192, 192, 192}, 4, {25, 10, 45, 50}), 0u);
}
