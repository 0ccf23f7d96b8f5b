#pragma once

#include "MovingMap/AirspaceRenderer.hpp"
#include "MovingMap/BackgroundRenderer.hpp"
#include "MovingMap/TrailRenderer.hpp"
#include "Foundation/Geo/GeoBounds.hpp"
#include "Toolkit/Canvas/Pen.hpp"

#include <array>
#include <span>
#include <string>

class Airspaces;
class Canvas;
class ProtectedTaskManager;
class RasterTerrain;
class TraceRecorder;
class WindowProjection;
struct ChartLook;
struct ComputerSettings;
struct ContestStatistics;
struct MapLook;
struct MapSettings;
struct MoreData;

/** A visited waypoint as the contest page labels it. */
struct AnalysisMapWaypoint {
  GeoPoint location;
  std::string name;
};

/**
 * The solutions the contest page draws for contest @p kind, in order:
 * a polyline of a result's solution or a filled triangle of it.
 */
struct ContestMapItem {
  unsigned result;
  bool triangle;
};

[[gnu::const]] std::span<const ContestMapItem>
GetContestMapItems(unsigned kind) noexcept;

/**
 * The box the contest page fits: the aircraft, the trail and the
 * solutions of results 0 to 2 that score (result 3 does not count).
 */
[[gnu::pure]] GeoBounds
GetContestMapBounds(const GeoPoint &aircraft,
                    std::span<const TracePoint> trail,
                    const ContestStatistics &contest) noexcept;

/**
 * The small maps of the task and contest analysis pages, drawn with the
 * moving map's renderers on a north-up projection fitted to the task or
 * to the flight.  UI thread.
 */
class AnalysisMapRenderer {
  const ChartLook &chart_look;
  const MapLook &map_look;

  BackgroundRenderer background;
  AirspaceRenderer airspace_renderer;
  TrailRenderer trail_renderer;

  std::array<Pen, 4> contest_pens;
  std::array<Color, 4> contest_colors;

  bool has_airspaces = false;

public:
  AnalysisMapRenderer(const ChartLook &chart_look, const MapLook &map_look,
                      const RasterTerrain *terrain,
                      const Airspaces *airspaces);

  /** "No data" without a task that can be flown (two identical turn
      points still can). */
  void DrawTaskMap(Canvas &canvas, const PixelRect &rc, const MoreData &basic,
                   const MapSettings &settings,
                   const ProtectedTaskManager &task_manager,
                   const TraceRecorder *trace);

  /** "No data" while the trace is empty. */
  void DrawContestMap(Canvas &canvas, const PixelRect &rc,
                      const MoreData &basic,
                      const ComputerSettings &computer,
                      const MapSettings &settings,
                      const ContestStatistics &contest,
                      const TraceRecorder &trace,
                      std::span<const AnalysisMapWaypoint> visited);

  const Color &GetContestColor(unsigned i) const noexcept {
    return contest_colors[i];
  }

private:
  void DrawBackground(Canvas &canvas, const PixelRect &rc,
                      const WindowProjection &projection,
                      const MapSettings &settings);
  void DrawAircraftSymbol(Canvas &canvas, const WindowProjection &projection,
                          const MoreData &basic, const MapSettings &settings);
  void DrawSolution(Canvas &canvas, const WindowProjection &projection,
                    const ContestStatistics &contest, unsigned i);
  void DrawTriangle(Canvas &canvas, const WindowProjection &projection,
                    const ContestStatistics &contest, unsigned i);
};
