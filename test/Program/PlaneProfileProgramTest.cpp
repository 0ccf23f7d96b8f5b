#include "support/DeviceSlots.hpp"
#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "DeviceDriver/LX/LXDevice.hpp"
#include "DeviceDriver/Peer/FlarmPeerThread.hpp"
#include "DeviceDriver/Peer/LXNAVEmulator.hpp"
#include "DeviceDriver/Peer/Pty.hpp"
#include "Dialogs/Plane/PolarShapeEditWidget.hpp"
#include "FlightData/Profile/PlaneFile.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Shell/Components.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/MainWindow.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Foundation/Units/Unit.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using E2E::TopCaption;

WndForm *
TopForm()
{
  auto *main = UIGlobals::GetMainWindow();
  return main != nullptr
    ? dynamic_cast<WndForm *>(main->GetTopDialog())
    : nullptr;
}

WidgetDialog *
TopDialog()
{
  return dynamic_cast<WidgetDialog *>(TopForm());
}

void
WaitCaption(E2E::Program &program, const std::string &caption)
{
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program) == caption; },
                                    20s))
    << "no \"" << caption << "\" but \"" << TopCaption(program) << "\"";
}

/** Clicks button @p i of the top dialog; it may open a nested dialog. */
void
ClickButton(E2E::Program &program, unsigned i)
{
  program.Post([i]{
    if (auto *d = TopDialog())
      d->GetButtonPanel().GetButton(i).Click();
  });
}

void
RunEvent(E2E::Program &program, const char *event, const char *argument)
{
  const std::string e = event, a = argument;
  program.Post([e, a]{ InputEvents::FindEventHandler(e)(a.c_str()); });
}

RowFormWidget &
TopRows()
{
  return static_cast<RowFormWidget &>(TopDialog()->GetWidget());
}

using LXNAVPeerThread = DevicePeer::EmulatorPeerThread<DevicePeer::LXNAVEmulator>;

/** The "a" of the polar sentences the vario was sent, in its units. */
std::vector<double>
SentPolarA(const DevicePeer::LXNAVEmulator &emulator)
{
  std::vector<double> v;
  constexpr std::string_view prefix = "PLXV0,POLAR,W,";
  for (const auto &r : emulator.GetRequests())
    if (r.starts_with(prefix))
      v.push_back(std::stod(r.substr(prefix.size())));
  return v;
}

/* the points of the LS-8 (15m), m/s */
constexpr PolarShape ls8{{{70 / 3.6, -0.51}, {115 / 3.6, -0.85}, {173 / 3.6, -2.0}}};

} // namespace

/* "Setup" "Plane": a plane typed in the editor (after a registration
   that would leave the planes folder was refused) is written, activated,
   reaches the settings and the task polar and reads back the same;
   "Setup" "Profile" activates another profile and asks for the restart. */
TEST(Program, PlanesAndProfilesFromSetup)
{
  /* an LXNAV vario that takes the polar, on slot B */
  DevicePeer::Pty pty;
  DevicePeer::LXNAVEmulator emulator;
  LXNAVPeerThread peer{pty.GetMaster(), emulator};

  E2E::Program program;
  program.ProfileUtc();
  program.Profile("Port2Type", "serial");
  program.Profile("Port2Path", pty.GetSlavePath());
  program.Profile("Port2BaudRate", "115200");
  program.Profile("DeviceB", "LX");
  program.Profile("Port2PolarSync", "2");
  fs::create_directories(program.DataPath() + "/profiles");
  const std::string second = program.DataPath() + "/profiles/second.prf";
  std::ofstream(second) << "MarkerKey=\"kept\"\n";
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(E2E::WaitForSlot(program, 1)) << program.Log();

  /* fixes keep the glide computer going until the vario told its own
     polar, which the driver needs before it sends one */
  unsigned second_of_day = 12 * 3600;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    const E2E::IgcFix fix{second_of_day++, 47.0, 8.0, 1500, 1500, true};
    for (const auto &sentence : E2E::FixSentences(fix, nullptr, "140625"))
      peer.Send(sentence + "\r\n");
    peer.Send(E2E::WithChecksum("LXWP1,V7,4711,9.1,2.0") + "\r\n");
    bool ready = false;
    program.OnUI([&]{
      auto &slot = (*backend_components->devices)[1];
      if (const auto *lx = dynamic_cast<const LXDevice *>(slot.GetDevice()))
        ready = lx->IsLXNAVVario() && lx->GetDevicePolar().received;
    });
    return ready;
  }, 30s)) << program.Log();
  const std::size_t polars_before = SentPolarA(emulator).size();

  RunEvent(program, "Setup", "Plane");
  WaitCaption(program, "Planes");
  bool edit_enabled = true;
  program.OnUI([&]{ edit_enabled = TopDialog()->GetButtonPanel().GetButton(1).IsEnabled(); });
  EXPECT_FALSE(edit_enabled);

  /* "New" */
  ClickButton(program, 0);
  WaitCaption(program, "Plane Details");

  /* the "Polar" row's button opens the polar dialog */
  program.Post([]{
    auto &rows = TopRows();
    static_cast<Button &>(*rows.GetRow(2).window).Click();
  });
  /* no registration: the title alone */
  WaitCaption(program, "Plane Polar");
  program.OnUI([]{
    auto &rows = TopRows();
    rows.LoadValue(2, 325.0, UnitGroup::MASS);
    dynamic_cast<PolarShapeEditWidget &>(*rows.GetRow(3).widget).SetValue(ls8);
  });
  program.Post([]{ TopDialog()->SetModalResult(2); });
  WaitCaption(program, "Plane Details");

  /* a registration that names another folder is refused */
  program.OnUI([]{ TopRows().LoadValue(0, "../x"); });
  program.Post([]{ TopDialog()->SetModalResult(2); });
  WaitCaption(program, "Error");
  program.Key(SDLK_ESCAPE);
  WaitCaption(program, "Plane Details");
  EXPECT_FALSE(fs::exists(program.DataPath() + "/x.zpp"));

  program.OnUI([]{
    auto &rows = TopRows();
    rows.LoadValue(0, "D-4711");
    rows.LoadValue(4, 108);
    rows.LoadValue(7, 525.0, UnitGroup::MASS);
  });
  program.Post([]{ TopDialog()->SetModalResult(2); });
  WaitCaption(program, "Planes");

  const std::string plane_path = program.DataPath() + "/planes/D-4711.zpp";
  ASSERT_TRUE(fs::exists(plane_path));
  program.OnUI([&]{
    auto &list = static_cast<ListWidget &>(TopDialog()->GetWidget());
    EXPECT_EQ(list.GetList().GetLength(), 1u);
    edit_enabled = TopDialog()->GetButtonPanel().GetButton(1).IsEnabled();
  });
  EXPECT_TRUE(edit_enabled);

  /* "Activate" closes the list */
  ClickButton(program, 4);
  WaitCaption(program, "");

  Plane active{};
  PolarCoefficients task_polar{};
  program.OnUI([&]{
    active = GetComputerSettings().plane;
    const ProtectedTaskManager::Lease lease(*backend_components->protected_task_manager);
    task_polar = lease->GetGlidePolar().GetIdealPolar();
  });
  EXPECT_STREQ(active.registration.c_str(), "D-4711");
  EXPECT_EQ(active.handicap, 108u);
  EXPECT_DOUBLE_EQ(active.max_takeoff_mass, 525);
  const PolarCoefficients expected = PolarFromThreePoints(ls8);
  EXPECT_NEAR(task_polar.a, expected.a, 1e-9);
  EXPECT_NEAR(task_polar.b, expected.b, 1e-8);
  EXPECT_NEAR(task_polar.c, expected.c, 1e-7);

  /* and it went out to the vario, whose "a" is ours times 771.6 */
  std::vector<double> sent;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    sent = SentPolarA(emulator);
    return std::any_of(sent.begin() + polars_before, sent.end(), [&](double a) {
      return std::abs(a - expected.a * 771.604938271605) < 1e-5;
    });
  }, 20s)) << sent.size() << program.Log();

  Plane read{};
  PlaneFile::ReadFile(read, Path{plane_path.c_str()});
  ASSERT_TRUE(read.loaded);
  EXPECT_STREQ(read.registration.c_str(), "D-4711");
  EXPECT_EQ(read.handicap, 108u);
  EXPECT_DOUBLE_EQ(read.reference_mass, 325);
  EXPECT_EQ(read.polar_shape[1].w, -0.85);

  /* "Setup" "Profile": the manager lists both profiles */
  RunEvent(program, "Setup", "Profile");
  WaitCaption(program, "Profiles");
  program.OnUI([&]{
    auto &list = static_cast<ListWidget &>(TopDialog()->GetWidget()).GetList();
    ASSERT_EQ(list.GetLength(), 2u);
    /* sorted: "default.prf", "second.prf" */
    list.SetCursorIndex(1);
  });
  ClickButton(program, 0);
  /* the restart question; no restart in the test */
  WaitCaption(program, "Zeplor");
  program.Key(SDLK_ESCAPE);
  WaitCaption(program, "");

  std::string current;
  program.OnUI([&]{ current = Profile::GetCurrentPath().c_str(); });
  EXPECT_EQ(current, second);

  EXPECT_EQ(program.Stop(), 0);

  /* the running settings did not go into the new profile */
  std::ifstream in(second);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_NE(content.str().find("MarkerKey"), std::string::npos);
  EXPECT_EQ(content.str().find("D-4711"), std::string::npos);
}
