#include "AnalysisMapRenderer.hpp"
#include "Gauges/Charts/ChartRenderer.hpp"
#include "MovingMap/AircraftRenderer.hpp"
#include "MovingMap/MapScreenTexts.hpp"
#include "MovingMap/TaskPreview.hpp"
#include "MovingMap/TaskRenderer.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "FlightData/ContestStatistics.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "GlideComputer/TraceRecorder.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/OrderedTaskPoint.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Look/ChartLook.hpp"
#include "Look/MapLook.hpp"

#include <GLES2/gl2.h>

#include <algorithm>
#include <vector>

namespace {

void
ExtendBounds(GeoBounds &bounds, const GeoPoint &p) noexcept
{
  if (!p.IsValid())
    return;
  if (bounds.IsValid())
    bounds.Extend(p);
  else
    bounds = GeoBounds(p);
}

/** The zones and the optional starts of the ordered task. */
GeoBounds
GetOrderedTaskBounds(const OrderedTask &task) noexcept
{
  GeoBounds bounds = GeoBounds::Invalid();
  for (unsigned i = 0; i < task.TaskSize(); ++i)
    task.GetPoint(i)->ScanBounds(bounds);
  for (unsigned i = 0; i < task.GetOptionalStartPointCount(); ++i)
    task.GetOptionalStartPoint(i)->ScanBounds(bounds);
  return bounds;
}

/** Whether the task can be drawn: a set of points that are not unique
    may still be flown. */
bool
IsDrawableTask(const OrderedTask &task) noexcept
{
  TaskValidationErrorSet errors = task.CheckTask();
  errors.Remove(TaskValidationErrorType::TurnpointsNotUnique);
  return errors.IsEmpty();
}

void
NoData(ChartRenderer &chart) noexcept
{
  chart.DrawNoData();
  chart.DrawAxisTitles();
}

constexpr ContestMapItem SOLUTION_0[] = {{0, false}};
constexpr ContestMapItem FAI_TRIANGLE[] = {{0, true}};
constexpr ContestMapItem LEAGUE[] = {{1, false}, {0, false}};
constexpr ContestMapItem PLUS[] = {{0, false}, {1, true}};

} // namespace

std::span<const ContestMapItem>
GetContestMapItems(unsigned kind) noexcept
{
  switch (kind) {
  case 1:
    return FAI_TRIANGLE;
  case 3:
    return LEAGUE;
  case 4:
  case 5:
  case 6:
    return PLUS;
  case 15:
    return {};
  default:
    return kind < 15 ? std::span<const ContestMapItem>{SOLUTION_0}
                     : std::span<const ContestMapItem>{};
  }
}

GeoBounds
GetContestMapBounds(const GeoPoint &aircraft,
                    std::span<const TracePoint> trail,
                    const ContestStatistics &contest) noexcept
{
  GeoBounds bounds = GeoBounds::Invalid();
  ExtendBounds(bounds, aircraft);
  for (const TracePoint &p : trail)
    ExtendBounds(bounds, p.location);
  /* the fourth result is not part of the map */
  for (unsigned i = 0; i < 3; ++i) {
    if (!(contest.result[i].score > 0))
      continue;
    for (const ContestTracePoint &p : contest.solution[i])
      ExtendBounds(bounds, p.location);
  }
  return bounds;
}

AnalysisMapRenderer::AnalysisMapRenderer(const ChartLook &_chart_look,
                                         const MapLook &_map_look,
                                         const RasterTerrain *terrain,
                                         const Airspaces *airspaces)
  :chart_look(_chart_look), map_look(_map_look),
   airspace_renderer(_map_look.airspace), trail_renderer(_map_look.trail),
   contest_colors{Color(0xff, 0x00, 0x00), Color(0xff, 0xa0, 0x00),
                  Color(0x00, 0x60, 0xff), Color(0x00, 0xa0, 0x00)},
   has_airspaces(airspaces != nullptr)
{
  /* small maps shade on the CPU: no shader to build on the UI thread */
  background.SetCPUOnly(true);
  background.SetTerrain(terrain);
  airspace_renderer.SetAirspaces(airspaces);
  const unsigned width = std::max(ChartScaleSize(2), 1);
  for (unsigned i = 0; i < contest_pens.size(); ++i)
    contest_pens[i] = Pen(std::uint8_t(width), contest_colors[i]);
}

void
AnalysisMapRenderer::DrawBackground(Canvas &canvas, const PixelRect &rc,
                                    const WindowProjection &projection,
                                    const MapSettings &settings)
{
  background.Draw(canvas, projection, settings.terrain);
  if (has_airspaces)
    airspace_renderer.Draw(canvas, projection, settings.airspace);

  /* the wash lets the task and the flight stand out */
  OpenGL::EnableAlphaBlend();
  canvas.DrawFilledRectangle(rc, chart_look.background_color.WithAlpha(192));
  glDisable(GL_BLEND);
}

void
AnalysisMapRenderer::DrawAircraftSymbol(Canvas &canvas,
                                        const WindowProjection &projection,
                                        const MoreData &basic,
                                        const MapSettings &settings)
{
  if (!basic.location_available)
    return;
  DrawAircraft(canvas, settings, map_look.aircraft,
               basic.attitude.heading - projection.GetScreenAngle(),
               projection.GeoToScreen(basic.location));
}

void
AnalysisMapRenderer::DrawTaskMap(Canvas &canvas, const PixelRect &rc,
                                 const MoreData &basic,
                                 const MapSettings &settings,
                                 const ProtectedTaskManager &task_manager,
                                 const TraceRecorder *trace)
{
  ChartRenderer chart(chart_look, canvas, rc);
  chart.PrepareLayout();
  const PixelRect &rc_chart = chart.GetChartRect();

  GeoBounds bounds;
  {
    const ProtectedTaskManager::Lease lease(task_manager);
    bounds = GetOrderedTaskBounds(lease->GetOrderedTask());
  }
  if (!bounds.IsValid()) {
    NoData(chart);
    return;
  }

  WindowProjection projection;
  FitProjectionToBounds(projection, rc_chart, bounds.GetCenter(), bounds, 1.0);
  DrawBackground(canvas, rc_chart, projection, settings);

  {
    const ProtectedTaskManager::Lease lease(task_manager);
    const OrderedTask &task = lease->GetOrderedTask();
    if (!IsDrawableTask(task)) {
      NoData(chart);
      return;
    }

    const OZRenderer oz(map_look.task, map_look.airspace);
    TaskPointRenderer points(canvas, projection, map_look.task,
                             task.GetTaskProjection(), oz, false,
                             TaskPointRenderer::TargetMode::NONE,
                             basic.location_available ? basic.location
                                                      : GeoPoint::Invalid(),
                             false);
    TaskRenderer(points, projection).Draw(task);
  }

  if (trace != nullptr && trail_renderer.LoadFullTrace(*trace))
    trail_renderer.DrawTrace(canvas, projection);
  DrawAircraftSymbol(canvas, projection, basic, settings);
  RenderMapScale(canvas, projection, rc_chart, 0);
  chart.DrawAxisTitles();
}

void
AnalysisMapRenderer::DrawSolution(Canvas &canvas,
                                  const WindowProjection &projection,
                                  const ContestStatistics &contest,
                                  unsigned i)
{
  if (!(contest.result[i].score > 0))
    return;
  std::vector<GeoPoint> points;
  for (const ContestTracePoint &p : contest.solution[i])
    points.push_back(p.location);
  canvas.Select(contest_pens[i]);
  trail_renderer.DrawContestTrace(canvas, projection, points);
}

void
AnalysisMapRenderer::DrawTriangle(Canvas &canvas,
                                  const WindowProjection &projection,
                                  const ContestStatistics &contest,
                                  unsigned i)
{
  const ContestTraceVector &solution = contest.solution[i];
  if (!(contest.result[i].score > 0) || solution.size() != 5)
    return;
  /* the three turn points; start and finish lie on the legs */
  const PixelPoint triangle[] = {
    projection.GeoToScreen(solution[1].location),
    projection.GeoToScreen(solution[2].location),
    projection.GeoToScreen(solution[3].location),
  };
  canvas.SelectNullPen();
  canvas.Select(Brush(contest_colors[i]));
  canvas.DrawPolygon(triangle, std::size(triangle));
}

void
AnalysisMapRenderer::DrawContestMap(Canvas &canvas, const PixelRect &rc,
                                    const MoreData &basic,
                                    const ComputerSettings &computer,
                                    const MapSettings &settings,
                                    const ContestStatistics &contest,
                                    const TraceRecorder &trace,
                                    std::span<const AnalysisMapWaypoint> visited)
{
  ChartRenderer chart(chart_look, canvas, rc);
  chart.PrepareLayout();
  const PixelRect &rc_chart = chart.GetChartRect();

  if (!trail_renderer.LoadFullTrace(trace) ||
      trail_renderer.GetVisibleTrace().empty()) {
    NoData(chart);
    return;
  }

  const GeoBounds bounds =
    GetContestMapBounds(basic.location_available ? basic.location
                                                 : GeoPoint::Invalid(),
                        trail_renderer.GetVisibleTrace(), contest);
  WindowProjection projection;
  FitProjectionToBounds(projection, rc_chart, bounds.GetCenter(), bounds, 1.1);
  DrawBackground(canvas, rc_chart, projection, settings);

  if (chart_look.label_font.IsDefined())
    canvas.Select(chart_look.label_font);
  canvas.SetTextColor(chart_look.text_color);
  canvas.SetBackgroundTransparent();
  for (const AnalysisMapWaypoint &w : visited)
    if (w.location.IsValid())
      canvas.DrawText(projection.GeoToScreen(w.location), w.name);

  DrawAircraftSymbol(canvas, projection, basic, settings);
  trail_renderer.DrawTrace(canvas, projection);

  for (const ContestMapItem &item : GetContestMapItems(computer.contest.contest))
    if (item.triangle)
      DrawTriangle(canvas, projection, contest, item.result);
    else
      DrawSolution(canvas, projection, contest, item.result);

  RenderMapScale(canvas, projection, rc_chart, 0);
  chart.DrawAxisTitles();
}
