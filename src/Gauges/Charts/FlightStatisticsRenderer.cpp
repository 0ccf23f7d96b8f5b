#include "FlightStatisticsRenderer.hpp"
#include "ChartRenderer.hpp"
#include "GlideComputer/Statistics/FlightStatistics.hpp"
#include "GlideComputer/Wind/WindHistory.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/OrderedTaskPoint.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Look/ChartLook.hpp"
#include "Look/CrossSectionLook.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/Formatter/TimeFormatter.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>

namespace {

double
FromUserVerticalSpeed(double v) noexcept
{
  return Units::ToSysUnit(v, Units::GetUserVerticalSpeedUnit());
}

/** Fills the plot above the row of @p split from @p top_colour and below
    it to @p bottom_colour, each fading into the background. */
void
DrawSplitGradient(ChartRenderer &chart, int split_above, int split_below,
                  const ChartLook &look) noexcept
{
  Canvas &canvas = chart.GetCanvas();
  const PixelRect &rc = chart.GetChartRect();
  const int a = std::clamp(split_above, rc.top, rc.bottom);
  const int b = std::clamp(split_below, rc.top, rc.bottom);
  if (a > rc.top)
    canvas.DrawGradientRectangle({rc.left, rc.top, rc.right, a},
                                 look.light_blue_color, look.background_color);
  if (b < rc.bottom)
    canvas.DrawGradientRectangle({rc.left, b, rc.right, rc.bottom},
                                 look.background_color, look.light_orange_color);
}

/** The markers of the task, under its shared lock (the statistics lock
    is already held: statistics first, task manager second). */
void
DrawMarkersLocked(ChartRenderer &chart, const ProtectedTaskManager *task_manager,
                  const DerivedInfo &calculated, double f,
                  double time_origin) noexcept
{
  if (task_manager == nullptr)
    return;
  const ProtectedTaskManager::Lease lease(*task_manager);
  DrawTaskLegMarkers(chart, *lease, calculated, f, time_origin);
}

/** The barograph's ranges (step 4). */
void
ScaleBarograph(ChartRenderer &chart, const FlightStatistics &fs,
               const MoreData &basic, const DerivedInfo &calculated,
               bool with_ceiling) noexcept
{
  chart.FitX(fs.altitude);
  chart.FitY(fs.altitude);
  chart.IncludeY(0);
  if (calculated.flight.flying && basic.time_available)
    chart.IncludeX(basic.time / 3600);
  if (with_ceiling && !fs.altitude_ceiling.IsEmpty())
    chart.IncludeY(fs.altitude_ceiling.GetMaxY());
}

std::vector<ChartPoint>
HistogramPoints(const Histogram &h) noexcept
{
  std::vector<ChartPoint> p;
  p.reserve(Histogram::NUM_SLOTS);
  for (unsigned k = 0; k < Histogram::NUM_SLOTS; ++k)
    p.push_back({h.GetX(k), h.GetBin(k)});
  return p;
}

} // namespace

void
DrawTaskLegMarkers(ChartRenderer &chart, const TaskManager &task_manager,
                   const DerivedInfo &calculated, double f,
                   double time_origin) noexcept
{
  if (calculated.ordered_task_stats.start.time < 0 || f < 0)
    return;

  const OrderedTask &task = task_manager.GetOrderedTask();
  const unsigned n = task.TaskSize();
  const ChartAxis &x = chart.GetX(), &y = chart.GetY();
  Canvas &canvas = chart.GetCanvas();
  canvas.SelectNullPen();

  for (unsigned i = 0; i < n; ++i) {
    const OrderedTaskPoint *tp = task.GetPoint(i);
    if (tp == nullptr)
      continue;
    const AircraftState &state = i == 0 ? tp->GetExitedState()
                                        : tp->GetEnteredState();
    if (!state.HasTime())
      continue;
    const double t = state.time;
    /* a start passed before take-off (an old flight replayed with a fresh
       task) is not this flight's */
    if (t < calculated.flight.takeoff_time)
      continue;

    const double px = (t - time_origin) / 3600;
    if (i == 0 && x.min < px)
      chart.DrawShade({x.min, y.min}, {px, y.max});
    else if (i + 1 == n)
      chart.DrawShade({std::max(x.min, px), y.min}, {x.max, y.max});

    if (px > x.min) {
      chart.DrawSegmentLine({px, y.min}, {px, y.max}, ChartLook::GRID_ZERO);
      char label[16];
      snprintf(label, sizeof(label), "%u", i);
      chart.DrawTag({px, (1 - f) * y.min + f * y.max}, label);
    }
  }
}

std::vector<double>
BarographHourTicks(double x_min, double x_max, int utc_offset) noexcept
{
  std::vector<double> ticks;
  if (!(x_min < x_max) || !std::isfinite(x_min) || !std::isfinite(x_max))
    return ticks;
  const double d = utc_offset / 60.;
  for (double e = std::ceil(x_min + 1e-9 + d); e - d < x_max - 1e-9; e += 1)
    ticks.push_back(e - d);
  return ticks;
}

void
DrawBarographChart(Canvas &canvas, const PixelRect &rc, const ChartLook &look,
                   const CrossSectionLook &cross_section_look,
                   const FlightStatistics &fs, const MoreData &basic,
                   const DerivedInfo &calculated,
                   const ProtectedTaskManager *task_manager,
                   int utc_offset) noexcept
{
  ChartRenderer chart(look, canvas, rc);
  /* one space reserves the strip for the time labels */
  chart.SetXTitle(" ");
  chart.SetYTitle("h", Units::GetUserAltitudeUnitName());
  chart.PrepareLayout();

  const std::lock_guard<std::mutex> lock(fs.mutex);
  if (fs.altitude.GetCount() < 2) {
    chart.DrawNoData();
    chart.DrawAxisTitles();
    return;
  }

  const PixelRect &rc_chart = chart.GetChartRect();
  canvas.DrawGradientRectangle(rc_chart, cross_section_look.sky_color,
                               cross_section_look.background_color);

  ScaleBarograph(chart, fs, basic, calculated, true);

  /* lock order: statistics (held), then the task manager */
  DrawMarkersLocked(chart, task_manager, calculated, 0.33, 0);

  canvas.SelectNullPen();
  canvas.Select(Brush(cross_section_look.terrain_color));
  DrawGappedFilledSeries(fs.altitude_terrain, chart);

  const Unit altitude_unit = Units::GetUserAltitudeUnit();
  chart.DrawHorizontalGrid(Units::ToSysUnit(250, altitude_unit), 250, 1);

  const ChartAxis &x = chart.GetX();
  if (x.min < x.max) {
    const int p = int(Layout::GetTextPadding());
    canvas.Select(look.axis_value_font);
    canvas.SetTextColor(look.text_color);
    canvas.SetBackgroundTransparent();
    canvas.Select(look.GetPen(ChartRenderer::GRID_TICK));

    const RoughTimeDelta offset{static_cast<std::int16_t>(utc_offset)};
    char buffer[32];
    FormatLocalTimeHHMM(buffer, x.min * 3600, offset);
    canvas.DrawText({rc_chart.left, rc_chart.bottom + p}, buffer);
    FormatLocalTimeHHMM(buffer, x.max * 3600, offset);
    canvas.DrawText({rc_chart.right - int(canvas.CalcTextWidth(buffer)),
                     rc_chart.bottom + p}, buffer);

    const int tick = ChartFontUnits(4);
    for (const double e : BarographHourTicks(x.min, x.max, utc_offset)) {
      const int h = chart.ScreenX(e);
      if (h <= rc_chart.left || h >= rc_chart.right)
        continue;
      canvas.DrawLine({h, rc_chart.bottom}, {h, rc_chart.bottom - tick});
      canvas.DrawLine({h, rc_chart.top}, {h, rc_chart.top + tick});
    }
  }

  if (fs.altitude_base.GetCount() >= 2)
    chart.DrawSeries(fs.altitude_base, ChartLook::RED_THICK_DASH);
  if (fs.altitude_ceiling.GetCount() >= 2)
    chart.DrawSeries(fs.altitude_ceiling, ChartLook::BLUE_THIN_DASH);

  DrawGappedSeries(fs.altitude, chart, ChartLook::BLACK);
  chart.DrawAxisTitles();
}

void
DrawBarogramSpark(Canvas &canvas, const PixelRect &rc, const ChartLook &look,
                  const CrossSectionLook &cross_section_look, bool inverse,
                  const FlightStatistics &fs, const MoreData &basic,
                  const DerivedInfo &calculated,
                  const ProtectedTaskManager *) noexcept
{
  /* the leg markers of the spark are drawn with a negative tag place,
     which draws none of them: the task manager is not locked here */
  ChartRenderer chart(look, canvas, rc);
  chart.PrepareLayout();

  const std::lock_guard<std::mutex> lock(fs.mutex);
  if (fs.altitude.GetCount() < 2 || fs.altitude.GetSlots().empty())
    return;

  ScaleBarograph(chart, fs, basic, calculated, false);

  canvas.SelectNullPen();
  canvas.Select(Brush(cross_section_look.terrain_color));
  DrawGappedFilledSeries(fs.altitude_terrain, chart);

  DrawGappedSeries(fs.altitude, chart,
                   inverse ? ChartLook::WHITE : ChartLook::BLACK);

  canvas.Select(Brush(inverse ? COLOR_WHITE : COLOR_BLACK));
  const auto &last = fs.altitude.GetLastSlot();
  chart.DrawDiamond({last.x, last.y}, ChartScaleSize(2));
  chart.DrawAxisTitles();
}

void
DrawClimbHistoryChart(Canvas &canvas, const PixelRect &rc,
                      const ChartLook &look, const FlightStatistics &fs,
                      const GlidePolar &glide_polar, const MoreData &,
                      const DerivedInfo &calculated,
                      const ProtectedTaskManager *task_manager) noexcept
{
  ChartRenderer chart(look, canvas, rc);
  chart.SetXTitle("t", "hr");
  chart.SetYTitle("w", Units::GetUserVerticalSpeedUnitName());
  chart.PrepareLayout();

  const std::lock_guard<std::mutex> lock(fs.mutex);
  const LeastSquares &thermals = fs.thermal_average;
  if (thermals.IsEmpty()) {
    chart.DrawNoData();
    chart.DrawAxisTitles();
    return;
  }

  const double mc = glide_polar.GetMC();
  chart.FitY(thermals);
  chart.IncludeY(mc + 0.5);
  chart.IncludeY(0);
  chart.FitX(thermals);
  if (calculated.flight.flying)
    chart.IncludeX(calculated.flight.flight_time / 3600);

  const int mc_row = chart.ScreenY(mc);
  DrawSplitGradient(chart, mc_row, mc_row, look);

  /* lock order: statistics (held), then the task manager */
  DrawMarkersLocked(chart, task_manager, calculated, 0.8,
                    calculated.flight.takeoff_time);

  canvas.Select(Brush(look.label_color));
  chart.DrawWeightedBars(thermals);

  chart.DrawVerticalGrid(0.25, 0.25, 2);
  chart.DrawHorizontalGrid(FromUserVerticalSpeed(0.2), 0.2, 1);

  chart.DrawFitLine(thermals, ChartLook::BLUE_THIN_DASH);
  const ChartAxis &x = chart.GetX();
  chart.DrawSegmentLine({x.min, mc}, {x.max, mc}, ChartLook::RED_THICK_DASH);
  chart.DrawTag({0.9 * x.min + 0.1 * x.max, mc}, "MC");
  chart.DrawAxisTitles();
}

void
DrawTaskSpeedChart(Canvas &canvas, const PixelRect &rc, const ChartLook &look,
                   const FlightStatistics &fs, const MoreData &,
                   const DerivedInfo &calculated,
                   const ProtectedTaskManager *task_manager,
                   const GlidePolar &glide_polar) noexcept
{
  ChartRenderer chart(look, canvas, rc);
  chart.SetXTitle("t", "hr");
  chart.SetYTitle("V", Units::GetUserTaskSpeedUnitName());
  chart.PrepareLayout();

  const std::lock_guard<std::mutex> lock(fs.mutex);
  const LeastSquares &speed = fs.task_speed;

  /* lock order: statistics (held), then the task manager */
  std::optional<ProtectedTaskManager::Lease> lease;
  if (task_manager != nullptr)
    lease.emplace(*task_manager);

  if (speed.GetCount() < 2 || !lease ||
      !(*lease)->GetOrderedTask().CheckTask().IsEmpty()) {
    chart.DrawNoData();
    chart.DrawAxisTitles();
    return;
  }

  const double v = float(glide_polar.GetAverageSpeed());
  chart.FitX(speed);
  chart.FitY(speed);
  chart.IncludeY(0);
  chart.IncludeY(v);
  if (calculated.flight.flying)
    chart.IncludeX(calculated.flight.flight_time / 3600);

  const int v_row = chart.ScreenY(v);
  DrawSplitGradient(chart, v_row, v_row, look);

  DrawTaskLegMarkers(chart, **lease, calculated, 0.33,
                     calculated.flight.takeoff_time);

  chart.DrawVerticalGrid(0.25, 0.25, 2);
  chart.DrawHorizontalGrid(Units::ToSysUnit(10, Units::GetUserTaskSpeedUnit()),
                           10, 1);

  const ChartAxis &x = chart.GetX();
  chart.DrawSegmentLine({x.min, v}, {x.max, v}, ChartLook::RED_THICK_DASH);
  chart.DrawSeries(speed, ChartLook::BLACK);
  chart.DrawFitLine(speed, ChartLook::BLUE_THIN_DASH);

  chart.DrawTag({0.9 * x.min + 0.1 * x.max, v}, "Vest");
  const double x_mid = (x.min + x.max) / 2;
  chart.DrawTag({x_mid, speed.GetYAt(x_mid)}, "Vave");
  chart.DrawAxisTitles();
}

void
DrawVarioHistogramChart(Canvas &canvas, const PixelRect &rc,
                        const ChartLook &look, const FlightStatistics &fs,
                        const GlidePolar &glide_polar) noexcept
{
  ChartRenderer chart(look, canvas, rc);
  chart.SetYTitle("w", Units::GetUserVerticalSpeedUnitName());
  chart.PrepareLayout();

  const std::lock_guard<std::mutex> lock(fs.mutex);
  const Histogram &circling = fs.vario_circling_histogram;
  const Histogram &cruise = fs.vario_cruise_histogram;
  if (circling.IsEmpty() && cruise.IsEmpty()) {
    chart.DrawNoData();
    chart.DrawAxisTitles();
    return;
  }

  const double mc = glide_polar.GetMC();
  const double s = glide_polar.IsValid() ? glide_polar.GetSBestLD() : 0;

  chart.IncludeX(0);
  chart.IncludeX(1.2 * std::max(circling.GetMaxY(), cruise.GetMaxY()));
  for (const Histogram *h : {&circling, &cruise}) {
    chart.IncludeY(h->GetMinX() - 0.5);
    chart.IncludeY(h->GetMaxX() + 0.5);
  }
  chart.IncludeY(-s - 0.5);
  chart.IncludeY(mc + 0.5);

  DrawSplitGradient(chart, chart.ScreenY(mc), chart.ScreenY(-s), look);

  const auto circling_points = HistogramPoints(circling);
  const auto cruise_points = HistogramPoints(cruise);

  canvas.SelectNullPen();
  canvas.Select(Brush(look.label_color));
  chart.DrawFilledSeries(circling_points, true);
  OpenGL::EnableAlphaBlend();
  canvas.Select(Brush(look.bar_color));
  chart.DrawFilledSeries(cruise_points, true);
  glDisable(GL_BLEND);

  chart.DrawSeries(cruise_points, ChartLook::BLUE, true);
  chart.DrawSeries(circling_points, ChartLook::RED, true);

  const ChartAxis &x = chart.GetX();
  chart.DrawSegmentLine({0, mc}, {x.max, mc}, ChartLook::RED_THICK_DASH);
  chart.DrawSegmentLine({0, -s}, {x.max, -s}, ChartLook::BLUE_THIN_DASH);

  chart.DrawHorizontalGrid(FromUserVerticalSpeed(1), 1, 1);

  const double tag_x = 0.1 * x.min + 0.9 * x.max;
  chart.DrawTag({tag_x, mc}, "MC");
  chart.DrawTag({tag_x, -s}, "S cruise");
  chart.DrawAxisTitles();
}

unsigned
WindProfileArrowCount(int height) noexcept
{
  const int unit = std::max(1, ChartScaleSize(25));
  const int n = height / unit;
  return n < 2 ? 0 : unsigned(n - 1);
}

namespace {

/** The wind at a height as two components (towards where it comes
    from); none known gives 0. */
ChartPoint
WindComponents(const WindHistory &history, double time, double height) noexcept
{
  const auto w = history.WindAt(time, height);
  if (!w)
    return {0, 0};
  return {w->norm * w->bearing.sin(), w->norm * w->bearing.cos()};
}

} // namespace

void
DrawWindProfileChart(Canvas &canvas, const PixelRect &rc,
                     const ChartLook &look, const FlightStatistics &fs,
                     const MoreData &basic,
                     const WindStoreAccess &wind) noexcept
{
  ChartRenderer chart(look, canvas, rc);
  chart.SetXTitle("w", Units::GetUserSpeedUnitName());
  chart.SetYTitle("h", Units::GetUserAltitudeUnitName());
  chart.PrepareLayout();

  /* what is needed of the statistics, under their lock; the wind store's
     lock is taken only after this one is released */
  bool have_data;
  double span = 0, h0 = 0;
  {
    const std::lock_guard<std::mutex> lock(fs.mutex);
    have_data = !fs.altitude_base.IsEmpty() && !fs.altitude_ceiling.IsEmpty();
    if (have_data) {
      span = fs.altitude_ceiling.GetMaxY() - fs.altitude_ceiling.GetMinY();
      h0 = fs.altitude_base.GetMinY();
    }
  }

  if (!have_data || !(span > 10) || !wind) {
    chart.DrawNoData();
    chart.DrawAxisTitles();
    return;
  }

  const double time = basic.time;
  const unsigned arrows = WindProfileArrowCount(rc.bottom - rc.top);
  const unsigned n = arrows + 1;

  LeastSquares store;
  std::vector<std::pair<double, ChartPoint>> arrow_winds;
  {
    const auto history = wind();
    for (unsigned i = 0; i < 10; ++i) {
      const double h = h0 + i * span / 9;
      const ChartPoint w = WindComponents(*history, time, h);
      store.Update(std::hypot(w.x, w.y), h);
    }
    for (unsigned k = 1; k < n; ++k) {
      const double h = h0 + k * span / n;
      arrow_winds.emplace_back(h, WindComponents(*history, time, h));
    }
  }

  chart.FitX(store);
  chart.IncludeX(0);
  chart.IncludeX(10);
  chart.FitY(store);

  chart.DrawVerticalGrid(Units::ToSysUnit(5, Units::GetUserSpeedUnit()), 5, 1);
  chart.DrawHorizontalGrid(Units::ToSysUnit(250, Units::GetUserAltitudeUnit()),
                           250, 1);
  chart.DrawSeries(store, ChartLook::BLACK);

  const ChartAxis &x = chart.GetX();
  const double norm = std::max(1., store.GetMaxX());
  const int unit25 = ChartScaleSize(25), unit5 = ChartScaleSize(5),
    unit3 = ChartScaleSize(3);
  canvas.Select(look.GetPen(ChartLook::BLACK));
  for (const auto &[h, w] : arrow_winds) {
    const double wx = w.x / norm, wy = w.y / norm;
    const int length = int(std::hypot(wx, wy) * unit25);
    const double a = std::atan2(-wx, wy);
    const double ca = std::cos(a), sa = std::sin(a);
    const PixelPoint c{chart.ScreenX((x.min + x.max) / 2), chart.ScreenY(h)};
    const auto r = [&](int u, int v) {
      return PixelPoint{c.x + int(u * ca - v * sa), c.y + int(u * sa + v * ca)};
    };
    canvas.DrawLine(c, r(length, 0));
    canvas.DrawLine(c, r(length - unit5, -unit3));
    canvas.DrawLine(c, r(length - unit5, unit3));
  }
  chart.DrawAxisTitles();
}
