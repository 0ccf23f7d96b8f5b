#include "ChartFixture.hpp"
#include "support/ReplayHarness.hpp"
#include "Gauges/Charts/FlightStatisticsRenderer.hpp"
#include "Gauges/Charts/ThermalBandRenderer.hpp"
#include "Gauges/Charts/TraceSparkRenderer.hpp"
#include "GlideComputer/Statistics/FlightStatistics.hpp"
#include "GlideComputer/Wind/WindHistory.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Look/CrossSectionLook.hpp"
#include "Look/ThermalBandLook.hpp"
#include "Look/TraceHistoryLook.hpp"
#include "Look/VarioLook.hpp"
#include "Toolkit/Text/Font.hpp"

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

namespace {

const std::string igc_path = ZEPLOR_SHARED_DATA_DIR "/igc/654G6NG1.IGC";

constexpr PixelSize kSize{320, 240};
constexpr PixelRect kRect{kSize};

bool
Finite(const XYDataStore &store)
{
  for (const auto &s : store.GetSlots())
    if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.weight))
      return false;
  return true;
}

class ReplayCharts : public ChartFixture {
protected:
  Font font;
  CrossSectionLook cross_section;
  ThermalBandLook band_look;
  TraceHistoryLook trace_look;
  VarioLook vario_look;

  void SetUp() override {
    ChartFixture::SetUp();
    LoadTestFont(font, 12);
    cross_section.Initialise(font);
    band_look.Initialise(false, cross_section.sky_color);
    trace_look.Initialise(false);
    vario_look.Initialise(false, true, 100, font);
  }

  /** Every chart of the statistics, the band and the traces. */
  std::vector<std::pair<const char *, std::function<void(Canvas &)>>>
  Charts(const GlideComputer &computer, const MoreData &basic,
         const DerivedInfo &calculated, const ComputerSettings &settings) {
    const FlightStatistics &fs = computer.GetFlightStatistics();
    const GlidePolar polar = settings.polar.glide_polar_task;
    const WindStoreAccess wind = [&computer] {
      return computer.GetWindHistory();
    };
    return {
      {"barograph", [=, this, &fs, &basic, &calculated](Canvas &c) {
        DrawBarographChart(c, kRect, look, cross_section, fs, basic,
                           calculated, nullptr, 60);
      }},
      {"barogram spark", [=, this, &fs, &basic, &calculated](Canvas &c) {
        DrawBarogramSpark(c, kRect, look, cross_section, false, fs, basic,
                          calculated, nullptr);
      }},
      {"climb history", [=, this, &fs, &basic, &calculated](Canvas &c) {
        DrawClimbHistoryChart(c, kRect, look, fs, polar, basic, calculated,
                              nullptr);
      }},
      {"vario histogram", [=, this, &fs](Canvas &c) {
        DrawVarioHistogramChart(c, kRect, look, fs, polar);
      }},
      {"wind", [=, this, &fs, &basic](Canvas &c) {
        DrawWindProfileChart(c, kRect, look, fs, basic, wind);
      }},
      {"thermal band", [=, this, &basic, &calculated, &settings](Canvas &c) {
        ThermalBandRenderer(band_look, look)
          .DrawBandChart(basic, calculated, settings, c, kRect, settings.task,
                         false, nullptr);
      }},
      {"thermal band overlay", [=, this, &basic, &calculated, &settings](Canvas &c) {
        ThermalBandRenderer(band_look, look)
          .DrawBandChart(basic, calculated, settings, c, kRect, settings.task,
                         true, nullptr);
      }},
      {"vario trace", [=, this, &calculated, &settings](Canvas &c) {
        const VarioHistory &h = calculated.vario_history;
        TraceSparkRenderer(trace_look, vario_look, look)
          .Draw(c, kRect, {h.brutto.data(), h.size}, true,
                settings.polar.glide_polar_task.GetMC(),
                calculated.vario_scale_positive,
                calculated.vario_scale_negative);
      }},
    };
  }
};

} // namespace

TEST_F(ReplayCharts, RealFlightDrawsEveryChart)
{
  ComputerSettings settings = ReplayRig::WithoutContest();
  settings.polar.glide_polar_task.SetMC(1.5);
  ReplayRig rig(settings);
  IgcReplaySource source(igc_path);
  NMEAInfo record;
  for (unsigned i = 0; i < 4000 && source.Next(record); ++i)
    rig.Feed(record);

  const FlightStatistics &fs = rig.computer.GetFlightStatistics();
  {
    const std::lock_guard lock{fs.mutex};
    EXPECT_GT(fs.altitude.GetCount(), 100u);
    EXPECT_GT(fs.thermal_average.GetCount(), 2u);
    EXPECT_GT(fs.altitude_ceiling.GetCount(), 1u);
    for (const XYDataStore *s : {&fs.altitude, &fs.altitude_terrain,
                                 &fs.altitude_base, &fs.altitude_ceiling,
                                 &fs.thermal_average, &fs.task_speed})
      EXPECT_TRUE(Finite(*s));
  }
  ASSERT_TRUE(IsThermalBandValid(rig.Calculated().thermal_band_accumulated));

  for (const auto &[name, draw] : Charts(rig.computer, rig.Basic(),
                                         rig.Calculated(), settings)) {
    SCOPED_TRACE(name);
    const auto pixels = Paint(kSize, draw);
    EXPECT_NO_GL_ERROR();
    /* something drawn, and more than "No data" in the middle */
    const unsigned white = CountNear(pixels, kWhite, 8);
    EXPECT_LT(white, kSize.width * kSize.height * 97 / 100);
  }
}

/*
 * The calculation writes the statistics and the wind while the UI draws
 * from them: each is read under its own lock.  Meant for a run under
 * ThreadSanitizer as well.
 */
TEST_F(ReplayCharts, DrawingWhileTheFlightIsCalculated)
{
  const ComputerSettings settings = ReplayRig::WithoutContest();
  ReplayRig rig(settings);

  /* the records the drawing thread uses are its own copies */
  MoreData basic;
  basic.Reset();
  basic.time = 10 * 3600;
  DerivedInfo calculated;
  calculated.Reset();

  std::atomic_bool done{false};
  std::thread calculation([&]{
    IgcReplaySource source(igc_path);
    NMEAInfo record;
    for (unsigned i = 0; i < 1500 && source.Next(record); ++i)
      rig.Feed(record);
    done = true;
  });

  const auto charts = Charts(rig.computer, basic, calculated, settings);
  Surface surface(kSize);
  unsigned rounds = 0;
  while (!done || rounds == 0) {
    for (const auto &[name, draw] : charts)
      draw(surface.GetCanvas());
    ++rounds;
  }
  calculation.join();
  EXPECT_GT(rounds, 0u);
  EXPECT_NO_GL_ERROR();
}
