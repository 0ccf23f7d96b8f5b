#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "Dialogs/Task/TargetDialog.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/Dialog/ButtonPanelWidget.hpp"
#include "Forms/Dialog/QuestionWidget.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Shell/Components.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/MainWindow.hpp"
#include "GlideComputer/GlideComputer.hpp"
#include "GlideComputer/TraceRecorder.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/ObservationZones/CylinderZone.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"
#include "Toolkit/Window/BufferWindow.hpp"
#include "Foundation/Geo/GeoVector.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace std::chrono_literals;

namespace {

using E2E::TopDialog;
using E2E::TopCaption;

std::string
Point(const char *kind, const char *name, double latitude, double longitude,
      const std::string &zone)
{
  return std::string("<Point type=\"") + kind + "\"><Waypoint name=\"" +
    name + "\"><Location longitude=\"" + std::to_string(longitude) +
    "\" latitude=\"" + std::to_string(latitude) + "\"/></Waypoint>" + zone +
    "</Point>";
}

/* an area task of five points near Linz; point 2 an area of 5 km */
std::string
TaskXml()
{
  return "<Task type=\"AAT\">" +
    Point("Start", "Wels", 48.181667, 14.038333,
          "<ObservationZone type=\"Line\" length=\"10000\"/>") +
    Point("Area", "Eferding", 48.338333, 13.985,
          "<ObservationZone type=\"Cylinder\" radius=\"10000\"/>") +
    Point("Area", "Freistadt", 48.513883, 14.406117,
          "<ObservationZone type=\"Cylinder\" radius=\"5000\"/>") +
    Point("Area", "Hofkirchen", 48.13908, 14.33558,
          "<ObservationZone type=\"Cylinder\" radius=\"500\"/>") +
    Point("Finish", "Linz", 48.235283, 14.188050,
          "<ObservationZone type=\"Cylinder\" radius=\"3000\"/>") +
    "</Task>";
}

std::string
NameButton(E2E::Program &program)
{
  std::string caption;
  program.OnUI([&]{
    if (auto *d = TopDialog()) {
      auto &form = static_cast<RowFormWidget &>(d->GetWidget());
      auto &button = static_cast<Button &>(*form.GetRow(0).window);
      caption = std::string(static_cast<TextButtonRenderer &>(button.GetRenderer()).GetCaption());
    }
  });
  return caption;
}

/* the open target dialog's map (the buffered window left of the
   controls) in main window pixels; on the UI thread */
PixelRect
TargetMapOnScreen()
{
  WidgetDialog &dialog = *TopDialog();
  ContainerWindow &client = dialog.GetClientAreaWindow();
  const PixelRect area = dialog.GetClientAreaRect();
  const Window *map = nullptr;
  for (int x = 0; x < int(area.GetWidth()) && map == nullptr; x += 4)
    map = dynamic_cast<BufferWindow *>(client.ChildAt({x, int(area.GetHeight()) / 2}));
  if (map == nullptr)
    return {};
  PixelRect rc = map->GetPosition();
  for (const Window *w = &client; w != nullptr; w = w->GetParent())
    rc.Offset(w->GetPosition().GetTopLeft());
  return rc;
}

void
Close(E2E::Program &program)
{
  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); }, 10s));
}

/* the program on the cu20 waypoints with the area task, its device open */
void
StartWithAreaTask(E2E::Program &program)
{
  program.AddFile(ZEPLOR_SHARED_DATA_DIR "/waypoints/cu20.cup", "", "cu20.cup");
  program.Profile("WPFileList", program.DataPath() + "/cu20.cup");
  std::filesystem::create_directories(program.DataPath() + "/tasks");
  std::ofstream(program.DataPath() + "/tasks/Default.tsk") << TaskXml();
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();
}

} // namespace

/* "Setup Target" opens the target dialog of the flown area task; a tap
   inside the area moves the target there and locks it. */
TEST(Program, TargetDialogMovesAndLocksTargets)
{
  E2E::Program program;
  program.ProfileUtc();
  ASSERT_NO_FATAL_FAILURE(StartWithAreaTask(program));

  E2E::IgcFix storage{}, *previous = nullptr;
  ASSERT_TRUE(E2E::SendFix(program, GeoPoint::FromDegrees(14.03, 48.17), 1200,
                           11 * 3600, previous, storage));
  unsigned size = 0;
  program.OnUI([&]{
    size = ProtectedTaskManager::Lease(*backend_components->protected_task_manager)
      ->GetOrderedTask().TaskSize();
  });
  ASSERT_EQ(size, 5u) << program.Log();

  /* the input event: the active point, the start */
  program.Post([]{ InputEvents::FindEventHandler("Setup")("Target"); });
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program) == "Target"; }))
    << program.Log();
  EXPECT_EQ(NameButton(program), "0: Wels");
  Close(program);

  /* an index past the task shows the last point */
  program.Post([]{ ShowTargetDialog(7); });
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program) == "Target"; }));
  EXPECT_EQ(NameButton(program), "4: Linz");
  Close(program);

  program.Post([]{ ShowTargetDialog(2); });
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program) == "Target"; }));
  EXPECT_EQ(NameButton(program), "2: Freistadt");

  /* the six value rows share the widest caption; "Delta T" of a task
     that would end before its minimum time is red */
  program.OnUI([&]{
    auto &form = static_cast<RowFormWidget &>(TopDialog()->GetWidget());
    int widest = 0;
    for (unsigned row = 3; row <= 8; ++row)
      widest = std::max(widest, int(form.GetControl(row).GetRecommendedCaptionWidth()));
    for (unsigned row = 3; row <= 8; ++row)
      EXPECT_EQ(form.GetControl(row).GetCaptionWidth(), widest) << row;

    const unsigned min_time =
      ProtectedTaskManager::Lease(*backend_components->protected_task_manager)
      ->GetOrderedTask().GetOrderedTaskSettings().aat_min_time;
    const double planned =
      GetUIBlackboard().Calculated().ordered_task_stats.total.time_planned;
    if (planned < min_time) {
      EXPECT_TRUE(form.GetControl(6).GetValueColor().has_value());
    }
  });

  /* the map fills the dialog left of the controls, centred on the area */
  PixelPoint tap{0, 0};
  program.OnUI([&]{
    const PixelRect rc = TargetMapOnScreen();
    ASSERT_FALSE(rc.IsEmpty());
    /* 1.5 km east of the reference: inside the 5 km area, shown with a
       visible radius of 6.5 km */
    const int half = std::min(rc.GetWidth(), rc.GetHeight()) / 2;
    tap = {rc.left + int(rc.GetWidth()) / 2 + half * 1500 / 6500,
           rc.top + int(rc.GetHeight()) / 2};
  });

  bool locked = true;
  program.OnUI([&]{
    locked = ProtectedTaskManager::Lease(*backend_components->protected_task_manager)
      ->IsTargetLocked(2);
  });
  EXPECT_FALSE(locked);

  program.Click(tap);
  GeoPoint target = GeoPoint::Invalid(), reference = GeoPoint::Invalid();
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      const ProtectedTaskManager::Lease lease(*backend_components->protected_task_manager);
      locked = lease->IsTargetLocked(2);
      target = lease->GetTargetLocation(2);
      reference = lease->GetOrderedTask().GetPoint(2)->GetObservationZone().GetReference();
    });
    return locked;
  })) << program.Log();
  const GeoVector moved(reference, target);
  EXPECT_NEAR(moved.distance, 1500, 400) << program.Log();
  EXPECT_NEAR(moved.bearing.AsBearing().Degrees(), 90, 15);
  Close(program);

  EXPECT_EQ(program.Stop(), 0);
}

/* The target map draws the last ten minutes of the flight in the trace
   pen, whatever the pilot chose for the moving map's trail (here "Off"). */
TEST(Program, TargetMapShowsTheRecentTrace)
{
  E2E::Program program;
  program.ProfileUtc();
  program.Profile("SnailTrail", "0");
  ASSERT_NO_FATAL_FAILURE(StartWithAreaTask(program));

  /* east to west a kilometre south of Wels, the start line's middle */
  const GeoPoint wels = GeoPoint::FromDegrees(14.038333, 48.181667);
  GeoPoint location = GeoVector(3000, Angle::Degrees(90)).EndPoint(
    GeoVector(1000, Angle::Degrees(180)).EndPoint(wels));
  unsigned time = 11 * 3600;
  E2E::IgcFix storage{}, *previous = nullptr;
  std::size_t points = 0;
  for (unsigned i = 0; i < 20; ++i) {
    ASSERT_TRUE(E2E::SendFix(program, location, 1200, time, previous, storage));
    location = GeoVector(300, Angle::Degrees(270)).EndPoint(location);
    time += 6;
  }
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      TraceRecorder &recorder = backend_components->glide_computer->GetTraceRecorder();
      const auto lock = recorder.Lock();
      points = recorder.GetFullTrace().size();
    });
    return points >= 5;
  })) << points << program.Log();

  program.Post([]{ ShowTargetDialog(0); });
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program) == "Target"; }))
    << program.Log();

  /* the trail look's trace pen */
  constexpr int pen[3] = {50, 243, 45};
  unsigned traced = 0;
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      const PixelRect rc = TargetMapOnScreen();
      PixelSize size;
      const auto rgb = E2E::PaintFrame(size);
      traced = 0;
      for (int y = std::max(rc.top, 0); y < std::min(rc.bottom, int(size.height)); ++y)
        for (int x = std::max(rc.left, 0); x < std::min(rc.right, int(size.width)); ++x) {
          const std::uint8_t *p = &rgb[(std::size_t(y) * size.width + x) * 3];
          if (std::abs(p[0] - pen[0]) < 12 && std::abs(p[1] - pen[1]) < 12 &&
              std::abs(p[2] - pen[2]) < 12)
            ++traced;
        }
    });
    /* 5.7 km of trace: far more pixels than a stray symbol */
    return traced >= 40;
  })) << traced << " pixels of the trace pen";
  Close(program);

  EXPECT_EQ(program.Stop(), 0);
}

/* Flying into the first area with the advance not armed brings the arm
   pop-up into the bottom area; once armed it goes by itself. */
TEST(Program, ArmPopupInTheBottomArea)
{
  E2E::Program program;
  program.ProfileUtc();
  ASSERT_NO_FATAL_FAILURE(StartWithAreaTask(program));

  auto popup = [&]{
    bool shown = false;
    program.OnUI([&]{
      shown = dynamic_cast<QuestionWidget *>(GetMainWindow()->GetBottomWidget()) != nullptr;
    });
    return shown;
  };

  /* from south of Wels across the start line towards Eferding's area */
  const GeoPoint wels = GeoPoint::FromDegrees(14.038333, 48.181667);
  const GeoPoint eferding = GeoPoint::FromDegrees(13.985, 48.338333);
  const Angle track = wels.Bearing(eferding);
  GeoPoint location = GeoVector(3000, track + Angle::Degrees(180)).EndPoint(wels);
  unsigned time = 11 * 3600;
  E2E::IgcFix storage{}, *previous = nullptr;
  bool shown = false;
  for (unsigned i = 0; i < 60 && !shown; ++i) {
    ASSERT_TRUE(E2E::SendFix(program, location, 1200, time, previous, storage))
      << "fix at " << time << " s never calculated";
    location = GeoVector(300, track).EndPoint(location);
    time += 6;
    shown = popup();
  }
  ASSERT_TRUE(shown || E2E::Program::WaitFor(popup, 5s)) << program.Log();
  EXPECT_LT(location.Distance(eferding), 10500);

  /* armed by the input event: no longer needed, the pop-up goes */
  program.Post([]{ InputEvents::FindEventHandler("ArmAdvance")("on"); });
  for (unsigned i = 0; i < 20 && popup(); ++i) {
    ASSERT_TRUE(E2E::SendFix(program, location, 1200, time, previous, storage));
    location = GeoVector(100, track).EndPoint(location);
    time += 2;
  }
  EXPECT_FALSE(popup());

  EXPECT_EQ(program.Stop(), 0);
}

/* A modified area task from Wels to Linz: after the start, flying within
   a mile of a turn point that is not in the task offers it in the bottom
   area; "Add" puts a one-mile cylinder there before the finish. */
TEST(Program, MatPopupAddsTheTurnPoint)
{
  E2E::Program program;
  program.ProfileUtc();
  program.AddFile(ZEPLOR_SHARED_DATA_DIR "/waypoints/cu20.cup", "", "cu20.cup");
  program.Profile("WPFileList", program.DataPath() + "/cu20.cup");
  /* a turn point of the user's own half way to Linz */
  const GeoPoint wels = GeoPoint::FromDegrees(14.038333, 48.181667);
  const GeoPoint linz = GeoPoint::FromDegrees(14.188050, 48.235283);
  const Angle track = wels.Bearing(linz);
  const GeoPoint marchtrenk = GeoVector(6000, track).EndPoint(wels);
  {
    char line[160];
    const double lat = marchtrenk.latitude.Degrees(), lon = marchtrenk.longitude.Degrees();
    snprintf(line, sizeof(line), "\"Marchtrenk\",MARCH,AT,%02d%06.3fN,%03d%06.3fE,300.0m,1,,,,\n",
             int(lat), (lat - int(lat)) * 60, int(lon), (lon - int(lon)) * 60);
    std::ofstream(program.DataPath() + "/user.cup")
      << "name,code,country,lat,lon,elev,style,rwdir,rwlen,freq,desc\n" << line;
  }
  std::filesystem::create_directories(program.DataPath() + "/tasks");
  std::ofstream(program.DataPath() + "/tasks/Default.tsk")
    << "<Task type=\"MAT\">" +
    Point("Start", "Wels", 48.181667, 14.038333,
          "<ObservationZone type=\"Cylinder\" radius=\"1000\"/>") +
    Point("Finish", "Linz", 48.235283, 14.188050,
          "<ObservationZone type=\"Cylinder\" radius=\"1000\"/>") +
    "</Task>";
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  unsigned size = 0;
  program.OnUI([&]{
    size = ProtectedTaskManager::Lease(*backend_components->protected_task_manager)
      ->GetOrderedTask().TaskSize();
  });
  ASSERT_EQ(size, 2u) << program.Log();

  auto question = [&]{
    std::string text;
    program.OnUI([&]{
      if (dynamic_cast<QuestionWidget *>(GetMainWindow()->GetBottomWidget()) != nullptr)
        text = "shown";
    });
    return !text.empty();
  };

  /* out of the start cylinder towards Linz */
  GeoPoint location = wels;
  unsigned time = 11 * 3600;
  E2E::IgcFix storage{}, *previous = nullptr;
  bool shown = false;
  for (unsigned i = 0; i < 30 && !shown; ++i) {
    ASSERT_TRUE(E2E::SendFix(program, location, 1200, time, previous, storage))
      << "fix at " << time << " s never calculated";
    location = GeoVector(400, track).EndPoint(location);
    time += 8;
    shown = question();
  }
  ASSERT_TRUE(shown || E2E::Program::WaitFor(question, 5s)) << program.Log();
  EXPECT_LT(location.Distance(marchtrenk), 2500);

  /* "Add" */
  program.Post([]{
    auto &q = *dynamic_cast<QuestionWidget *>(GetMainWindow()->GetBottomWidget());
    q.GetButtonPanelWidget().GetButtonPanel().GetButton(0).Click();
  });
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return !question(); }, 10s));

  std::string name;
  bool mile = false;
  program.OnUI([&]{
    const ProtectedTaskManager::Lease lease(*backend_components->protected_task_manager);
    const OrderedTask &task = lease->GetOrderedTask();
    size = task.TaskSize();
    if (size == 3) {
      name = task.GetPoint(1)->GetWaypoint().name;
      const auto &oz = task.GetPoint(1)->GetObservationZone();
      mile = oz.GetShape() == ObservationZone::Shape::MatCylinder &&
        std::fabs(static_cast<const CylinderZone &>(oz).GetRadius() - 1609.344) < 1;
    }
  });
  ASSERT_EQ(size, 3u) << program.Log();
  EXPECT_EQ(name, "Marchtrenk");
  EXPECT_TRUE(mile);

  EXPECT_EQ(program.Stop(), 0);
}
