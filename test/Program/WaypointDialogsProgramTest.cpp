#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "Dialogs/Waypoint/WaypointDetailsDialog.hpp"
#include "Dialogs/Waypoint/WaypointFilter.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/DataField/String.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "Geodata/Waypoint/WaypointNameTree.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Shell/Components.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/MainWindow.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "Dialogs/Waypoint/WaypointCommandsWidget.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <strings.h>

using namespace std::chrono_literals;

namespace {

using E2E::TopDialog;
using E2E::TopCaption;

void
RunEvent(E2E::Program &program, const char *event, const char *argument)
{
  const std::string e = event, a = argument;
  program.Post([e, a]{ InputEvents::FindEventHandler(e)(a.c_str()); });
}

/* the parts of the list dialog: filter form, buttons, list */
RowFormWidget &
FilterForm()
{
  auto &outer = static_cast<TwoWidgets &>(TopDialog()->GetWidget());
  return static_cast<RowFormWidget &>(static_cast<TwoWidgets &>(outer.GetFirst()).GetFirst());
}

ListWidget &
List()
{
  auto &outer = static_cast<TwoWidgets &>(TopDialog()->GetWidget());
  return static_cast<ListWidget &>(outer.GetSecond());
}

unsigned
ListLength(E2E::Program &program)
{
  unsigned n = 0;
  program.OnUI([&]{ n = List().GetList().GetLength(); });
  return n;
}

/* as the pilot picks a row of a filter choice */
void
Choose(E2E::Program &program, unsigned row, unsigned id)
{
  program.OnUI([&]{
    static_cast<DataFieldEnum &>(FilterForm().GetDataField(row)).ModifyValue(id);
  });
}

void
Type(E2E::Program &program, const char *text)
{
  program.OnUI([&]{
    static_cast<DataFieldString &>(FilterForm().GetDataField(0)).ModifyValue(text);
  });
}

} // namespace

/* The list that "GotoLookup" opens filters the 1,887 points of a real
   file by name, distance, direction and type; the chosen one becomes
   the goto target, and its details show its rows. */
TEST(Program, WaypointListGotoAndDetails)
{
  E2E::Program program;
  program.ProfileUtc();
  program.AddFile(ZEPLOR_SHARED_DATA_DIR "/waypoints/cu20.cup", "", "cu20.cup");
  program.Profile("WPFileList", program.DataPath() + "/cu20.cup");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  /* north of Graz, 1500 m high */
  E2E::IgcFix fix{11 * 3600, 47.2, 15.43, 1500, 1500, true};
  const auto sentences = E2E::FixSentences(fix, nullptr, "180526");
  ASSERT_TRUE(program.SendNMEA(sentences[0]));
  ASSERT_TRUE(program.SendNMEA(sentences[1]));
  GeoPoint location = GeoPoint::Invalid();
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      const auto &basic = GetUIBlackboard().Basic();
      if (basic.location_available)
        location = basic.location;
    });
    return location.IsValid();
  }));

  /* what each filter must show, counted here from the database */
  std::vector<WaypointPtr> all;
  program.OnUI([&]{
    data_components->waypoints->VisitAll([&](const WaypointPtr &w) { all.push_back(w); });
  });
  ASSERT_EQ(all.size(), 1887u);
  auto count = [&](auto &&predicate) {
    unsigned n = 0;
    for (const auto &w : all)
      n += predicate(*w);
    return n;
  };
  auto within = [&](const Waypoint &w, double metres) {
    return location.Distance(w.location) <= metres;
  };
  auto heading = [&](const Waypoint &w, double degrees) {
    return (location.Bearing(w.location) - Angle::Degrees(degrees)).AsDelta()
      .AbsoluteRadians() < 3.14159265358979 / 10;
  };

  RunEvent(program, "GotoLookup", "");
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program) == "Select Waypoint"; }))
    << program.Log();

  /* too many for a list without a filter: the one "Choose a filter" row */
  EXPECT_EQ(ListLength(program), 1u);

  Type(program, "graz");
  const unsigned graz = count([](const Waypoint &w) {
    return NormaliseWaypointName(w.name).find("GRAZ") != std::string::npos ||
      NormaliseWaypointName(w.shortname).find("GRAZ") != std::string::npos;
  });
  ASSERT_GT(graz, 0u);
  EXPECT_EQ(ListLength(program), graz);

  Type(program, "");
  Choose(program, 1, 2); /* 50 km */
  const unsigned near = count([&](const Waypoint &w) { return within(w, 50000); });
  ASSERT_GT(near, 5u);
  EXPECT_EQ(ListLength(program), near);

  Choose(program, 2, 8); /* 180° */
  const unsigned south = count([&](const Waypoint &w) {
    return within(w, 50000) && heading(w, 180);
  });
  ASSERT_GT(south, 0u);
  ASSERT_LT(south, near);
  EXPECT_EQ(ListLength(program), south);

  Choose(program, 3, WTF_AIRPORT);
  const unsigned airports = count([&](const Waypoint &w) {
    return within(w, 50000) && heading(w, 180) && w.IsAirport();
  });
  ASSERT_GT(airports, 0u);
  EXPECT_EQ(ListLength(program), airports);

  /* the nearest airport to the south is picked by the pilot */
  WaypointPtr expected;
  for (const auto &w : all)
    if (within(*w, 50000) && heading(*w, 180) && w->IsAirport() &&
        (expected == nullptr ||
         location.Distance(w->location) < location.Distance(expected->location)))
      expected = w;
  program.OnUI([]{ List().ActivateCursor(); });
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); }));

  std::string active;
  bool go_to = false;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      auto &tm = *backend_components->protected_task_manager;
      if (auto w = tm.GetActiveWaypoint())
        active = w->name;
      go_to = ProtectedTaskManager::Lease(tm)->GetMode() == TaskType::Goto;
    });
    return !active.empty();
  }));
  EXPECT_EQ(active, expected->name);
  EXPECT_TRUE(go_to);

  /* the plain pick left the browsing filter as it was */
  program.OnUI([]{ EXPECT_TRUE(GetWaypointFilter().IsEmpty()); });

  /* the active waypoint's details: every row that has a value */
  RunEvent(program, "WaypointDetails", "current");
  const std::string caption = "Waypoint: " + expected->name + " (cu20.cup) (1/2)";
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program) == caption; }))
    << TopCaption(program) << "\n" << program.Log();

  std::set<std::string> captions;
  program.OnUI([&]{
    if (const auto *info = GetShownWaypointInfo())
      for (unsigned i = 0; i < info->GetRowCount(); ++i)
        if (info->GetRow(i).type == RowFormWidget::Row::Type::EDIT)
          if (const char *c = info->GetControl(i).GetCaption(); c != nullptr)
            captions.insert(c);
  });
  for (const char *row : {"Type", "Short Name", "Location", "Elevation",
                          "Radio frequency", "Runway", "Daylight time",
                          "Bearing and Distance", "Alt. diff. MC 0",
                          "Alt. diff. Safety MC", "Alt. diff. Task MC"})
    EXPECT_TRUE(captions.contains(row)) << row;

  /* recently used: the details made it the most recent one */
  program.OnUI([&]{
    ASSERT_FALSE(LastUsedWaypoints::Get().empty());
    EXPECT_EQ(LastUsedWaypoints::Get().back(), expected->id);
  });

  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); }, 10s));

  /* the recently used list of "GotoLookup recent" */
  RunEvent(program, "GotoLookup", "recent");
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return TopCaption(program) == "Recently used waypoints";
  })) << program.Log();
  EXPECT_EQ(ListLength(program), 1u);
  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); }, 10s));

  /* the browsing list and the waypoint manager */
  for (const auto &[event, argument, caption] :
         {std::tuple{"WaypointDetails", "select", "Select Waypoint"},
          std::tuple{"WaypointDetailsPersistent", "", "Select Waypoint"},
          std::tuple{"WaypointEditor", "", "Waypoint Editor"}}) {
    RunEvent(program, event, argument);
    ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program) == caption; }))
      << event << "\n" << program.Log();
    program.Key(SDLK_ESCAPE);
    ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); }, 10s))
      << event;
  }

  EXPECT_EQ(program.Stop(), 0);
}

/* The commands page of a waypoint's details in the running program: the
   frequency buttons tune the radio, "Pan to Waypoint" pans the map there
   and "Set as New Home" makes it the home; the last two close the
   dialog. */
TEST(Program, WaypointCommandsPage)
{
  E2E::Program program;
  program.ProfileUtc();
  program.AddFile(ZEPLOR_SHARED_DATA_DIR "/waypoints/cu20.cup", "", "cu20.cup");
  program.Profile("WPFileList", program.DataPath() + "/cu20.cup");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  /* an airfield with a tower frequency, not the home */
  WaypointPtr aigen;
  program.OnUI([&]{
    data_components->waypoints->VisitAll([&](const WaypointPtr &w) {
      if (w->name == "Aigen")
        aigen = w;
    });
  });
  ASSERT_NE(aigen, nullptr);
  ASSERT_TRUE(aigen->radio_frequency.IsValid());

  using Row = WaypointCommandsWidget::Row;
  auto open = [&]{
    program.Post([aigen]{
      ShowWaypointDetailsDialog(data_components->waypoints.get(), aigen,
                                true, true);
    });
    ASSERT_TRUE(E2E::Program::WaitFor([&]{
      return TopCaption(program).starts_with("Waypoint: Aigen");
    })) << program.Log();
    /* to the commands page, the last one */
    for (unsigned i = 0; i < 3; ++i) {
      bool shown = false;
      program.OnUI([&]{
        auto *commands = GetShownWaypointCommands();
        shown = commands != nullptr &&
          commands->GetRow(Row::HOME).window->IsVisible();
      });
      if (shown)
        return;
      program.Key(SDLK_RIGHT);
    }
    FAIL() << "no commands page: " << TopCaption(program);
  };
  auto click = [&](unsigned row) {
    program.Post([row]{
      static_cast<Button &>(*GetShownWaypointCommands()->GetRow(row).window).Click();
    });
  };
  auto closed = [&]{
    return E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); }, 10s);
  };

  open();
  bool enabled = false;
  program.OnUI([&]{
    enabled = GetShownWaypointCommands()->GetRow(Row::ACTIVE_FREQUENCY).window->IsEnabled();
  });
  EXPECT_TRUE(enabled);

  click(Row::ACTIVE_FREQUENCY);
  click(Row::STANDBY_FREQUENCY);
  RadioFrequency active, standby;
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      const auto &radio = GetUIBlackboard().GetComputerSettings().radio;
      active = radio.active_frequency;
      standby = radio.standby_frequency;
    });
    return active == aigen->radio_frequency && standby == aigen->radio_frequency;
  })) << program.Log();
  /* tuning leaves the dialog open */
  EXPECT_TRUE(TopCaption(program).starts_with("Waypoint: Aigen"));

  click(Row::PAN);
  ASSERT_TRUE(closed()) << program.Log();
  bool panning = false;
  GeoPoint centre = GeoPoint::Invalid();
  program.OnUI([&]{
    if (auto *map = GetMainWindow()->GetMap()) {
      panning = map->IsPanning();
      centre = map->VisibleProjection().GetGeoLocation();
    }
  });
  EXPECT_TRUE(panning);
  ASSERT_TRUE(centre.IsValid());
  EXPECT_LT(centre.Distance(aigen->location), 100);

  open();
  click(Row::HOME);
  ASSERT_TRUE(closed()) << program.Log();
  int home = -1;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{ home = GetUIBlackboard().GetComputerSettings().home_waypoint; });
    return home == int(aigen->id);
  })) << home << "\n" << program.Log();

  EXPECT_EQ(program.Stop(), 0);
}
