// The traffic list, its details and the team code dialog over FLARM
// traffic fed as an instrument sends it.

#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "Dialogs/Traffic/TrafficDetailsDialog.hpp"
#include "Dialogs/Traffic/TrafficListDialog.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/DataField/String.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"
#include "Dialogs/Traffic/TrafficTexts.hpp"
#include "Device/FLARM/FlarmDetails.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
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

using E2E::TopDialog;
using E2E::TopCaption;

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

/* a click on the top dialog's button of that caption */
void
ClickButton(E2E::Program &program, const char *caption)
{
  const std::string c = caption;
  program.Post([c]{
    if (auto *d = TopDialog()) {
      auto &panel = d->GetButtonPanel();
      for (unsigned i = 0; i < panel.GetCount(); ++i)
        if (static_cast<TextButtonRenderer &>(panel.GetButton(i).GetRenderer())
              .GetCaption() == c) {
          panel.GetButton(i).Click();
          return;
        }
      ADD_FAILURE() << "no button " << c;
    }
  });
}

ListWidget &
ShownTrafficList()
{
  auto &two = static_cast<TwoWidgets &>(TopDialog()->GetWidget());
  return static_cast<ListWidget &>(two.GetSecond());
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

  /* a downward stroke on the radar zooms out, an upward one in */
  PixelPoint centre{0, 0};
  program.OnUI([&]{
    const PixelRect rc = GetMainWindow()->GetClientRect();
    centre = {int(rc.GetWidth()) / 2, int(rc.GetHeight()) / 2};
    zoom = GetUISettings().traffic.radar_zoom;
  });
  const int direction = zoom < 5 ? 1 : -1;
  program.MouseDown(centre);
  for (int step = 1; step <= 4; ++step)
    program.MouseMove({centre.x, centre.y + direction * step * 30});
  program.MouseUp({centre.x, centre.y + direction * 120});
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    unsigned now = zoom;
    program.OnUI([&]{ now = GetUISettings().traffic.radar_zoom; });
    return int(now) == int(zoom) + direction;
  })) << zoom;

  EXPECT_EQ(program.Stop(), 0);
}

/* The picker returns the chosen id, none on "Cancel" or from an empty
   list; "Map" in the list pans the map to the contact; "Set WP" of the
   team code dialog stores the chosen reference waypoint. */
TEST(Program, TrafficPickerMapAndTeamWaypoint)
{
  E2E::Program program;
  program.ProfileUtc();
  program.AddFile(ZEPLOR_SHARED_DATA_DIR "/waypoints/cu20.cup", "", "cu20.cup");
  program.Profile("WPFileList", program.DataPath() + "/cu20.cup");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  Feeder feeder{program};
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    bool there = false;
    program.OnUI([&]{
      const auto &basic = GetUIBlackboard().Basic();
      there = basic.flarm.traffic.FindTraffic(FlarmId(0xDD1234)) != nullptr &&
        basic.location_available;
    });
    return there;
  }, 30s)) << program.Log();

  /* the picker */
  static const FlarmId ids[] = {FlarmId(0xDD1234), FlarmId(0xABCDEF)};
  auto pick = [&](unsigned count, const char *button) {
    auto result = std::make_shared<std::atomic<std::uint32_t>>(1);
    program.Post([result, count]{
      *result = PickFlarmTraffic("Pick", ids, count).GetValue();
    });
    EXPECT_TRUE(WaitCaption(program, "Pick"));
    unsigned rows = 99;
    program.OnUI([&]{
      rows = static_cast<ListWidget &>(TopDialog()->GetWidget()).GetList().GetLength();
    });
    EXPECT_EQ(rows, count);
    ClickButton(program, button);
    EXPECT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); }));
    EXPECT_TRUE(E2E::Program::WaitFor([&]{ return *result != 1; }));
    return std::uint32_t(*result);
  };
  EXPECT_EQ(pick(2, "Select"), 0xDD1234u);
  EXPECT_EQ(pick(2, "Cancel"), 0u);
  EXPECT_EQ(pick(0, "Select"), 0u);

  /* "Map" pans to the contact 1 km north and closes the list */
  RunEvent(program, "FlarmDetails", "");
  ASSERT_TRUE(WaitCaption(program, "Traffic")) << program.Log();
  GeoPoint contact = GeoPoint::Invalid();
  /* the list starts with the traffic, nearest first: the contact north */
  program.OnUI([&]{
    ShownTrafficList().GetList().SetCursorIndex(0);
    if (const auto *t = GetUIBlackboard().Basic().flarm.traffic.FindTraffic(FlarmId(0xDD1234)))
      contact = t->location;
  });
  ASSERT_TRUE(contact.IsValid());
  program.Post([]{
    auto &two = static_cast<TwoWidgets &>(TopDialog()->GetWidget());
    auto &left = static_cast<TwoWidgets &>(two.GetFirst());
    auto &buttons = static_cast<RowFormWidget &>(left.GetSecond());
    static_cast<Button &>(*buttons.GetRow(1).window).Click();
  });
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); }))
    << TopCaption(program);
  bool panning = false;
  GeoPoint centre = GeoPoint::Invalid();
  program.OnUI([&]{
    if (auto *map = GetMainWindow()->GetMap()) {
      panning = map->IsPanning();
      centre = map->VisibleProjection().GetGeoLocation();
    }
  });
  EXPECT_TRUE(panning);
  EXPECT_LT(centre.Distance(contact), 300) << centre.Distance(contact);

  /* "Set WP": the waypoint list, filtered to Linz, picked */
  RunEvent(program, "Setup", "Teamcode");
  ASSERT_TRUE(WaitCaption(program, "Team Code")) << TopCaption(program);
  ClickButton(program, "Set WP");
  ASSERT_TRUE(WaitCaption(program, "Select Waypoint")) << TopCaption(program);
  program.OnUI([&]{
    auto &outer = static_cast<TwoWidgets &>(TopDialog()->GetWidget());
    auto &form = static_cast<RowFormWidget &>(
      static_cast<TwoWidgets &>(outer.GetFirst()).GetFirst());
    static_cast<DataFieldString &>(form.GetDataField(0)).ModifyValue("Linz Ost");
  });
  unsigned expected = 0;
  program.OnUI([&]{
    data_components->waypoints->VisitAll([&](const WaypointPtr &w) {
      if (w->name == "Linz Ost")
        expected = w->id;
    });
  });
  ASSERT_NE(expected, 0u);
  program.OnUI([&]{
    auto &outer = static_cast<TwoWidgets &>(TopDialog()->GetWidget());
    auto &list = static_cast<ListWidget &>(outer.GetSecond());
    ASSERT_GE(list.GetList().GetLength(), 1u);
    list.GetList().SetCursorIndex(0);
    list.ActivateCursor();
  });
  ASSERT_TRUE(WaitCaption(program, "Team Code")) << TopCaption(program);
  int stored = -1;
  int setting = -1;
  program.OnUI([&]{ Profile::GetInteger("TeamcodeRefWaypoint", stored); });
  EXPECT_EQ(stored, int(expected));
  /* the calculations take the changed settings over */
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      setting = GetUIBlackboard().GetComputerSettings().team_code.team_code_reference_waypoint;
    });
    return setting == int(expected);
  })) << setting;
  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); }));

  EXPECT_EQ(program.Stop(), 0);
}
