/* The gauges that repaint on every fix, into an off-screen canvas on
   Mesa's software GL under Xvfb, in milliseconds per full paint: the
   FLARM radar with 89 targets (the floating gauge and the big window),
   the vario gauge, the big thermal assistant while circling and the
   full-screen vario page at 800 × 480.  Budgets: 1 ms for each floating
   gauge (the InfoBox repaint budget), one 16 ms frame for the page.  The
   program runs itself under xvfb-run. */

#include "Gauges/Instruments/FlarmTrafficWindow.hpp"
#include "Gauges/Instruments/GaugeVario.hpp"
#include "Gauges/Instruments/ThermalAssistant.hpp"
#include "Gauges/Instruments/VarioDisplay.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Toolkit/Canvas/BufferCanvas.hpp"
#include "Look/Look.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Text/FontFiles.hpp"
#include "Toolkit/Window/Layout.hpp"

#include "GLBench.hpp"

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <exception>
#include <memory>

namespace {

constexpr PixelSize kScreen{800, 480};

/** The looks of the program at 800 × 480. */
struct Looks {
  Font font, bold_font;
  Look look;
  UISettings ui;

  Looks() {
    Layout::Initialise(kScreen, {96, 96}, 100, false, false);
    InitialiseFonts();
    font.Load(FontDescription(14));
    bold_font.Load(FontDescription(14, true));
    ui.SetDefaults();
    look.Reinitialise(font);
    look.Initialise(ui, font, bold_font, 100);
  }
};

/** A circling flight with lift, 89 FLARM targets and a full record. */
struct Flight {
  UIBlackboard blackboard;

  Flight() {
    MoreData &basic = blackboard.SetBasic();
    DerivedInfo &calculated = blackboard.SetCalculated();
    basic.Reset();
    calculated.Reset();
    blackboard.SetComputerSettings().SetDefaults();
    blackboard.SetUISettings().SetDefaults();

    basic.alive.Update(1);
    basic.location_available.Update(1);
    basic.track = Angle::Degrees(40.);
    basic.track_available.Update(1);
    basic.attitude.heading = Angle::Degrees(40.);
    basic.attitude.heading_available.Update(1);
    basic.brutto_vario = 2.4;
    basic.brutto_vario_available.Update(1);
    basic.airspeed_available.Update(1);
    basic.true_airspeed = basic.indicated_airspeed = 25;

    calculated.circling.circling = true;
    calculated.circling.turning = true;
    calculated.circling.turn_rate = -15;
    calculated.average = 1.8;
    calculated.netto_average = 2.3;
    calculated.sink_rate = -0.8;
    calculated.wind = {Angle::Degrees(270.), 8};
    calculated.wind_available.Update(1);
    for (unsigned i = 0; i < LiftDatabase::SECTORS; ++i)
      calculated.lift_database.values[i] = 1.5 + std::sin(i * 0.3) * 1.5;

    TrafficList &traffic = basic.flarm.traffic;
    traffic.Clear();
    for (unsigned i = 0; i < TrafficList::MAX_COUNT; ++i) {
      FlarmTraffic &t = *traffic.AllocateTraffic();
      t.Clear(FlarmId(0x100000 + i));
      const double a = i * 0.7, d = 150 + 40. * i;
      t.relative_north = d * std::cos(a);
      t.relative_east = d * std::sin(a);
      t.distance = std::uint32_t(d);
      t.relative_altitude = std::int16_t(int(i % 7) * 60 - 180);
      t.track = std::int16_t(i * 300);
      t.alarm_level = i == 10 ? 2 : 0;
      t.type = 1;
      t.climb_rate_avg30s = 1.2;
      t.climb_rate_avg30s_available = true;
      t.valid.Update(1);
    }
    traffic.modified.Update(1);
  }
};

template<typename F>
void
RunPaint(benchmark::State &state, PixelSize size, F &&make)
{
  try {
    if (!GLBench::StartGL(state, "GaugeBench", int(kScreen.width),
                          int(kScreen.height)))
      return;

    Looks looks;
    Flight flight;
    std::unique_ptr<PaintWindow> window = make(looks, flight, size);

    BufferCanvas canvas{size, GL_RGBA};
    canvas.Begin();
    auto frame = [&] {
      window->Invalidate();
      window->OnPaint(canvas);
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

std::unique_ptr<PaintWindow>
MakeRadar(Looks &looks, Flight &flight, PixelSize size, bool small)
{
  const FlarmTrafficLook &look = small ? looks.look.flarm_gauge
                                       : looks.look.flarm_dialog;
  auto w = std::make_unique<FlarmTrafficWindow>(look, small ? 1 : 0,
                                                small ? 1 : 0, small);
  w->Create(nullptr, PixelRect{size}, WindowStyle());
  w->Update(flight.blackboard.Basic().track.Radians(),
            flight.blackboard.Basic().flarm.traffic);
  return w;
}

void
BM_RadarSmall(benchmark::State &state)
{
  RunPaint(state, {160, 160}, [](Looks &l, Flight &f, PixelSize s) {
    return MakeRadar(l, f, s, true);
  });
  state.counters["budget_ms"] = 1;
}
BENCHMARK(BM_RadarSmall)->Unit(benchmark::kMillisecond);

void
BM_RadarBig(benchmark::State &state)
{
  RunPaint(state, {480, 480}, [](Looks &l, Flight &f, PixelSize s) {
    return MakeRadar(l, f, s, false);
  });
  state.counters["budget_ms"] = 16;
}
BENCHMARK(BM_RadarBig)->Unit(benchmark::kMillisecond);

void
BM_VarioGauge(benchmark::State &state)
{
  RunPaint(state, {120, 240}, [](Looks &l, Flight &f, PixelSize s)
           -> std::unique_ptr<PaintWindow> {
    return std::make_unique<GaugeVario>(f.blackboard, nullptr, l.look.vario,
                                        l.look.info_box, PixelRect{s},
                                        WindowStyle());
  });
  state.counters["budget_ms"] = 1;
}
BENCHMARK(BM_VarioGauge)->Unit(benchmark::kMillisecond);

void
BM_ThermalAssistantBig(benchmark::State &state)
{
  RunPaint(state, {480, 480}, [](Looks &l, Flight &f, PixelSize s)
           -> std::unique_ptr<PaintWindow> {
    auto w = std::make_unique<BigThermalAssistantWindow>(
      l.look.thermal_assistant_dialog);
    w->Create(nullptr, PixelRect{s}, WindowStyle());
    w->Update(f.blackboard.Basic().attitude, f.blackboard.Calculated());
    return w;
  });
  state.counters["budget_ms"] = 1;
}
BENCHMARK(BM_ThermalAssistantBig)->Unit(benchmark::kMillisecond);

void
BM_VarioPage(benchmark::State &state)
{
  RunPaint(state, kScreen, [](Looks &l, Flight &f, PixelSize s)
           -> std::unique_ptr<PaintWindow> {
    auto w = std::make_unique<VarioDisplayWindow>(l.look);
    w->Create(nullptr, PixelRect{s}, WindowStyle());
    UISettings ui = f.blackboard.GetUISettings();
    ui.vario.circling_center = 4;
    ui.vario.circling_info1 = 5;
    ui.vario.circling_info2 = 18;
    ui.vario.circling_info3 = 1;
    w->Update(f.blackboard.Basic(), f.blackboard.Calculated(),
              f.blackboard.GetComputerSettings(), ui);
    return w;
  });
  state.counters["budget_ms"] = 16;
}
BENCHMARK(BM_VarioPage)->Unit(benchmark::kMillisecond);

} // namespace

int
main(int argc, char **argv)
{
  return GLBench::Main(argc, argv);
}
