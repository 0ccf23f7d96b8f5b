#include "support/ProgramHarness.hpp"
#include "Shell/Components.hpp"
#include "GlideComputer/CalculationThread.hpp"
#include "GlideComputer/GlideComputer.hpp"
#include "GlideComputer/MergeThread.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/Input/InputNames.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/MapBlackboard.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "InfoBoxes/InfoBoxWindow.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/DataField/File.hpp"
#include "Forms/DataField/Number.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Markdown/Links.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/UIGlobals.hpp"
#include "RecordingReplay/FlightContainer.hpp"
#include "RecordingReplay/IgcReplay.hpp"
#include "RecordingReplay/Replay.hpp"
#include "RecordingReplay/ReplayDialog.hpp"
#include "Toolkit/Controls/SymbolButtonRenderer.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"
#include "Toolkit/Window/SingleWindow.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

const std::string igc_source = ZEPLOR_SHARED_DATA_DIR "/igc/654G6NG1.IGC";

WidgetDialog *
TopDialog()
{
  auto *main = UIGlobals::GetMainWindow();
  return main != nullptr ? dynamic_cast<WidgetDialog *>(main->GetTopDialog())
                         : nullptr;
}

ReplayControlWidget *
ReplayWidget()
{
  auto *d = TopDialog();
  return d != nullptr ? dynamic_cast<ReplayControlWidget *>(&d->GetWidget())
                      : nullptr;
}

FlightContainer *
FlightPicker()
{
  auto *d = TopDialog();
  return d != nullptr ? dynamic_cast<FlightContainer *>(&d->GetWidget())
                      : nullptr;
}

PixelPoint
CentreOf(const Window &w)
{
  PixelPoint p{int(w.GetWidth()) / 2, int(w.GetHeight()) / 2};
  const Window *main = UIGlobals::GetMainWindow();
  for (const Window *i = &w; i != nullptr && i != main; i = i->GetParent())
    p += i->GetTopLeft();
  return p;
}

/** The caption of a text button, the symbol of a symbol button. */
std::string
Caption(const Button &b)
{
  if (auto *t = dynamic_cast<const TextButtonRenderer *>(&b.GetRenderer()))
    return std::string(t->GetCaption());
  if (auto *s = dynamic_cast<const SymbolButtonRenderer *>(&b.GetRenderer()))
    return std::string(s->GetCaption());
  if (dynamic_cast<const PlayPauseButtonRenderer *>(&b.GetRenderer()))
    return "play";
  return {};
}

/** Clicks the top dialog's button @p caption; false when there is none. */
bool
ClickButton(E2E::Program &program, const std::string &caption)
{
  PixelPoint p;
  bool found = false;
  program.OnUI([&]{
    if (auto *d = TopDialog()) {
      auto &panel = d->GetButtonPanel();
      for (unsigned i = 0; i < panel.GetCount(); ++i)
        if (Caption(panel.GetButton(i)) == caption &&
            panel.GetButton(i).IsVisible()) {
          p = CentreOf(panel.GetButton(i));
          found = true;
        }
    }
  });
  if (found)
    program.Click(p);
  return found;
}

struct View {
  MoreData basic;
  DerivedInfo calculated;
  GeoPoint map_aircraft = GeoPoint::Invalid();
  std::string altitude_box, status;
  double virtual_time = -1, time_scale = -1;
  bool active = false, fast_forward = false, dialog = false;
};

bool
Read(E2E::Program &program, View &v)
{
  return program.OnUI([&]{
    const auto &b = GetUIBlackboard();
    v.basic = b.Basic();
    v.calculated = b.Calculated();
    if (const auto *map = GetMainWindow()->GetMap())
      v.map_aircraft = map->GetBlackboard().Basic().location;

    const auto &panel = GetUISettings().info_boxes.panels[GetUIState().panel_index];
    for (unsigned i = 0; i < InfoBoxSettings::MAX_CONTENTS; ++i)
      if (const auto *box = InfoBoxManager::GetInfoBox(i);
          box != nullptr && panel.contents[i] == 94)
        v.altitude_box = std::string(box->GetData().value);

    const auto *replay = backend_components->replay.get();
    v.virtual_time = replay->GetVirtualTime();
    v.time_scale = replay->GetTimeScale();
    v.active = replay->IsActive();
    v.fast_forward = replay->IsFastForwarding();

    const auto *w = ReplayWidget();
    v.dialog = w != nullptr;
    if (w != nullptr)
      v.status = w->GetStatusText();
  });
}

/** The first and last pair of valid fixes 15 m/s apart. */
std::pair<double, double>
MovingSpan(const std::string &path)
{
  IgcReplay replay(Path(path.c_str()));
  NMEAInfo record;
  record.Reset();
  GeoPoint last = GeoPoint::Invalid();
  double last_time = -1, first = -1, end = -1;
  while (replay.Update(record)) {
    if (last.IsValid() && record.time > last_time &&
        last.Distance(record.location) / (record.time - last_time) >= 15) {
      if (first < 0)
        first = last_time;
      end = record.time;
    }
    last = record.location;
    last_time = record.time;
  }
  return {first, end};
}

std::string
TimeOfDay(double t)
{
  const unsigned s = unsigned(t) % 86400;
  char buffer[16];
  std::snprintf(buffer, sizeof(buffer), "%02u:%02u:%02u UTC", s / 3600,
                s / 60 % 60, s % 60);
  return buffer;
}

} // namespace

TEST(ProgramReplayDialog, TapeDeckPlaysAFlightChosenInThePicker)
{
  std::vector<E2E::IgcFix> fixes;
  for (const auto &f : E2E::ReadIgcFixes(igc_source))
    if (f.valid)
      fixes.push_back(f);
  const auto [takeoff, landing] = MovingSpan(igc_source);
  ASSERT_GT(takeoff, 0);

  E2E::Program program;
  /* the log book off: no analysis of the file at start-up */
  program.Profile("EnableFlightLogger", "0");
  program.ProfileUtc();
  program.Profile("AltitudeUnit", "9");  /* m */
  const std::string igc = program.AddFile(igc_source, "igc");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice());
  View v;

  /* the link opens the dialog; "Hide" closes it with nothing started */
  ASSERT_TRUE(program.Post([]{ handle_internal_link("zeplor://dialog/replay"); }));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return Read(program, v) && v.dialog; }));
  EXPECT_EQ(v.status, "-");
  ASSERT_TRUE(ClickButton(program, "Hide"));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return Read(program, v) && !v.dialog; }));
  EXPECT_FALSE(v.active);

  /* the input event "Setup" "Replay" opens it again */
  ASSERT_TRUE(program.Post([]{ InputEvents::FindEventHandler("Setup")("Replay"); }));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return Read(program, v) && v.dialog; }));

  /* "Flight": the picker lists the file with its summary; "Select" */
  PixelPoint flight_row;
  ASSERT_TRUE(program.OnUI([&]{
    flight_row = CentreOf(ReplayWidget()->GetControl(ReplayControlWidget::FLIGHT));
  }));
  program.Click(flight_row);
  bool listed = false;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      if (auto *f = FlightPicker())
        listed = f->GetList().GetItems().size() == 1 &&
          f->GetList().GetItems()[0].path == igc;
    });
    return listed;
  }));
  ASSERT_TRUE(ClickButton(program, "Select"));
  std::string chosen;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      if (auto *w = ReplayWidget())
        if (const char *s = w->GetDataField(ReplayControlWidget::FLIGHT).GetAsString())
          chosen = s;
    });
    return chosen == igc;
  })) << chosen;

  /* T/O: started paused at the take-off */
  ASSERT_TRUE(ClickButton(program, "T/O"));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return Read(program, v) && v.active && !v.fast_forward &&
      v.virtual_time > takeoff;
  }, 30s));
  EXPECT_NEAR(v.virtual_time, takeoff, 10);
  EXPECT_EQ(v.time_scale, 0);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return Read(program, v) && v.status.find("paused") != std::string::npos &&
      v.status.find(TimeOfDay(v.virtual_time).substr(0, 5)) != std::string::npos;
  })) << v.status;
  /* the longest status line fits its row whole */
  bool fits = false;
  ASSERT_TRUE(program.OnUI([&]{
    fits = ReplayWidget()->GetControl(ReplayControlWidget::POSITION).TextFits();
  }));
  EXPECT_TRUE(fits) << v.status;

  /* x10 in the rate row */
  ASSERT_TRUE(program.OnUI([&]{
    auto &rate = ReplayWidget()->GetControl(ReplayControlWidget::RATE);
    rate.SetFocus();
  }));
  for (int i = 0; i < 10; ++i)
    program.Key(SDLK_RIGHT);
  double rate = 0;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      rate = static_cast<const DataFieldFloat &>(
        ReplayWidget()->GetDataField(ReplayControlWidget::RATE)).GetValue();
    });
    return rate == 10;
  })) << rate;

  /* every change of the rate row reaches the replay: it plays at x10 */
  const View at_takeoff = v;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    std::this_thread::sleep_for(100ms);
    return Read(program, v) && v.basic.time > at_takeoff.virtual_time + 60;
  }, 30s)) << v.basic.time;
  EXPECT_EQ(v.time_scale, 10);
  EXPECT_GT(v.basic.location.Distance(at_takeoff.basic.location), 500.);
  EXPECT_GT(v.basic.nav_altitude, at_takeoff.basic.nav_altitude + 50);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    std::this_thread::sleep_for(100ms);
    return Read(program, v) && v.map_aircraft.IsValid() &&
      v.map_aircraft.Distance(v.basic.location) < 1 &&
      v.altitude_box == std::to_string(int(std::lround(v.basic.nav_altitude)));
  }, 20s)) << v.altitude_box << " vs " << v.basic.nav_altitude;

  /* >|: the rest at once; the row shows the last fix's time */
  ASSERT_TRUE(ClickButton(program, ">|"));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return Read(program, v) && !v.fast_forward &&
      std::fabs(v.virtual_time - fixes.back().time) < 1.5;
  }, 120s)) << v.virtual_time;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return Read(program, v) && v.calculated.flight.landing_time > 0 &&
      v.status.find(TimeOfDay(fixes.back().time)) != std::string::npos;
  }, 20s)) << v.status;
  EXPECT_NEAR(v.calculated.flight.takeoff_time, takeoff, 30);
  EXPECT_NEAR(v.calculated.flight.landing_time, landing, 120);

  /* Cancel: the replay ends, a GPS over TCP shows again */
  ASSERT_TRUE(ClickButton(program, "Cancel"));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return Read(program, v) && !v.dialog && !v.active;
  }));
  unsigned second = 0;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    const std::string time = "1200" + std::string(second % 60 < 10 ? "0" : "") +
      std::to_string(second % 60);
    ++second;
    program.SendNMEA("GPGGA," + time +
                     ",4700.000,N,00800.000,E,1,08,0.9,555.0,M,47.0,M,,");
    program.SendNMEA("GPRMC," + time +
                     ",A,4700.000,N,00800.000,E,0.0,90.0,180626,,");
    std::this_thread::sleep_for(200ms);
    return Read(program, v) && v.basic.location_available &&
      !v.basic.gps.replay &&
      v.basic.location.Distance(GeoPoint::FromDegrees(8, 47)) < 1;
  }, 20s));

  EXPECT_EQ(program.Stop(), 0);
}

/* A flight picked while the demo runs takes over at "play": the demo
   stops and the file plays. */
TEST(ProgramReplayDialog, PlayAfterAnotherPickSwitchesFromTheDemo)
{
  E2E::Program program;
  program.Profile("EnableFlightLogger", "0");
  const std::string igc = program.AddFile(igc_source, "igc");
  ASSERT_TRUE(program.Start()) << program.Log();
  View v;

  ASSERT_TRUE(program.Post([]{ InputEvents::FindEventHandler("Setup")("Replay"); }));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return Read(program, v) && v.dialog; }));

  /* an empty "Flight" row: the demo */
  ASSERT_TRUE(ClickButton(program, "play"));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return Read(program, v) && v.active && v.time_scale > 0;
  }));
  bool demo = false;
  ASSERT_TRUE(program.OnUI([&]{
    demo = backend_components->replay->GetPath().empty();
  }));
  EXPECT_TRUE(demo);

  ASSERT_TRUE(program.OnUI([&]{
    auto &df = static_cast<FileDataField &>(
      ReplayWidget()->GetDataField(ReplayControlWidget::FLIGHT));
    df.SetValueByPath(igc);
  }));
  ASSERT_TRUE(ClickButton(program, "play"));
  std::string playing;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      const auto &replay = *backend_components->replay;
      if (replay.IsActive() && replay.GetTimeScale() > 0 && !replay.GetPath().empty())
        playing = replay.GetPath().ToStringView();
    });
    return !playing.empty();
  })) << program.Log();
  EXPECT_EQ(playing, igc);

  EXPECT_EQ(program.Stop(), 0);
}

/* A new replay is a new flight: the statistics, the flight state and the
   trace of the one played before do not carry into it. */
TEST(ProgramReplayDialog, NewReplayStartsANewFlight)
{
  double first = -1;
  for (const auto &f : E2E::ReadIgcFixes(igc_source))
    if (f.valid && first < 0)
      first = f.time;

  E2E::Program program;
  program.Profile("EnableFlightLogger", "0");
  const std::string igc = program.AddFile(igc_source, "igc");
  ASSERT_TRUE(program.Start()) << program.Log();

  auto altitude_samples = [&]{
    unsigned n = 0;
    program.OnUI([&]{
      const auto &fs = backend_components->glide_computer->GetFlightStatistics();
      const std::lock_guard lock{fs.mutex};
      n = fs.altitude.GetCount();
    });
    return n;
  };

  /* the whole flight at once */
  ASSERT_TRUE(program.OnReplay([&](Replay &replay) {
    replay.Start(Path(igc.c_str()));
    replay.PlayRest(*backend_components->merge_thread,
                    *backend_components->calculation_thread, 10);
  }));
  View v;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return Read(program, v) && !v.fast_forward &&
      v.calculated.flight.landing_time > 0;
  }, 120s));
  EXPECT_GT(v.calculated.flight.takeoff_time, 0);
  ASSERT_GT(altitude_samples(), 10u);

  /* the same file again, paused on its first fix */
  ASSERT_TRUE(program.OnReplay([&](Replay &replay) {
    replay.Start(Path(igc.c_str()));
    replay.SetTimeScale(0);
  }));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return Read(program, v) && v.basic.location_available &&
      v.basic.time < first + 60 && v.calculated.flight.landing_time < 0;
  }, 30s)) << v.basic.time;
  EXPECT_FALSE(v.calculated.flight.flying);
  EXPECT_EQ(altitude_samples(), 0u);

  EXPECT_EQ(program.Stop(), 0);
}
