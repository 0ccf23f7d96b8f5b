/* The charts that repaint often, into an off-screen canvas on Mesa's
   software GL under Xvfb, in milliseconds per paint including the time
   the statistics lock is held: the analysis barograph of 1000 altitude
   samples with the task's leg markers, the InfoBox barogram spark (it
   repaints on every fix: budget 1 ms) and the map's thermal band overlay
   (budget of both: one 16 ms frame).  The program runs itself under
   xvfb-run. */

#include "Gauges/Charts/FlightStatisticsRenderer.hpp"
#include "Gauges/Charts/ThermalBandRenderer.hpp"
#include "GlideComputer/Statistics/FlightStatistics.hpp"
#include "Task/Factory/AbstractTaskFactory.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/OrderedTaskPoint.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "Toolkit/Canvas/BufferCanvas.hpp"
#include "Look/ChartLook.hpp"
#include "Look/CrossSectionLook.hpp"
#include "Look/ThermalBandLook.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Text/FontFiles.hpp"
#include "Toolkit/Window/Layout.hpp"

#include "GLBench.hpp"

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <exception>
#include <memory>

namespace {

constexpr PixelSize kScreen{800, 480};

const GeoPoint kOrigin = GeoPoint::FromDegrees(7, 50);

/** A flight of 1000 altitude samples (one every 20 s from 08:00) over a
    task of three points flown from 08:30. */
struct Flight {
  FlightStatistics statistics;
  MoreData basic;
  DerivedInfo calculated;
  ComputerSettings settings;
  Waypoints waypoints;
  std::unique_ptr<TaskManager> task_manager;
  std::unique_ptr<ProtectedTaskManager> protected_task_manager;

  Flight() {
    basic.Reset();
    calculated.Reset();
    settings.SetDefaults();
    settings.polar.glide_polar_task.SetMC(1.5);

    for (unsigned i = 0; i < 1000; ++i) {
      const double t = 8 * 3600 + 20. * i;
      statistics.AddAltitude(t, 1200 + 500 * std::sin(i / 40.), false);
      statistics.AddAltitudeTerrain(t, 400 + 100 * std::sin(i / 13.));
      if (i % 60 == 30)
        statistics.AddClimbCeiling(t, 1700);
      if (i % 60 == 0)
        statistics.AddClimbBase(t, 700);
    }

    basic.time = 8 * 3600 + 20000;
    basic.time_available = Validity(1.);
    basic.nav_altitude = 1400;
    basic.gps_altitude = 1400;
    basic.gps_altitude_available = Validity(1.);
    calculated.flight.flying = true;
    calculated.flight.takeoff_time = 8 * 3600;
    calculated.flight.flight_time = 20000;
    calculated.working_band_ceiling = 1700;
    calculated.working_band_floor = 700;
    calculated.terrain_altitude = 400;
    calculated.terrain_valid = true;

    /* the current climb over the flight's band */
    calculated.thermal_band_accumulated.Reset();
    for (unsigned t = 0; t <= 600; ++t)
      calculated.thermal_band_accumulated.Add(30000 + t, 700 + 1.6 * t);
    calculated.thermal_band_current.Reset();
    for (unsigned t = 0; t <= 200; ++t)
      calculated.thermal_band_current.Add(40000 + t, 1000 + 2.5 * t);

    MakeTask();
  }

  void MakeTask() {
    std::vector<WaypointPtr> points;
    for (unsigned i = 0; i < 3; ++i) {
      Waypoint w(GeoVector(20000. * i, Angle::Zero()).EndPoint(kOrigin));
      w.name = "P";
      w.name += char('0' + i);
      w.type = Waypoint::Type::Turnpoint;
      points.push_back(waypoints.Append(std::move(w)));
    }
    waypoints.Optimise();

    task_manager = std::make_unique<TaskManager>(settings.task, waypoints);
    protected_task_manager =
      std::make_unique<ProtectedTaskManager>(*task_manager, settings.task);

    OrderedTask task(settings.task);
    task.SetFactory(TaskFactoryType::Racing);
    AbstractTaskFactory &f = task.GetFactory();
    f.Append(*f.CreateStart(points[0]), false);
    f.Append(*f.CreateIntermediate(points[1]), false);
    f.Append(*f.CreateFinish(points[2]), false);
    task.UpdateGeometry();
    task_manager->Commit(task);
    task_manager->SetGlidePolar(settings.polar.glide_polar_task);

    const auto state = [](double distance, double time) {
      AircraftState s;
      s.Reset();
      s.location = GeoVector(distance, Angle::Zero()).EndPoint(kOrigin);
      s.altitude = 1500;
      s.time = time;
      s.flying = true;
      return s;
    };
    AircraftState last = state(0, 8.5 * 3600);
    task_manager->Update(last, last);
    for (unsigned i = 1; i <= 210; ++i) {
      const AircraftState now = state(200. * i, 8.5 * 3600 + 20. * i);
      task_manager->Update(now, last);
      last = now;
    }
    calculated.ordered_task_stats.start.time = 8.5 * 3600;
    calculated.ordered_task_stats.task_valid = true;
  }
};

struct Looks {
  Font font;
  ChartLook chart;
  CrossSectionLook cross_section;
  ThermalBandLook thermal_band;

  Looks() {
    Layout::Initialise(kScreen, {96, 96}, 100, false, false);
    InitialiseFonts();
    font.Load(FontDescription(12));
    chart.Initialise(false);
    cross_section.Initialise(font);
    thermal_band.Initialise(false, cross_section.sky_color);
  }
};

template<typename F>
void
RunPaint(benchmark::State &state, PixelSize size, F &&paint)
{
  try {
    if (!GLBench::StartGL(state, "ChartBench", int(kScreen.width),
                          int(kScreen.height)))
      return;

    Looks looks;
    Flight flight;
    BufferCanvas canvas{size, GL_RGBA};
    canvas.Begin();

    auto frame = [&] {
      canvas.Clear(COLOR_WHITE);
      paint(canvas, looks, flight);
      glFinish();
    };

    /* the first frame fills the text cache */
    frame();
    for (auto _ : state)
      frame();

    canvas.End();
  } catch (const std::exception &e) {
    state.SkipWithError(e.what());
  }
}

/** The floor under every figure: clearing the canvas and waiting for
    the renderer, with no chart. */
void
BM_EmptyFrame(benchmark::State &state)
{
  RunPaint(state, {120, 80}, [](Canvas &, Looks &, Flight &) {});
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

void
BM_Barograph(benchmark::State &state)
{
  RunPaint(state, {640, 400}, [](Canvas &canvas, Looks &looks, Flight &f) {
    DrawBarographChart(canvas, PixelRect{PixelSize{640, 400}}, looks.chart,
                       looks.cross_section, f.statistics, f.basic,
                       f.calculated, f.protected_task_manager.get(), 60);
  });
  state.counters["budget_ms"] = 16;
}
BENCHMARK(BM_Barograph)->Unit(benchmark::kMillisecond);

void
BM_BarogramSpark(benchmark::State &state)
{
  RunPaint(state, {120, 80}, [](Canvas &canvas, Looks &looks, Flight &f) {
    DrawBarogramSpark(canvas, PixelRect{PixelSize{120, 80}}, looks.chart,
                      looks.cross_section, false, f.statistics, f.basic,
                      f.calculated, f.protected_task_manager.get());
  });
  state.counters["budget_ms"] = 1;
}
BENCHMARK(BM_BarogramSpark)->Unit(benchmark::kMillisecond);

void
BM_ThermalBandOverlay(benchmark::State &state)
{
  RunPaint(state, {200, 240}, [](Canvas &canvas, Looks &looks, Flight &f) {
    const OrderedTaskSettings ordered =
      f.protected_task_manager->GetOrderedTaskSettings();
    ThermalBandRenderer(looks.thermal_band, looks.chart)
      .DrawBandChart(f.basic, f.calculated, f.settings, canvas,
                     PixelRect{PixelSize{200, 240}}, f.settings.task, true,
                     &ordered);
  });
  state.counters["budget_ms"] = 16;
}
BENCHMARK(BM_ThermalBandOverlay)->Unit(benchmark::kMillisecond);

} // namespace

int
main(int argc, char **argv)
{
  return GLBench::Main(argc, argv);
}
