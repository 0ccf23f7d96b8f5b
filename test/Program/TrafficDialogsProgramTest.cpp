// The traffic list, its details and the team code dialog over FLARM
// traffic fed as an instrument sends it.

#include "support/ProgramHarness.hpp"
#include "Dialogs/Traffic/TrafficDetailsDialog.hpp"
#include "Dialogs/Traffic/TrafficTexts.hpp"
#include "Device/FLARM/FlarmDetails.hpp"
#include "FlightData/Blackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "InfoBoxes/Content/Dialogs.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/Components.hpp"
#include "Shell/InputFlavour.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightData/Settings/UISettings.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;

namespace {

WidgetDialog *
TopDialog()
{
  auto *main = UIGlobals::GetMainWindow();
  return main != nullptr
    ? dynamic_cast<WidgetDialog *>(main->GetTopDialog())
    : nullptr;
}

std::string
TopCaption(E2E::Program &program)
{
  std::string caption;
  program.OnUI([&] {
    if (auto *d = TopDialog())
      caption = d->GetCaption();
  });
  return caption;
}

bool
WaitCaption(E2E::Program &program, const std::string &caption)
{
  return E2E::Program::WaitFor([&]{ return TopCaption(program) == caption; },
                               20s);
}

void
RunEvent(E2E::Program &program, const char *event, const char *argument)
{
  const std::string e = event, a = argument;
  program.Post([e, a]{ InputEvents::FindEventHandler(e)(a.c_str()); });
}

/* a GPS fix and two contacts every half second: 1 km north, and 2 km
   east with NoTrack */
class Feeder {
  E2E::Program &program;
  std::atomic_bool stop{false};
  std::thread thread;

public:
  explicit Feeder(E2E::Program &_program)
    :program(_program), thread([this]{ Run(); }) {}

  ~Feeder() {
    stop = true;
    thread.join();
  }

private:
  void Run() {
    unsigned time = 11 * 3600;
    E2E::IgcFix previous{time, 48.27, 14.30, 1500, 1500, true};
    while (!stop) {
      ++time;
      E2E::IgcFix fix{time, 48.27, 14.30 + (time - 11 * 3600) * 0.0001,
                      1500, 1500, true};
      for (const auto &s : E2E::FixSentences(fix, &previous, "180526"))
        program.SendNMEA(s);
      previous = fix;
      program.SendNMEA("PFLAU,2,1,2,1,0,0,0,0,1000");
      program.SendNMEA("PFLAA,0,1000,0,100,2,DD1234,0,,30,1.5,1");
      program.SendNMEA("PFLAA,0,0,2000,-50,2,DD5678,90,,30,0.0,1,1");
      std::this_thread::sleep_for(500ms);
    }
  }
};

std::string
ReadAll(const std::filesystem::path &path)
{
  std::ifstream in{path, std::ios::binary};
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::filesystem::path
FindFile(const std::string &root, const std::string &name)
{
  for (const auto &e : std::filesystem::recursive_directory_iterator(root))
    if (e.path().filename() == name)
      return e.path();
  return {};
}

} // namespace

TEST(Program, TrafficListAndDetailsOverFedFlarm)
{
  E2E::Program program;
  program.ProfileUtc();
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  Feeder feeder{program};
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    bool both = false;
    program.OnUI([&]{
      const auto &traffic = GetUIBlackboard().Basic().flarm.traffic;
      both = traffic.FindTraffic(FlarmId(0xDD1234)) != nullptr &&
        traffic.FindTraffic(FlarmId(0xDD5678)) != nullptr &&
        GetUIBlackboard().Basic().location_available;
    });
    return both;
  }, 30s)) << program.Log();

  /* "FlarmDetails" lists the two contacts */
  RunEvent(program, "FlarmDetails", "");
  ASSERT_TRUE(WaitCaption(program, "Traffic")) << TopCaption(program)
                                               << program.Log();
  unsigned rows = 0;
  program.OnUI([&]{
    auto &two = static_cast<TwoWidgets &>(TopDialog()->GetWidget());
    rows = static_cast<ListWidget &>(two.GetSecond()).GetList().GetLength();
  });
  EXPECT_EQ(rows, 2u);

  /* the details of the first show its live distance */
  program.Post([]{ ShowTrafficDetailsDialog(FlarmId(0xDD1234)); });
  ASSERT_TRUE(WaitCaption(program, "Traffic Details (DD1234)"))
    << TopCaption(program);
  std::string distance, source;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      auto &form = static_cast<RowFormWidget &>(TopDialog()->GetWidget());
      distance = form.GetControl(3).GetText();
      source = form.GetControl(12).GetText();
    });
    return distance != "--" && !distance.empty();
  }, 10s)) << distance;
  EXPECT_NE(distance.find("km"), std::string::npos) << distance;
  EXPECT_EQ(source, "FLARM");

  /* a callsign given there is written to the names file and named in
     the list; the NoTrack contact keeps none */
  TrafficChange stored{}, refused{};
  program.OnUI([&]{
    const auto &traffic = GetUIBlackboard().Basic().flarm.traffic;
    stored = ChangeTrafficCallsign(FlarmId(0xDD1234),
                                   traffic.FindTraffic(FlarmId(0xDD1234)),
                                   "ABC");
    refused = ChangeTrafficCallsign(FlarmId(0xDD5678),
                                    traffic.FindTraffic(FlarmId(0xDD5678)),
                                    "XYZ");
  });
  EXPECT_EQ(stored, TrafficChange::STORED);
  EXPECT_EQ(refused, TrafficChange::NO_TRACK);

  const auto names = FindFile(program.DataPath(), "zeplor-flarm.txt");
  ASSERT_FALSE(names.empty());
  const std::string text = ReadAll(names);
  EXPECT_NE(text.find("ABC"), std::string::npos) << text;
  EXPECT_EQ(text.find("XYZ"), std::string::npos) << text;

  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(WaitCaption(program, "Traffic"));
  std::string title;
  program.OnUI([&]{
    const auto id = FlarmId(0xDD1234);
    title = FormatTrafficTitle(id, FlarmDetails::LookupRecord(id),
                               GetUIBlackboard().Basic().flarm.traffic.FindTraffic(id));
  });
  EXPECT_EQ(title, "ABC - DD1234");

  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); }));

  /* the team code dialog from its menu event and from the InfoBoxes */
  RunEvent(program, "Setup", "Teamcode");
  ASSERT_TRUE(WaitCaption(program, "Team Code")) << TopCaption(program);
  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); }));
  program.Post([]{ InfoBoxDialogs::GetSettingsDialogs().ShowTeamCode(); });
  ASSERT_TRUE(WaitCaption(program, "Team Code")) << TopCaption(program);
  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); }));

  /* "FlarmTraffic" shows the radar page; zooming by hand there ends auto
     zoom and is kept */
  RunEvent(program, "FlarmTraffic", "");
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    bool shown = false;
    program.OnUI([&]{ shown = InputEvents::IsFlavour("Traffic"); });
    return shown;
  })) << program.Log();
  program.OnUI([]{ GetUISettings().traffic.auto_zoom = true; });
  unsigned zoom = 0;
  program.OnUI([&]{ zoom = GetUISettings().traffic.radar_zoom; });
  RunEvent(program, "Traffic", zoom > 0 ? "zoom in" : "zoom out");
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    bool changed = false;
    program.OnUI([&]{
      const auto &t = GetUISettings().traffic;
      changed = t.radar_zoom != zoom && !t.auto_zoom;
    });
    return changed;
  }));

  EXPECT_EQ(program.Stop(), 0);
}
