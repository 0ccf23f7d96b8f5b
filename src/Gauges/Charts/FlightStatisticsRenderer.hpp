#pragma once

#include "GlideComputer/LockedReference.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

#include <functional>
#include <vector>

class Canvas;
class ChartRenderer;
class FlightStatistics;
class GlidePolar;
class ProtectedTaskManager;
class TaskManager;
class WindHistory;
struct ChartLook;
struct CrossSectionLook;
struct MoreData;
struct DerivedInfo;

/*
 * The charts of the flight statistics.  Each reads the statistics under
 * their own lock.  Where the task manager is needed as well, the
 * statistics lock is taken first and the task manager's shared lock
 * second, never the other way round.
 */

/** Opens the wind store under the lock that guards it. */
using WindStoreAccess = std::function<LockedReference<const WindHistory>()>;

/**
 * The task's leg markers: shading before the start and after the finish,
 * a line and a numbered tag where each point was passed.  @p f places the
 * tags between the bottom (0) and the top (1); below 0 nothing is drawn.
 * The caller holds the task manager's shared lock.
 */
void
DrawTaskLegMarkers(ChartRenderer &chart, const TaskManager &task_manager,
                   const DerivedInfo &calculated, double f,
                   double time_origin) noexcept;

/**
 * The whole local hours strictly inside the time-of-day range [@p x_min,
 * @p x_max] (UTC hours) with @p utc_offset minutes added: where the
 * barograph puts its hour ticks, as UTC hours.
 */
std::vector<double>
BarographHourTicks(double x_min, double x_max, int utc_offset) noexcept;

/** The barograph: altitude, terrain, base and ceiling over the time of
    day.  @p task_manager may be null. */
void
DrawBarographChart(Canvas &canvas, const PixelRect &rc, const ChartLook &look,
                   const CrossSectionLook &cross_section_look,
                   const FlightStatistics &statistics, const MoreData &basic,
                   const DerivedInfo &calculated,
                   const ProtectedTaskManager *task_manager,
                   int utc_offset) noexcept;

/** The InfoBox barogram: no titles, the caller's background stays. */
void
DrawBarogramSpark(Canvas &canvas, const PixelRect &rc, const ChartLook &look,
                  const CrossSectionLook &cross_section_look, bool inverse,
                  const FlightStatistics &statistics, const MoreData &basic,
                  const DerivedInfo &calculated,
                  const ProtectedTaskManager *task_manager) noexcept;

/** The climb of each thermal over the flight time.  @p task_manager may
    be null. */
void
DrawClimbHistoryChart(Canvas &canvas, const PixelRect &rc,
                      const ChartLook &look,
                      const FlightStatistics &statistics,
                      const GlidePolar &glide_polar, const MoreData &basic,
                      const DerivedInfo &calculated,
                      const ProtectedTaskManager *task_manager) noexcept;

/** The task speed over the flight time.  @p task_manager may be null
    (then there is no task: "No data"). */
void
DrawTaskSpeedChart(Canvas &canvas, const PixelRect &rc, const ChartLook &look,
                   const FlightStatistics &statistics, const MoreData &basic,
                   const DerivedInfo &calculated,
                   const ProtectedTaskManager *task_manager,
                   const GlidePolar &glide_polar) noexcept;

/** How often each climb rate was met, circling and in cruise. */
void
DrawVarioHistogramChart(Canvas &canvas, const PixelRect &rc,
                        const ChartLook &look,
                        const FlightStatistics &statistics,
                        const GlidePolar &glide_polar) noexcept;

/** How many direction arrows a wind chart of @p height pixels draws. */
[[gnu::pure]] unsigned
WindProfileArrowCount(int height) noexcept;

/**
 * The wind speed over the working band, with direction arrows.  The
 * statistics and the wind store are each read under their own lock, one
 * after the other (never both at once).
 */
void
DrawWindProfileChart(Canvas &canvas, const PixelRect &rc,
                     const ChartLook &look,
                     const FlightStatistics &statistics, const MoreData &basic,
                     const WindStoreAccess &wind) noexcept;
