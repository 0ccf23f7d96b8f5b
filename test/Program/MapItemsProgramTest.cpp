#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "Dialogs/Map/MapItemListDialog.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Geodata/Airspace/AirspaceWarningManager.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Shell/Components.hpp"
#include "Shell/BackendAccess.hpp"
#include "Shell/MainWindow.hpp"
#include "Geodata/GeodataHooks.hpp"
#include "Device/FLARM/FlarmDetails.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/FLARM/FlarmTraffic.hpp"
#include "MovingMap/MapBlackboard.hpp"
#include "Shell/Input/InputNames.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/MapItemList.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Points/TaskWaypoint.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"
#include "Foundation/Geo/GeoVector.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

using E2E::TopDialog;

/* the airfield in the middle of a class C circle of 8 km */
const GeoPoint kField = GeoPoint::FromDegrees(14.30, 48.30);

struct Shown {
  std::string caption;
  std::vector<unsigned> kinds;
  std::string waypoint;
};

Shown
ReadTop(E2E::Program &program)
{
  Shown s;
  program.OnUI([&] {
    WidgetDialog *d = TopDialog();
    if (d == nullptr)
      return;
    s.caption = d->GetCaption();
    if (const MapItemList *list = GetMapItemListDialogItems(*d))
      for (const MapItem *item : *list) {
        s.kinds.push_back(item->type);
        if (item->type == MapItem::WAYPOINT)
          s.waypoint = static_cast<const WaypointMapItem *>(item)->waypoint->name;
      }
  });
  return s;
}

/* clicks the top dialog's button of that caption; false when absent */
bool
ClickButton(E2E::Program &program, const char *caption)
{
  Button *found = nullptr;
  program.OnUI([&] {
    WidgetDialog *d = TopDialog();
    if (d == nullptr)
      return;
    ButtonPanel &panel = d->GetButtonPanel();
    for (unsigned i = 0; i < panel.GetCount(); ++i) {
      Button &b = panel.GetButton(i);
      if (static_cast<const TextButtonRenderer &>(b.GetRenderer()).GetCaption() == caption &&
          b.IsEnabled())
        found = &b;
    }
  });
  return found != nullptr && program.Post([found] { found->Click(); });
}

} // namespace

/* A tap on an airfield inside a warned airspace lists the location,
   the airspace and the airfield in that order; GoTo makes it the goto
   task of the program's task manager. */
TEST(Program, TapListsMapItemsAndGoesThere)
{
  E2E::Program program;
  program.ProfileUtc();
  std::ofstream(program.DataPath() + "/field.cup")
    << "name,code,country,lat,lon,elev,style,rwdir,rwlen,freq,desc\n"
       "\"Feldhausen\",FELD,AT,4818.000N,01418.000E,300.0m,2,090,800m,,\n"
       "\"Fernpunkt\",FERN,AT,4900.000N,01500.000E,500.0m,1,,,,\n";
  std::ofstream(program.DataPath() + "/circle.txt")
    << "AC C\nAN Kreis\nAL SFC\nAH 3000m MSL\nV X=48:18:00 N 014:18:00 E\n"
       "DC 4.3\n";
  program.Profile("WPFileList", program.DataPath() + "/field.cup");
  program.Profile("AdditionalAirspaceFile", program.DataPath() + "/circle.txt");
  program.Profile("AirspaceWarn", "1");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  /* 3 km west of the field, inside the circle */
  const GeoPoint aircraft = GeoVector(3000, Angle::Degrees(270)).EndPoint(kField);
  E2E::IgcFix storage{}, *previous = nullptr;
  unsigned time = 11 * 3600;
  auto warned = [&] {
    bool inside = false;
    program.OnUI([&] {
      if (ProtectedAirspaceWarningManager *w = GetAirspaceWarnings()) {
        const ProtectedAirspaceWarningManager::Lease lease{*w};
        for (const AirspaceWarning &warning : *lease)
          inside = inside || warning.GetState() == AirspaceWarning::INSIDE;
      }
    });
    return inside;
  };
  for (unsigned i = 0; i < 60 && !warned(); ++i, time += 2)
    ASSERT_TRUE(E2E::SendFix(program, aircraft, 1000, time, previous, storage))
      << program.Log();
  ASSERT_TRUE(warned()) << program.Log();

  /* the field on the screen, once the view has settled */
  auto field_pixel = [&] {
    PixelPoint p{0, 0};
    program.OnUI([&] {
      GlueMapWindow *map = GetMainWindow()->GetMap();
      map->FullRedraw();
      p = map->VisibleProjection().GeoToScreen(kField) + map->GetTopLeft();
    });
    return p;
  };
  PixelPoint tap = field_pixel();

  auto listed = [&] {
    return ReadTop(program).caption == "Map elements at this location";
  };
  /* a tap on a map without the focus only takes it */
  auto settle = [&] {
    return E2E::Program::WaitFor([&] {
      std::this_thread::sleep_for(300ms);
      const PixelPoint p = field_pixel();
      const bool same = p == tap;
      tap = p;
      return same;
    }, 10s);
  };
  auto tap_map = [&] {
    ASSERT_TRUE(settle());
    program.OnUI([] { GetMainWindow()->GetMap()->SetFocus(); });
    program.Click(tap);
    /* once more only while nothing at all is open */
    if (!E2E::Program::WaitFor(listed, 3s) && ReadTop(program).caption.empty())
      program.Click(tap);
  };
  tap_map();
  ASSERT_TRUE(E2E::Program::WaitFor(listed, 10s)) << program.Log();

  const Shown shown = ReadTop(program);
  std::string kinds;
  for (unsigned k : shown.kinds)
    kinds += std::to_string(k) + " ";
  ASSERT_GE(shown.kinds.size(), 3u) << kinds << shown.waypoint;
  EXPECT_EQ(shown.kinds.front(), unsigned(MapItem::LOCATION));
  std::vector<unsigned> expected{MapItem::LOCATION};
  if (shown.kinds.size() > 3)
    expected.push_back(MapItem::ARRIVAL_ALTITUDE);
  expected.push_back(MapItem::AIRSPACE);
  expected.push_back(MapItem::WAYPOINT);
  EXPECT_EQ(shown.kinds, expected);
  EXPECT_EQ(shown.waypoint, "Feldhausen");

  /* the cursor starts on the airfield: GoTo goes there */
  ASSERT_TRUE(ClickButton(program, "GoTo"));
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    return ReadTop(program).caption.empty();
  }, 10s));

  TaskType mode = TaskType::None;
  std::string target;
  program.OnUI([&] {
    const ProtectedTaskManager::Lease lease{*backend_components->protected_task_manager};
    mode = lease->GetMode();
    if (const TaskWaypoint *tp = lease->GetActiveTaskPoint())
      target = tp->GetWaypoint().name;
  });
  EXPECT_EQ(mode, TaskType::Goto);
  EXPECT_EQ(target, "Feldhausen");

  /* again, on the airspace: Ack Day acknowledges it in the program's
     warning manager */
  tap_map();
  ASSERT_TRUE(E2E::Program::WaitFor(listed, 10s)) << program.Log();
  const Shown again = ReadTop(program);
  const auto airspace_row = std::find(again.kinds.begin(), again.kinds.end(),
                                      unsigned(MapItem::AIRSPACE));
  ASSERT_NE(airspace_row, again.kinds.end());
  program.OnUI([&] {
    if (WidgetDialog *d = TopDialog())
      static_cast<ListWidget &>(d->GetWidget()).GetList()
        .SetCursorIndex(unsigned(airspace_row - again.kinds.begin()));
  });
  ASSERT_TRUE(ClickButton(program, "Ack Day"));
  auto acknowledged = [&] {
    bool ack = false;
    program.OnUI([&] {
      if (ProtectedAirspaceWarningManager *w = GetAirspaceWarnings()) {
        const ProtectedAirspaceWarningManager::Lease lease{*w};
        for (const AirspaceWarning &warning : *lease)
          ack = ack || warning.GetAckDay();
      }
    });
    return ack;
  };
  ASSERT_TRUE(E2E::Program::WaitFor(acknowledged, 10s));
  /* at once Enable instead of Ack Day */
  bool enable = false, ack_day = true;
  program.OnUI([&] {
    if (WidgetDialog *d = TopDialog()) {
      ButtonPanel &panel = d->GetButtonPanel();
      for (unsigned i = 0; i < panel.GetCount(); ++i) {
        Button &b = panel.GetButton(i);
        const auto caption =
          static_cast<const TextButtonRenderer &>(b.GetRenderer()).GetCaption();
        if (caption == "Enable")
          enable = b.IsEnabled();
        else if (caption == "Ack Day")
          ack_day = b.IsEnabled();
      }
    }
  });
  EXPECT_TRUE(enable);
  EXPECT_FALSE(ack_day);
  ASSERT_TRUE(ClickButton(program, "Close"));
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    return ReadTop(program).caption.empty();
  }, 10s));

  /* GoTo on the location row places "(goto)" there while the other
     threads are suspended, and flies to it */
  std::vector<std::string> calls;
  auto goto_placed = [] {
    return data_components->waypoints->LookupName("(goto)") != nullptr;
  };
  std::optional<Hook<void()>::Scoped> suspend, resume;
  program.OnUI([&] {
    suspend.emplace(suspend_all_threads, [&] {
      calls.push_back(goto_placed() ? "suspend (goto)" : "suspend");
      SuspendAllThreads();
    });
    resume.emplace(resume_all_threads, [&] {
      calls.push_back(goto_placed() ? "resume (goto)" : "resume");
      ResumeAllThreads();
    });
  });
  tap_map();
  ASSERT_TRUE(E2E::Program::WaitFor(listed, 10s)) << program.Log();
  ASSERT_EQ(ReadTop(program).kinds.front(), unsigned(MapItem::LOCATION));
  program.OnUI([&] {
    if (WidgetDialog *d = TopDialog())
      static_cast<ListWidget &>(d->GetWidget()).GetList().SetCursorIndex(0);
  });
  ASSERT_TRUE(ClickButton(program, "GoTo"));
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    return ReadTop(program).caption.empty();
  }, 10s));
  program.OnUI([&] {
    suspend.reset();
    resume.reset();
  });
  EXPECT_EQ(calls, (std::vector<std::string>{"suspend", "resume (goto)"}));
  program.OnUI([&] {
    const ProtectedTaskManager::Lease lease{*backend_components->protected_task_manager};
    mode = lease->GetMode();
    if (const TaskWaypoint *tp = lease->GetActiveTaskPoint())
      target = tp->GetWaypoint().name;
  });
  EXPECT_EQ(mode, TaskType::Goto);
  EXPECT_EQ(target, "(goto)");

  EXPECT_EQ(program.Stop(), 0);
}

/* "NearestMapItems" at a FLARM target lists it; its row carries the name
   the pilot gave the id and is painted from the live traffic record. */
TEST(Program, NearestMapItemsListsNamedTraffic)
{
  E2E::Program program;
  program.ProfileUtc();
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  const GeoPoint aircraft = GeoPoint::FromDegrees(14.0, 48.0);
  E2E::IgcFix storage{}, *previous = nullptr;
  for (unsigned i = 0; i < 3; ++i)
    ASSERT_TRUE(E2E::SendFix(program, aircraft, 1000, 11 * 3600 + i,
                             previous, storage)) << program.Log();

  const FlarmId id = FlarmId::Parse("DD1234", nullptr);
  bool named = false;
  program.OnUI([&] { named = FlarmDetails::SetName(id, "Kilo"); });
  ASSERT_TRUE(named);

  /* a glider 300 m north of us */
  const auto report = [&] {
    ASSERT_TRUE(program.SendNMEA("PFLAU,1,1,2,1,0,0,0,0,300"));
    ASSERT_TRUE(program.SendNMEA("PFLAA,0,300,0,50,2,DD1234,0,,30,1.0,1"));
  };
  GeoPoint target = GeoPoint::Invalid();
  auto seen = [&] {
    bool found = false;
    program.OnUI([&] {
      const FlarmTraffic *t = GetMainWindow()->GetMap()->GetBlackboard()
        .Basic().flarm.traffic.FindTraffic(id);
      found = t != nullptr && t->location_available;
      if (found)
        target = t->location;
    });
    return found;
  };
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    report();
    return seen();
  }, 20s)) << program.Log();

  auto listed = [&] {
    return ReadTop(program).caption == "Map elements at this location";
  };
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    report();
    if (!seen())
      return false;
    char location[64];
    snprintf(location, sizeof(location), "%.6f %.6f",
             target.latitude.Degrees(), target.longitude.Degrees());
    const std::string argument = location;
    program.Post([argument] {
      InputEvents::FindEventHandler("NearestMapItems")(argument.c_str());
    });
    if (E2E::Program::WaitFor(listed, 5s))
      return true;
    /* nothing there: the message box, closed again */
    program.Key(SDLK_ESCAPE);
    return false;
  }, 30s)) << program.Log();

  /* the traffic row, painted with the record still there */
  MapItemRowTexts texts;
  bool traffic = false;
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    report();
    program.OnUI([&] {
      WidgetDialog *d = TopDialog();
      const MapItemList *list = d != nullptr ? GetMapItemListDialogItems(*d)
                                             : nullptr;
      if (list == nullptr)
        return;
      for (unsigned i = 0; i < list->size(); ++i)
        if ((*list)[i].type == MapItem::TRAFFIC &&
            static_cast<const TrafficMapItem &>((*list)[i]).id == id.GetValue()) {
          traffic = true;
          auto &widget = static_cast<ListWidget &>(d->GetWidget());
          widget.GetList().SetCursorIndex(i);
          widget.GetList().Invalidate();
          texts = GetTrafficRowTexts(id, FlarmDetails::LookupRecord(id),
                                     GetUIBlackboard().Basic().flarm.traffic.FindTraffic(id));
        }
    });
    return traffic && texts.second.find("[FLARM]") != std::string::npos;
  }, 10s)) << texts.first << " / " << texts.second;
  EXPECT_EQ(texts.first, "Kilo");
  EXPECT_EQ(texts.second.rfind("Glider [FLARM]", 0), 0u) << texts.second;

  ASSERT_TRUE(ClickButton(program, "Close"));
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    return ReadTop(program).caption.empty();
  }, 10s));
  EXPECT_EQ(program.Stop(), 0);
}
