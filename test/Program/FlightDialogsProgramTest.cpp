#include "support/DeviceSlots.hpp"
#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "DeviceDriver/Peer/Pty.hpp"
#include "Dialogs/Flight/AlternatesListDialog.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/DataField/Number.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Form/Form.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/TabWidget.hpp"
#include "Shell/Components.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/MainWindow.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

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

bool
WaitForCaption(E2E::Program &program, std::string_view prefix)
{
  return E2E::Program::WaitFor([&]{
    return TopCaption(program).starts_with(prefix);
  }, 20s);
}

void
Close(E2E::Program &program)
{
  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); },
                                    10s));
}

} // namespace

/* "Setup Basic" opens the flight setup: a MacCready typed there turns
   auto MacCready off, reaches the task manager and goes out to the
   OpenVario on a pty; a QNH changes the Altitude row at once.  "Setup Wind", "Setup Switches" and "Status
   system" open theirs, the latter with the fed fix. */
TEST(ProgramFlightDialogs, OpenFromTheirEventsAndApplyAtOnce)
{
  DevicePeer::Pty pty;
  E2E::Program program;
  program.ProfileUtc();
  program.Profile("Port2Type", "serial");
  program.Profile("Port2Path", pty.GetSlavePath());
  program.Profile("Port2BaudRate", "9600");
  program.Profile("DeviceB", "OpenVario");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();
  ASSERT_TRUE(E2E::WaitForSlot(program, 1)) << program.Log();

  E2E::IgcFix fix{11 * 3600, 50.03, 8.57, 1000, 1000, true};
  const auto sentences = E2E::FixSentences(fix, nullptr, "180526");
  ASSERT_TRUE(program.SendNMEA(sentences[0]));
  ASSERT_TRUE(program.SendNMEA(sentences[1]));
  /* with a FLARM seen, its PGRMZ is a pressure altitude (1000 m) */
  ASSERT_TRUE(program.SendNMEA("PFLAU,0,1,1,1,0,,0,,"));
  ASSERT_TRUE(program.SendNMEA("PGRMZ,3281,f,3"));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    bool valid = false;
    program.OnUI([&]{
      const MoreData &basic = GetUIBlackboard().Basic();
      valid = basic.location_available && basic.pressure_altitude_available;
    });
    return valid;
  })) << program.Log();

  program.OnUI([]{ GetComputerSettings().task.auto_mc = true; });

  RunEvent(program, "Setup", "Basic");
  ASSERT_TRUE(WaitForCaption(program, "Flight Setup")) << program.Log();

  program.OnUI([]{
    auto &form = static_cast<RowFormWidget &>(TopDialog()->GetWidget());
    static_cast<DataFieldFloat &>(form.GetDataField(0)).SetAsFloat(2.0);
  });

  bool auto_mc = true;
  double task_mc = 0;
  std::string stored;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      auto_mc = GetComputerSettings().task.auto_mc;
      if (const char *v = Profile::Get("AutoMc"))
        stored = v;
      ProtectedTaskManager::ExclusiveLease lease{
        *backend_components->protected_task_manager};
      task_mc = lease->GetGlidePolar().GetMC();
    });
    return task_mc == 2.0;
  }, 10s)) << task_mc;
  EXPECT_FALSE(auto_mc);
  EXPECT_EQ(stored, "0");

  /* on the wire of the instrument, a whole sentence */
  std::string received;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    received += pty.Receive(4096, 100);
    return received.find(E2E::WithChecksum("POV,C,MC,2.00") + "\r\n") !=
      std::string::npos;
  }, 10s)) << received;

  /* QNH not yet set: no altitude above it.  Each QNH step of 10 hPa
     shows in the Altitude row at once (about 80 m). */
  ASSERT_TRUE(program.SendNMEA("PFLAU,0,1,1,1,0,,0,,"));
  ASSERT_TRUE(program.SendNMEA("PGRMZ,3281,f,3"));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    bool valid = false;
    program.OnUI([&]{
      valid = bool(GetUIBlackboard().Basic().pressure_altitude_available);
    });
    return valid;
  }));
  const auto step_qnh = [&]{
    std::string shown;
    program.OnUI([&]{
      auto &form = static_cast<RowFormWidget &>(TopDialog()->GetWidget());
      auto &qnh = static_cast<DataFieldFloat &>(form.GetDataField(5));
      qnh.SetAsFloat(qnh.GetValue() + 10);
      if (form.GetRow(6).visible)
        shown = form.GetControl(6).GetText();
    });
    return shown;
  };
  const std::string first = step_qnh(), second = step_qnh();
  EXPECT_FALSE(first.empty());
  EXPECT_FALSE(second.empty());
  EXPECT_NE(first, second);
  double hpa = 0;
  program.OnUI([&]{ hpa = GetComputerSettings().pressure.GetHectoPascal(); });
  EXPECT_NEAR(hpa, 1033.25, 0.5);
  Close(program);

  /* a manual wind enables "Clear", which disables itself; both
     estimators are stored as "AutoWind" "3" on Close */
  program.OnUI([]{
    GetComputerSettings().wind.circling_wind = false;
    GetComputerSettings().wind.zig_zag_wind = false;
  });
  RunEvent(program, "Setup", "Wind");
  ASSERT_TRUE(WaitForCaption(program, "Wind Settings")) << program.Log();
  bool clear_enabled[3]{};
  program.OnUI([&]{
    WidgetDialog &dialog = *TopDialog();
    auto &form = static_cast<RowFormWidget &>(dialog.GetWidget());
    Button &clear = dialog.GetButtonPanel().GetButton(0);
    clear_enabled[0] = clear.IsEnabled();
    static_cast<DataFieldFloat &>(form.GetDataField(6)).SetAsFloat(20);
    clear_enabled[1] = clear.IsEnabled();
    clear.Click();
    clear_enabled[2] = clear.IsEnabled();

    form.LoadValue(0, true);
    form.LoadValue(1, true);
    dialog.SetModalResult(2);
  });
  EXPECT_FALSE(clear_enabled[0]);
  EXPECT_TRUE(clear_enabled[1]);
  EXPECT_FALSE(clear_enabled[2]);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); },
                                    10s));
  std::string auto_wind;
  bool manual_wind = true;
  program.OnUI([&]{
    if (const char *v = Profile::Get("AutoWind"))
      auto_wind = v;
    manual_wind = bool(GetComputerSettings().wind.manual_wind_available);
  });
  EXPECT_EQ(auto_wind, "3");
  EXPECT_FALSE(manual_wind);

  RunEvent(program, "Setup", "Switches");
  ASSERT_TRUE(WaitForCaption(program, "Switches")) << program.Log();
  Close(program);

  RunEvent(program, "Status", "system");
  ASSERT_TRUE(WaitForCaption(program, "Status: System")) << program.Log();
  std::string lock;
  program.OnUI([&]{
    auto &tabs = static_cast<TabWidget &>(TopDialog()->GetWidget());
    auto &page = static_cast<RowFormWidget &>(tabs.GetCurrentWidget());
    lock = page.GetControl(0).GetText();
  });
  EXPECT_EQ(lock, "3D fix");
  Close(program);

  /* -1 reopens the page shown last */
  RunEvent(program, "Status", "");
  ASSERT_TRUE(WaitForCaption(program, "Status: System")) << program.Log();
  Close(program);

  EXPECT_EQ(program.Stop(), 0);
}

namespace {

std::string
WriteFile(const std::string &path, const std::string &text)
{
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

} // namespace

/* Both forms of a frequency list load into the Frequency Card, from
   "FrequencyCard" and from "Setup" "FrequencyCard"; "Set Active
   Frequency" and "Set Standby Frequency" store the station with its
   name.  A list without stations is reported instead. */
TEST(ProgramFlightDialogs, FrequencyCardTunesTheStationsOfEitherListForm)
{
  E2E::Program program;
  const std::string dir = program.DataPath() + "/frequencies/";
  const std::string text = WriteFile(dir + "club.zpf",
                                     "\xef\xbb\xbf# club\r\n"
                                     "Tower: 118.105\r\n"
                                     "Info=123,500 # after 18:00\r\n");
  const std::string json = WriteFile(dir + "region.zpf", R"({"stations": [
    {"name": "Gliders", "frequency": 122.475},
    {"name": "Approach", "frequency": "119.200", "comment": "H24"}
  ]})");
  const std::string empty = WriteFile(dir + "empty.zpf", "# nothing\n\n");
  program.Profile("FrequenciesFile", text);
  ASSERT_TRUE(program.Start()) << program.Log();

  struct Radio {
    unsigned active = 0, standby = 0;
    std::string active_name, standby_name;
  };
  const auto radio = [&]{
    Radio r;
    program.OnUI([&]{
      const auto &s = GetComputerSettings().radio;
      r.active = s.active_frequency.GetKiloHertz();
      r.standby = s.standby_frequency.GetKiloHertz();
      r.active_name = s.active_name.c_str();
      r.standby_name = s.standby_name.c_str();
    });
    return r;
  };

  /* chooses station @p index and presses button @p button */
  const auto tune = [&](unsigned index, unsigned button, unsigned &length) {
    program.OnUI([&]{
      WidgetDialog &dialog = *TopDialog();
      auto &list = static_cast<ListWidget &>(dialog.GetWidget()).GetList();
      length = list.GetLength();
      list.SetCursorIndex(index);
      dialog.GetButtonPanel().GetButton(button).Click();
    });
    ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); },
                                      10s));
  };

  unsigned length = 0;
  RunEvent(program, "FrequencyCard", "");
  ASSERT_TRUE(WaitForCaption(program, "Frequency Card")) << program.Log();
  tune(1, 1, length);
  EXPECT_EQ(length, 2u);
  Radio r = radio();
  EXPECT_EQ(r.active, 123500u);
  EXPECT_EQ(r.active_name, "Info");

  program.OnUI([&]{ Profile::Set("FrequenciesFile", json); });
  RunEvent(program, "Setup", "FrequencyCard");
  ASSERT_TRUE(WaitForCaption(program, "Frequency Card")) << program.Log();
  tune(0, 1, length);
  EXPECT_EQ(length, 2u);
  r = radio();
  EXPECT_EQ(r.active, 122475u);
  EXPECT_EQ(r.active_name, "Gliders");

  RunEvent(program, "FrequencyCard", "");
  ASSERT_TRUE(WaitForCaption(program, "Frequency Card")) << program.Log();
  tune(1, 0, length);
  r = radio();
  EXPECT_EQ(r.standby, 119200u);
  EXPECT_EQ(r.standby_name, "Approach");
  EXPECT_EQ(r.active, 122475u);

  /* no stations: a message box, no list */
  program.OnUI([&]{ Profile::Set("FrequenciesFile", empty); });
  RunEvent(program, "FrequencyCard", "");
  ASSERT_TRUE(WaitForCaption(program, "Frequency Card")) << program.Log();
  bool list_shown = true;
  program.OnUI([&]{
    list_shown = TopDialog() != nullptr;
  });
  EXPECT_FALSE(list_shown);
  Close(program);

  EXPECT_EQ(program.Stop(), 0);
}

/* "Status" "task" opens the Task page; "Setup" "Alternates" the
   alternates of slot 0. */
TEST(ProgramFlightDialogs, StatusTaskPageAndAlternates)
{
  E2E::Program program;
  ASSERT_TRUE(program.Start()) << program.Log();

  RunEvent(program, "Status", "task");
  ASSERT_TRUE(WaitForCaption(program, "Status: Task")) << program.Log();
  unsigned page = 99;
  program.OnUI([&]{
    page = static_cast<TabWidget &>(TopDialog()->GetWidget()).GetCurrentIndex();
  });
  EXPECT_EQ(page, 2u);
  Close(program);

  RunEvent(program, "Setup", "Alternates");
  ASSERT_TRUE(WaitForCaption(program, "Alternates 1")) << program.Log();
  bool is_alternates = false;
  bool close_enabled = false, goto_enabled = true;
  program.OnUI([&]{
    WidgetDialog &dialog = *TopDialog();
    is_alternates =
      dynamic_cast<AlternatesListWidget *>(&dialog.GetWidget()) != nullptr;
    ButtonPanel &buttons = dialog.GetButtonPanel();
    goto_enabled = buttons.GetButton(0).IsEnabled();
    close_enabled = buttons.GetButton(buttons.GetCount() - 1).IsEnabled();
  });
  EXPECT_TRUE(is_alternates);
  /* no waypoints, no alternates: only Close */
  EXPECT_FALSE(goto_enabled);
  EXPECT_TRUE(close_enabled);
  Close(program);

  EXPECT_EQ(program.Stop(), 0);
}
