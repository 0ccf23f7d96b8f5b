#include "Chart.hpp"
#include "Shared.hpp"
#include "InfoBoxes/Data.hpp"
#include "InfoBoxes/InfoBoxesHooks.hpp"
#include "Gauges/Charts/FlightStatisticsRenderer.hpp"
#include "Gauges/Charts/ThermalBandRenderer.hpp"
#include "Gauges/Charts/TraceSparkRenderer.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Ordered/TaskSummary.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Look/Look.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/Geo/Angle.hpp"
#include "Foundation/Units/Units.hpp"

#include <algorithm>
#include <cstdio>

namespace {

/** The value rectangle less twice the whole UI scale at the left, top
    and right. */
PixelRect
InsetChart(PixelRect rc) noexcept
{
  const int m = 2 * int(Layout::scale);
  rc.left += m;
  rc.top += m;
  rc.right -= m;
  return rc;
}

std::uint64_t
Stamp(Validity v) noexcept
{
  return v.ToInteger();
}

/** A chart fills the box: no value text, the custom number repaints it. */
void
SetChart(InfoBoxData &data, std::uint64_t custom) noexcept
{
  if (custom == 0) {
    data.Clear();
    return;
  }
  data.SetValue("");
  data.value_unit = Unit::UNDEFINED;
  data.custom = custom;
}

/** The outline pen of the pie and the clock. */
Pen
OutlinePen(bool inverse) noexcept
{
  const std::uint8_t width =
    std::uint8_t(std::max(1u, (Layout::dpi_scale_80 * 1u) >> 10));
  return Pen(width, inverse ? COLOR_WHITE : COLOR_BLACK);
}

} // namespace

/* barogram */

void
InfoBoxContentBarogram::Update(InfoBoxData &data) noexcept
{
  const MoreData &basic = GetInfoBoxSnapshot().basic;
  SetChart(data, Stamp(basic.gps_altitude_available) +
           Stamp(basic.location_available) +
           Stamp(basic.baro_altitude_available) +
           Stamp(basic.pressure_altitude_available) +
           Stamp(basic.static_pressure_available));

  if (basic.baro_altitude_available || basic.gps_altitude_available) {
    char buffer[InfoBoxData::TEXT_SIZE];
    snprintf(buffer, sizeof(buffer), "%d %s",
             int(Units::ToUserAltitude(basic.nav_altitude)),
             Units::GetUserAltitudeUnitName());
    data.SetComment(buffer);
  } else
    data.SetComment("");
}

bool
InfoBoxContentBarogram::HandleClick() noexcept
{
  return ShowAnalysisPage(0);
}

void
InfoBoxContentBarogram::OnCustomPaint(Canvas &canvas,
                                      const PixelRect &rc) noexcept
{
  const Look *look = InfoBoxHooks::get_look();
  const FlightStatistics *statistics = InfoBoxHooks::get_flight_statistics();
  if (look == nullptr || statistics == nullptr)
    return;

  const auto s = GetInfoBoxSnapshot();
  DrawBarogramSpark(canvas, InsetChart(rc), look->chart, look->cross_section,
                    look->info_box.inverse, *statistics, s.basic, s.calculated,
                    InfoBoxHooks::get_task_manager());
}

/* traces */

TraceSamples
GetVarioTrace(const VarioHistory &history, bool netto) noexcept
{
  TraceSamples t;
  t.size = std::min(history.size, VarioHistory::CAPACITY);
  const auto &source = netto ? history.netto : history.brutto;
  std::copy_n(source.begin(), t.size, t.values.begin());
  return t;
}

TraceSamples
GetCirclingAverageTrace(const LiftDatabase &database) noexcept
{
  TraceSamples t;
  constexpr unsigned n = LiftDatabase::HISTORY;
  if (database.head >= n || database.tail >= n)
    return t;
  for (unsigned i = database.tail; i != database.head; i = (i + 1) % n)
    t.values[t.size++] = database.history[i];
  return t;
}

bool
InfoBoxContentSpark::HandleClick() noexcept
{
  return ShowAnalysisPage(1);
}

void
InfoBoxContentSpark::UpdateTrace(InfoBoxData &data, const TraceSamples &trace,
                                 std::uint64_t serial) noexcept
{
  if (trace.size == 0) {
    /* the invalid display, also when a trace empties again (a stale
       comment would outlive its picture) */
    data.Clear();
    return;
  }
  data.SetCommentFromVerticalSpeed(trace.values[trace.size - 1]);
  data.SetValue("");
  data.value_unit = Unit::UNDEFINED;
  /* never 0, which would mean "no picture" */
  data.custom = serial != 0 ? serial : 1;
}

void
InfoBoxContentSpark::PaintTrace(Canvas &canvas, const PixelRect &rc,
                                const TraceSamples &trace,
                                bool centred) noexcept
{
  const Look *look = InfoBoxHooks::get_look();
  if (look == nullptr || trace.size == 0)
    return;

  const auto s = GetInfoBoxSnapshot();
  const TraceSparkRenderer renderer(look->trace_history, look->vario,
                                    look->chart);
  renderer.Draw(canvas, InsetChart(rc), trace.Get(), centred,
                s.settings.polar.glide_polar_task.GetMC(),
                s.calculated.vario_scale_positive,
                centred ? s.calculated.vario_scale_negative : 0);
}

void
InfoBoxContentVarioSpark::Update(InfoBoxData &data) noexcept
{
  const DerivedInfo &c = GetInfoBoxSnapshot().calculated;
  UpdateTrace(data, GetVarioTrace(c.vario_history, false),
              Stamp(c.vario_history.available));
}

void
InfoBoxContentVarioSpark::OnCustomPaint(Canvas &canvas,
                                        const PixelRect &rc) noexcept
{
  PaintTrace(canvas, rc,
             GetVarioTrace(GetInfoBoxSnapshot().calculated.vario_history, false),
             true);
}

void
InfoBoxContentNettoVarioSpark::Update(InfoBoxData &data) noexcept
{
  const DerivedInfo &c = GetInfoBoxSnapshot().calculated;
  UpdateTrace(data, GetVarioTrace(c.vario_history, true),
              Stamp(c.vario_history.available));
}

void
InfoBoxContentNettoVarioSpark::OnCustomPaint(Canvas &canvas,
                                             const PixelRect &rc) noexcept
{
  PaintTrace(canvas, rc,
             GetVarioTrace(GetInfoBoxSnapshot().calculated.vario_history, true),
             true);
}

void
InfoBoxContentCirclingAverageSpark::Update(InfoBoxData &data) noexcept
{
  const DerivedInfo &c = GetInfoBoxSnapshot().calculated;
  UpdateTrace(data, GetCirclingAverageTrace(c.lift_database),
              Stamp(c.lift_database_available));
}

void
InfoBoxContentCirclingAverageSpark::OnCustomPaint(Canvas &canvas,
                                                  const PixelRect &rc) noexcept
{
  PaintTrace(canvas, rc,
             GetCirclingAverageTrace(GetInfoBoxSnapshot().calculated.lift_database),
             false);
}

/* climb band */

void
InfoBoxContentThermalBand::Update(InfoBoxData &data) noexcept
{
  SetChart(data, Stamp(GetInfoBoxSnapshot().basic.location_available));
}

bool
InfoBoxContentThermalBand::HandleClick() noexcept
{
  return ShowAnalysisPage(2);
}

void
InfoBoxContentThermalBand::OnCustomPaint(Canvas &canvas,
                                         const PixelRect &rc) noexcept
{
  const Look *look = InfoBoxHooks::get_look();
  if (look == nullptr)
    return;
  const auto s = GetInfoBoxSnapshot();
  const ThermalBandRenderer renderer(look->thermal_band, look->chart);
  renderer.DrawBandSpark(s.basic, s.calculated, s.settings, canvas, rc,
                         s.settings.task);
}

/* task progress */

std::optional<double>
GetTaskProgressArc(double p) noexcept
{
  if (!(p < 0.99))
    return std::nullopt;
  return (1 - p) * TASK_PROGRESS_TURN;
}

ChartCircle
GetChartCircle(const PixelRect &rc) noexcept
{
  const int m = int((3u * Layout::scale_1024) >> 10);
  const PixelPoint centre{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  int hw = (rc.right - rc.left) / 2, hh = (rc.bottom - rc.top) / 2;
  if (hw > m)
    hw -= m;
  if (hh > m)
    hh -= m;
  return {centre, unsigned(std::max(0, std::min(hw, hh)))};
}

void
DrawTaskProgress(Canvas &canvas, const PixelRect &rc, const TaskLook &look,
                 const TaskSummary &summary, bool inverse) noexcept
{
  const ChartCircle c = GetChartCircle(rc);
  const Pen pen = OutlinePen(inverse);

  if (const auto arc = GetTaskProgressArc(summary.p_remaining)) {
    canvas.SelectNullPen();
    canvas.Select(Brush(look.light_gray_color));
    canvas.DrawSegment(c.centre, c.radius, Angle::Zero(), Angle::Radians(*arc));
  }

  canvas.Select(pen);
  canvas.SelectHollowBrush();
  canvas.DrawCircle(c.centre, c.radius);

  const auto unit = [](unsigned n) {
    return int((n * Layout::scale_1024) >> 10);
  };
  const unsigned n = std::min<unsigned>(summary.size, TaskSummary::kMaxPoints);
  for (unsigned i = 0; i < n; ++i) {
    const TaskSummaryPoint &tp = summary.pts[i];
    const PixelPoint p = GetCirclePoint(c.centre,
                                        Angle::Radians(tp.bearing *
                                                       TASK_PROGRESS_TURN),
                                        int(c.radius));
    int size;
    Color colour;
    if (i == summary.active) {
      size = unit(3);
      colour = look.orange_color;
    } else if (i < summary.active) {
      size = unit(2);
      colour = look.unreachable_terrain_color;
    } else {
      size = unit(1);
      colour = look.gray_color;
    }
    if (tp.achieved)
      colour = look.green_color;

    canvas.Select(pen);
    canvas.Select(Brush(colour));
    canvas.DrawRectangle({p.x - size, p.y - size, p.x + size, p.y + size});
  }
}

void
InfoBoxContentTaskProgress::Update(InfoBoxData &data) noexcept
{
  SetChart(data, Stamp(GetInfoBoxSnapshot().basic.location_available));
}

bool
InfoBoxContentTaskProgress::HandleClick() noexcept
{
  return ShowAnalysisPage(9);
}

void
InfoBoxContentTaskProgress::OnCustomPaint(Canvas &canvas,
                                          const PixelRect &rc) noexcept
{
  const Look *look = InfoBoxHooks::get_look();
  const ProtectedTaskManager *task_manager = InfoBoxHooks::get_task_manager();
  if (look == nullptr || task_manager == nullptr)
    return;

  TaskSummary summary;
  {
    const ProtectedTaskManager::Lease lease(*task_manager);
    summary = lease->GetCommonStats().ordered_summary;
  }
  DrawTaskProgress(canvas, rc, look->map.task, summary, look->info_box.inverse);
}

/* climb percentage */

void
DrawClimbPercentChart(Canvas &canvas, const PixelRect &rc,
                      const ClimbPercentLook &look,
                      const CirclingInfo &circling, bool inverse) noexcept
{
  const ChartCircle c = GetChartCircle(rc);
  const Pen pen = OutlinePen(inverse);
  const auto angle = [](double percent) {
    return Angle::Radians(percent * 2 * M_PI / 100);
  };

  if (circling.time_cruise + circling.time_circling > 0) {
    const double e = circling.noncircling_climb_percentage;
    const double cc = circling.circling_climb_percentage;
    const double t = circling.circling_percentage;

    canvas.SelectNullPen();
    if (e > 0) {
      canvas.Select(Brush(look.climb_color));
      canvas.DrawSegment(c.centre, c.radius, angle(-e), Angle::Zero());
    }
    if (cc > 0) {
      canvas.Select(Brush(look.neutral_color));
      canvas.DrawSegment(c.centre, c.radius, Angle::Zero(), angle(cc));
    }
    if (t > cc) {
      canvas.Select(Pen(pen.width, inverse ? COLOR_BLACK : COLOR_WHITE));
      canvas.Select(Brush(look.no_climb_color));
      canvas.DrawSegment(c.centre, c.radius, angle(std::max(cc, 0.)), angle(t));
    }
  }

  canvas.Select(pen);
  canvas.SelectHollowBrush();
  canvas.DrawCircle(c.centre, c.radius);
}

void
InfoBoxContentClimbPercent::Update(InfoBoxData &data) noexcept
{
  SetChart(data, Stamp(GetInfoBoxSnapshot().basic.location_available));
}

bool
InfoBoxContentClimbPercent::HandleClick() noexcept
{
  return ShowAnalysisPage(1);
}

void
InfoBoxContentClimbPercent::OnCustomPaint(Canvas &canvas,
                                          const PixelRect &rc) noexcept
{
  const Look *look = InfoBoxHooks::get_look();
  if (look == nullptr)
    return;
  DrawClimbPercentChart(canvas, rc, look->circling_percent,
                        GetInfoBoxSnapshot().calculated.circling,
                        look->info_box.inverse);
}
