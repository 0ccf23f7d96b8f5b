#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "support/FakeHttpServer.hpp"
#include "support/DeviceSlots.hpp"
#include "Device/Descriptor/DeviceBorrowGuard.hpp"
#include "Device/Descriptor/DeviceDescriptor.hpp"
#include "DeviceDriver/FlightDownload.hpp"
#include "DeviceDriver/Peer/FlarmPeerThread.hpp"
#include "DeviceDriver/Peer/Pty.hpp"
#include "DeviceDriver/Peer/VolksloggerEmulator.hpp"
#include "Device/Job/DeviceFlows.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Dialogs/Task/TaskManagerDialog.hpp"
#include "Dialogs/WeGlide/WeGlideConfigPanel.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/DataField/Date.hpp"
#include "Forms/DataField/Number.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/Dialog/ButtonPanelWidget.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/List/FileMultiSelectWidget.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/Widget/PagerWidget.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "Forms/UIGlobals.hpp"
#include "RecordingReplay/FlightContainer.hpp"
#include "Toolkit/Window/SingleWindow.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "RecordingLogbook/LogbookFile.hpp"
#include "Shell/Components.hpp"
#include "NetClient/Curl/Global.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/OrderedTaskPoint.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

using E2E::TopDialog;
using E2E::TopCaption;
using E2E::ClickButton;

const char *const flight_reply = R"([{"id":987654321,"scoring_date":"2016-07-10",
  "registration":"D-KUGL","competition_id":"GL","user":{"id":4711,"name":"Test Pilot"},
  "aircraft":{"id":17,"name":"Arcus M","kind":"MG","sc_class":"Open"}}])";

FakeHttpServer::Response
Json(unsigned status, std::string body)
{
  return {.status = status, .headers = {{"Content-Type", "application/json"}},
          .body = std::move(body)};
}

void
RunEvent(E2E::Program &program, const char *event, const char *argument)
{
  const std::string e = event, a = argument;
  program.Post([e, a]{ InputEvents::FindEventHandler(e)(a.c_str()); });
}

bool
WaitForCaption(E2E::Program &program, const std::string &caption)
{
  return E2E::Program::WaitFor([&]{ return TopCaption(program) == caption; },
                               30s);
}

/** The message boxes the program showed, which it still shows. */
struct ShownBoxes {
  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> boxes;

  std::size_t Count() {
    const std::lock_guard lock{mutex};
    return boxes.size();
  }

  std::pair<std::string, std::string> Get(std::size_t i) {
    const std::lock_guard lock{mutex};
    return boxes.at(i);
  }
};

/** Notes every message box and shows it as the program does. */
std::shared_ptr<ShownBoxes>
WatchMessageBoxes(E2E::Program &program)
{
  auto shown = std::make_shared<ShownBoxes>();
  program.OnUI([shown]{
    show_message_box.Install([shown](const char *text, const char *caption,
                                     unsigned flags) {
      {
        const std::lock_guard lock{shown->mutex};
        shown->boxes.emplace_back(text != nullptr ? text : "",
                                  caption != nullptr ? caption : "");
      }
      return ShowMessageBox(text, caption, flags);
    });
  });
  return shown;
}

/** Waits for box number @p n (from 0) and closes it with Return. */
std::pair<std::string, std::string>
CloseBox(E2E::Program &program, ShownBoxes &shown, std::size_t n)
{
  if (!E2E::Program::WaitFor([&]{ return shown.Count() > n; }, 60s)) {
    ADD_FAILURE() << "no message box " << n << " after 60 s; caption on top: \""
                  << TopCaption(program) << "\"\n" << program.Log();
    return {"(no box)", ""};
  }
  const auto box = shown.Get(n);
  /* a message box is a form, not a widget dialog */
  const auto box_on_top = [&]{
    bool on_top = false;
    program.OnUI([&]{
      auto *main = UIGlobals::GetMainWindow();
      on_top = main != nullptr && main->GetTopDialog() != nullptr &&
        TopDialog() == nullptr;
    });
    return on_top;
  };
  EXPECT_TRUE(E2E::Program::WaitFor(box_on_top, 20s)) << box.first;
  EXPECT_EQ(TopCaption(program), box.second);
  program.Key(SDLK_RETURN);
  /* gone, or the next box is there already */
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    return shown.Count() > n + 1 || !box_on_top();
  }, 20s)) << box.first;
  return box;
}

std::uint64_t
LoggedFlightId(const std::string &logbook)
{
  for (const auto &e : ReadLogbook(Path{logbook.c_str()}))
    if (e.log_file == "654G6NG1.IGC")
      return e.weglide_flight_id;
  return 0;
}

} // namespace

/* "UploadIGCFile" without an account opens the "WeGlide" page; filled
   in there, the event opens "WeGlide Upload", whose "Upload Flight"
   sends the recorded flight to the stand-in service on 127.0.0.1 as a
   multipart form and notes the flight id in the log book.  A refused
   upload and a file gone from the list give their messages, the latter
   before anything is sent. */
TEST(ProgramWeGlide, UploadFromTheUploadList)
{
  FakeHttpServer server;
  server.Route("/v1/igcfile", Json(201, flight_reply));

  E2E::Program program;
  program.Profile("EnableFlightLogger", "0");
  program.Profile("WeGlideApiUrl", server.Url("/v1"));
  program.Profile("WeGlideAircraftType", "17");
  const std::string igc =
    program.AddFile(ZEPLOR_SHARED_DATA_DIR "/igc/654G6NG1.IGC", "igc");
  const std::string logbook = program.DataPath() + "/logbook.csv";
  {
    LogbookEntry entry;
    entry.takeoff = BrokenDateTime{2016, 5, 4, 10, 0, 0};
    entry.landing = BrokenDateTime{2016, 5, 4, 15, 30, 0};
    entry.log_file = "654G6NG1.IGC";
    entry.pilot = "Test Pilot";
    WriteLogbook(Path{logbook.c_str()}, {entry});
  }
  ASSERT_TRUE(program.Start()) << program.Log();
  auto shown = WatchMessageBoxes(program);

  RunEvent(program, "UploadIGCFile", "");
  ASSERT_TRUE(WaitForCaption(program, "WeGlide")) << program.Log();
  ASSERT_TRUE(program.OnUI([]{
    auto &panel = static_cast<WeGlideConfigPanel &>(TopDialog()->GetWidget());
    using Row = WeGlideConfigPanel::Row;
    static_cast<DataFieldBoolean &>(panel.GetDataField(Row::ENABLED)).ModifyValue(true);
    static_cast<DataFieldInteger &>(panel.GetDataField(Row::PILOT_ID)).SetAsInteger(4711);
    static_cast<DataFieldDate &>(panel.GetDataField(Row::PILOT_BIRTH_DATE))
      .SetValue(BrokenDate{1980, 2, 29});
  }));
  ClickButton(program, "Close");
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); }, 20s));
  {
    const auto profile = E2E::ReadProfile(program.DataPath() + "/profiles/default.prf");
    EXPECT_EQ(profile.at("WeGlideEnabled"), "1");
    EXPECT_EQ(profile.at("WeGlidePilotID"), "4711");
    EXPECT_EQ(profile.at("WeGlidePilotBirthDate"), "1980-02-29");
  }

  RunEvent(program, "UploadIGCFile", "");
  ASSERT_TRUE(WaitForCaption(program, "WeGlide Upload")) << program.Log();
  ClickButton(program, "Upload Flight");

  const auto result = CloseBox(program, *shown, 0);
  EXPECT_EQ(result.second, "WeGlide Upload");
  EXPECT_EQ(result.first,
            "Flight ID: 987654321\nDate: 2016-07-10\nUsername: Test Pilot (4711)\n"
            "Plane: Arcus M (17) / - (17)\nRegistration: D-KUGL, Comp. ID: GL");

  ASSERT_EQ(server.CountRequests(), 1u);
  const auto request = server.LastRequest();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/v1/igcfile");
  const std::string &body = request.body;
  const auto file = body.find("name=\"file\"; filename=\"654G6NG1.IGC\"");
  const auto user = body.find("name=\"user_id\"\r\n\r\n4711\r\n");
  const auto birth = body.find("name=\"date_of_birth\"\r\n\r\n1980-02-29\r\n");
  const auto aircraft = body.find("name=\"aircraft_id\"\r\n\r\n17\r\n");
  ASSERT_NE(file, std::string::npos);
  ASSERT_NE(user, std::string::npos);
  ASSERT_NE(birth, std::string::npos);
  ASSERT_NE(aircraft, std::string::npos);
  EXPECT_LT(file, user);
  EXPECT_LT(user, birth);
  EXPECT_LT(birth, aircraft);
  EXPECT_NE(body.find("HFDTE040516"), std::string::npos);

  EXPECT_EQ(LoggedFlightId(logbook), 987654321u);
  /* the pilot's data stays out of the log */
  EXPECT_EQ(program.Log().find("1980-02-29"), std::string::npos);

  /* refused by the service: its message, under "Error" */
  server.Route("/v1/igcfile",
               Json(422, R"({"detail":[{"msg":"flight already uploaded"}]})"));
  ASSERT_TRUE(WaitForCaption(program, "WeGlide Upload"));
  ClickButton(program, "Upload Flight");
  const auto refused = CloseBox(program, *shown, 1);
  EXPECT_EQ(refused.second, "Error");
  EXPECT_EQ(refused.first, "WeGlide status 422: flight already uploaded");
  EXPECT_EQ(server.CountRequests(), 2u);

  /* the file went after the list was built: nothing is sent */
  std::filesystem::remove(igc);
  ASSERT_TRUE(WaitForCaption(program, "WeGlide Upload"));
  ClickButton(program, "Upload Flight");
  const auto missing = CloseBox(program, *shown, 2);
  EXPECT_EQ(missing.second, "Error");
  EXPECT_EQ(missing.first.rfind("Failed to open " + igc, 0), 0u) << missing.first;
  EXPECT_EQ(server.CountRequests(), 2u);

  ASSERT_TRUE(WaitForCaption(program, "WeGlide Upload"));
  ClickButton(program, "Cancel");
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); }, 20s));
  EXPECT_EQ(program.Stop(), 0);
}

namespace {

const char *const task_list = R"([{"id":42,"name":"Alpen 300","distance":300.5,
  "kind":"TR","scoring_date":"2026-05-18","user":{"name":"Test Pilot"},
  "point_features":[{"properties":{"name":"Start"}},{"properties":{"name":"Turn"}},
                    {"properties":{"name":"Finish"}}]}])";

const char *const task_xml = R"(<Task type="RT">
 <Point type="Start"><Waypoint name="Start" id="0" comment=""><Location longitude="8.0" latitude="46.0"/></Waypoint>
  <ObservationZone type="Line" length="1000"/></Point>
 <Point type="Turn"><Waypoint name="Turn" id="0" comment=""><Location longitude="8.5" latitude="46.5"/></Waypoint>
  <ObservationZone type="Cylinder" radius="500"/></Point>
 <Point type="Finish"><Waypoint name="Finish" id="0" comment=""><Location longitude="8.0" latitude="46.1"/></Waypoint>
  <ObservationZone type="Cylinder" radius="500"/></Point>
</Task>)";

TaskManagerDialog &
Manager()
{
  return static_cast<TaskManagerDialog &>(TopDialog()->GetWidget());
}

PagerWidget &
WeGlideTab()
{
  return static_cast<PagerWidget &>(Manager().GetWidget(2));
}

std::vector<std::string>
WorkingNames(E2E::Program &program)
{
  std::vector<std::string> names;
  program.OnUI([&]{
    if (TaskManagerDialog *d = TaskManagerDialog::GetOpen())
      for (unsigned i = 0; i < d->GetTask().TaskSize(); ++i)
        names.push_back(d->GetTask().GetPoint(i)->GetWaypoint().name);
  });
  return names;
}

} // namespace

/* The task manager's "WeGlide" tab lists the pilot's tasks from the
   stand-in service; the one loaded becomes the edited task, on the
   "Turn Points" tab. */
TEST(ProgramWeGlide, TaskFromTheWeGlideTabBecomesTheEditedTask)
{
  FakeHttpServer server;
  server.Route("/v1/task", Json(200, task_list));
  server.Route("/v1/task/42", {.headers = {{"Content-Type", "application/xml"}},
                               .body = task_xml});
  server.Route("/v1/task/declaration/4711", Json(200, R"({"detail":"none"})"));

  E2E::Program program;
  program.Profile("EnableFlightLogger", "0");
  program.Profile("WeGlideApiUrl", server.Url("/v1"));
  program.Profile("WeGlideEnabled", "1");
  program.Profile("WeGlidePilotID", "4711");
  program.Profile("WeGlidePilotBirthDate", "1980-02-29");
  ASSERT_TRUE(program.Start()) << program.Log();

  RunEvent(program, "Setup", "Task");
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return TopCaption(program).starts_with("Task Manager");
  }, 30s)) << program.Log();

  /* the tab opens on its actions; "My Tasks" shows the list */
  std::vector<std::string> actions;
  ASSERT_TRUE(program.OnUI([&]{
    Manager().SetCurrent(2);
    auto &form = static_cast<RowFormWidget &>(WeGlideTab().GetWidget(0));
    EXPECT_EQ(WeGlideTab().GetCurrentIndex(), 0u);
    for (unsigned i = 0; i < form.GetRowCount(); ++i)
      actions.emplace_back(static_cast<const TextButtonRenderer &>(
        static_cast<Button &>(*form.GetRow(i).window).GetRenderer()).GetCaption());
  }));
  EXPECT_EQ(actions, (std::vector<std::string>{"Download Declaration", "My Tasks",
                                               "Declared Tasks", "Competitions Today",
                                               "Recent Scores"}));
  program.Post([]{
    auto &form = static_cast<RowFormWidget &>(WeGlideTab().GetWidget(0));
    static_cast<Button &>(*form.GetRow(1).window).Click();
  });

  ASSERT_TRUE(server.WaitForRequests(1, 30s));
  EXPECT_EQ(server.LastRequest().target, "/v1/task?user_id_in=4711");
  const auto loaded = [&]{
    bool enabled = false;
    program.OnUI([&]{
      if (TopDialog() == nullptr || WeGlideTab().GetCurrentIndex() != 1)
        return;
      auto &page = static_cast<ButtonPanelWidget &>(WeGlideTab().GetWidget(1));
      enabled = page.GetButtonPanel().GetButton(0).IsEnabled();
    });
    return enabled;
  };
  ASSERT_TRUE(E2E::Program::WaitFor(loaded, 30s)) << program.Log();

  program.Post([]{
    auto &page = static_cast<ButtonPanelWidget &>(WeGlideTab().GetWidget(1));
    static_cast<ListWidget &>(static_cast<TwoWidgets &>(page.GetWidget()).GetFirst())
      .ActivateCursor();
  });

  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return WorkingNames(program).size() == 3;
  }, 30s)) << program.Log();
  EXPECT_EQ(WorkingNames(program),
            (std::vector<std::string>{"Start", "Turn", "Finish"}));
  EXPECT_EQ(server.LastRequest().target, "/v1/task/42?cup=false&tsk=true");
  bool modified = false;
  unsigned tab = 99;
  program.OnUI([&]{
    modified = TaskManagerDialog::GetOpen()->GetModified();
    tab = Manager().GetCurrentIndex();
  });
  EXPECT_TRUE(modified);
  EXPECT_EQ(tab, 0u);

  /* the service has no declaration: "No task", the task stays */
  auto shown = WatchMessageBoxes(program);
  program.Post([]{
    Manager().SetCurrent(2);
    auto &form = static_cast<RowFormWidget &>(WeGlideTab().GetWidget(0));
    static_cast<Button &>(*form.GetRow(0).window).Click();
  });
  const auto none = CloseBox(program, *shown, 0);
  EXPECT_EQ(none, std::make_pair(std::string{"No task"}, std::string{"Error"}));
  EXPECT_EQ(server.LastRequest().target,
            "/v1/task/declaration/4711?cup=false&tsk=true");
  EXPECT_EQ(WorkingNames(program).size(), 3u);

  program.Key(SDLK_ESCAPE);
  EXPECT_EQ(program.Stop(), 0);
}

/* "ExportFlights": the selected flights go one after the other; the
   service refuses the second, and the summary says so. */
TEST(ProgramWeGlide, SelectedFlightsOfTheExportList)
{
  FakeHttpServer server;
  std::atomic<unsigned> n{0};
  server.Route("/v1/igcfile", [&n](const FakeHttpServer::Request &) {
    if (++n == 2)
      return Json(422, R"({"detail":[{"msg":"duplicate"}]})");
    return Json(201, flight_reply);
  });

  E2E::Program program;
  program.Profile("EnableFlightLogger", "0");
  program.Profile("WeGlideApiUrl", server.Url("/v1"));
  program.Profile("WeGlideEnabled", "1");
  program.Profile("WeGlidePilotID", "4711");
  program.Profile("WeGlidePilotBirthDate", "1980-02-29");
  program.Profile("WeGlideAircraftType", "17");
  for (const char *name : {"a.igc", "b.IGC", "c.igc"})
    program.AddFile(ZEPLOR_SHARED_DATA_DIR "/igc/654G6NG1.IGC", "igc", name);
  ASSERT_TRUE(program.Start()) << program.Log();
  auto shown = WatchMessageBoxes(program);

  RunEvent(program, "ExportFlights", "");
  ASSERT_TRUE(WaitForCaption(program, "Export flights")) << program.Log();
  /* the list as the pilot sees it: its rows and how many are selected */
  const auto list = [&]{
    std::pair<std::size_t, std::size_t> rows_selected{0, 0};
    program.OnUI([&]{
      if (auto *d = TopDialog())
        if (auto *f = dynamic_cast<FlightContainer *>(&d->GetWidget()))
          rows_selected = {f->GetList().GetItems().size(),
                           f->GetList().GetSelectedPaths().size()};
    });
    return rows_selected;
  };
  /* "Select all" selects the rows there are: the three flights first */
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return list().first == 3; }, 30s))
    << list().first << " rows, on top \"" << TopCaption(program) << "\"";
  ClickButton(program, "Select all");
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return list().second == 3; }, 30s))
    << list().second << " of " << list().first << " selected, on top \""
    << TopCaption(program) << "\"";
  ClickButton(program, "WeGlide Upload");

  std::vector<std::string> captions;
  for (std::size_t i = 0; i < 4; ++i)
    captions.push_back(CloseBox(program, *shown, i).second);
  EXPECT_EQ(captions, (std::vector<std::string>{"WeGlide Upload", "Error",
                                                "WeGlide Upload", "WeGlide Upload"}));
  EXPECT_EQ(shown->Get(1).first, "WeGlide status 422: duplicate");
  EXPECT_EQ(shown->Get(3).first, "Uploaded 2 file(s)\nFailed 1.");
  EXPECT_EQ(server.CountRequests(), 3u);

  ASSERT_TRUE(WaitForCaption(program, "Export flights"));
  ClickButton(program, "Back");
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); }, 20s));
  EXPECT_EQ(program.Stop(), 0);
}

/* A list page shown while WeGlide is off shows "No tasks" and asks
   nothing; a request still running when its page is left is ended. */
TEST(ProgramWeGlide, TaskListPagesAskOnlyWhileShownAndEnabled)
{
  FakeHttpServer server;
  server.Route("/v1/task/declaration", {.mode = FakeHttpServer::Mode::HANG_SILENT});

  E2E::Program program;
  program.Profile("EnableFlightLogger", "0");
  program.Profile("WeGlideApiUrl", server.Url("/v1"));
  program.Profile("WeGlidePilotID", "4711");
  program.Profile("WeGlidePilotBirthDate", "1980-02-29");
  ASSERT_TRUE(program.Start()) << program.Log();

  RunEvent(program, "Setup", "Task");
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return TopCaption(program).starts_with("Task Manager");
  }, 30s)) << program.Log();

  const auto list_state = [&](unsigned page_index) {
    std::pair<unsigned, bool> state{0, true};
    program.OnUI([&]{
      auto &page = static_cast<ButtonPanelWidget &>(WeGlideTab().GetWidget(page_index));
      auto &list = static_cast<ListWidget &>(
        static_cast<TwoWidgets &>(page.GetWidget()).GetFirst());
      state = {list.GetList().GetLength(),
               page.GetButtonPanel().GetButton(0).IsEnabled()};
    });
    return state;
  };

  ASSERT_TRUE(program.OnUI([]{
    Manager().SetCurrent(2);
    WeGlideTab().SetCurrent(2);
  }));
  /* one row "No tasks", "Load" off, nothing asked */
  EXPECT_EQ(list_state(2), std::make_pair(1u, false));
  EXPECT_EQ(server.CountRequests(), 0u);

  /* switched on: the page asks when it is shown again */
  ASSERT_TRUE(program.OnUI([]{
    GetComputerSettings().logger.weglide.enabled = true;
    WeGlideTab().SetCurrent(0);
    WeGlideTab().SetCurrent(2);
  }));
  ASSERT_TRUE(server.WaitForRequests(1, 30s));
  EXPECT_EQ(server.LastRequest().target, "/v1/task/declaration");
  std::size_t running = 0;
  ASSERT_TRUE(program.OnCurl([&](CurlGlobal &curl){ running = curl.CountRequests(); }));
  EXPECT_EQ(running, 1u);

  /* leaving the page ends its request */
  ASSERT_TRUE(program.OnUI([]{ WeGlideTab().SetCurrent(0); }));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    program.OnCurl([&](CurlGlobal &curl){ running = curl.CountRequests(); });
    return running == 0;
  }, 20s));

  program.Key(SDLK_ESCAPE);
  EXPECT_EQ(program.Stop(), 0);
}

/* The plane editor's "WeGlide Type" row picks from the service's
   aircraft types, downloaded (and cached) on first use; the row below
   names the chosen type. */
TEST(ProgramWeGlide, PlaneEditorPicksTheAircraftType)
{
  FakeHttpServer server;
  server.Route("/v1/aircraft",
               Json(200, R"([{"id":17,"name":"Arcus M"},{"id":3,"name":"ASK 21"}])"));

  E2E::Program program;
  program.Profile("EnableFlightLogger", "0");
  program.Profile("WeGlideApiUrl", server.Url("/v1"));
  ASSERT_TRUE(program.Start()) << program.Log();

  RunEvent(program, "Setup", "Plane");
  ASSERT_TRUE(WaitForCaption(program, "Planes")) << program.Log();
  program.Post([]{ TopDialog()->GetButtonPanel().GetButton(0).Click(); });
  ASSERT_TRUE(WaitForCaption(program, "Plane Details"));

  constexpr unsigned WEGLIDE_TYPE = 11, WEGLIDE_NAME = 12;
  std::string name;
  program.OnUI([&]{
    name = static_cast<RowFormWidget &>(TopDialog()->GetWidget())
      .GetControl(WEGLIDE_NAME).GetText();
  });
  EXPECT_EQ(name, "-");

  program.Post([]{
    static_cast<RowFormWidget &>(TopDialog()->GetWidget())
      .GetControl(WEGLIDE_TYPE).BeginEditing();
  });
  ASSERT_TRUE(WaitForCaption(program, "Select WeGlide Type")) << program.Log();
  EXPECT_EQ(server.CountRequests(), 1u);
  /* sorted by name: "ASK 21", then "Arcus M" */
  program.Key(SDLK_DOWN);
  program.Key(SDLK_RETURN);
  ASSERT_TRUE(WaitForCaption(program, "Plane Details"));

  int type = -1;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      auto &rows = static_cast<RowFormWidget &>(TopDialog()->GetWidget());
      type = rows.GetValueInteger(WEGLIDE_TYPE);
      name = rows.GetControl(WEGLIDE_NAME).GetText();
    });
    return type == 17;
  }, 20s));
  EXPECT_EQ(name, "Arcus M");
  EXPECT_TRUE(std::filesystem::exists(program.DataPath() +
                                      "/../cache/Zeplor/weglide-aircraft-v1.json"));

  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(WaitForCaption(program, "Planes"));
  program.Key(SDLK_ESCAPE);
  EXPECT_EQ(program.Stop(), 0);
}

/* After a flight came from a recorder, the program asks whether to
   upload it; on Yes the new file goes to the service. */
TEST(ProgramWeGlide, QuestionAfterARecorderDownload)
{
  using Emulator = DevicePeer::VolksloggerEmulator;
  DevicePeer::Pty pty;
  Emulator emulator;
  emulator.directory = Emulator::MakeDirectory({true});
  emulator.flights = {Emulator::MakeFlight(30)};
  DevicePeer::EmulatorPeerThread<Emulator> peer{pty.GetMaster(), emulator};

  FakeHttpServer server;
  server.Route("/v1/igcfile", Json(201, flight_reply));

  E2E::Program program;
  program.Profile("EnableFlightLogger", "0");
  program.ProfileUtc();
  program.Profile("Port2Type", "serial");
  program.Profile("Port2Path", pty.GetSlavePath());
  program.Profile("Port2BaudRate", "38400");
  program.Profile("DeviceB", "Volkslogger");
  program.Profile("WeGlideApiUrl", server.Url("/v1"));
  program.Profile("WeGlideEnabled", "1");
  program.Profile("WeGlidePilotID", "4711");
  program.Profile("WeGlidePilotBirthDate", "1980-02-29");
  program.Profile("WeGlideAircraftType", "17");
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(E2E::WaitForSlot(program, 1)) << program.Log();

  /* the download of the device list, the question answered Yes and
     every other box No; posted, since it may take longer than a call */
  struct State {
    std::mutex mutex;
    std::vector<std::string> boxes;
    std::atomic_bool done{false};
  };
  auto state = std::make_shared<State>();
  ASSERT_TRUE(program.Post([state]{
    decltype(show_message_box)::Scoped answer{
      show_message_box, [state](const char *text, const char *, unsigned) {
        const std::string t{text};
        {
          const std::lock_guard lock{state->mutex};
          state->boxes.push_back(t);
        }
        return t == "Do you want to upload this flight to WeGlide?" ? IDYES : 0;
      }};
    decltype(pick_flight_to_download)::Scoped pick{
      pick_flight_to_download,
      [](const char *, const std::vector<std::string> &,
         unsigned selected) -> std::optional<unsigned> { return selected; }};

    DeviceDescriptor &slot = (*backend_components->devices)[1];
    if (slot.Reserve()) {
      NullOperationEnvironment env;
      const DeviceBorrowGuard guard{slot, env};
      run_interactive_flight_download(slot, env);
    }
    state->done = true;
  }));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return state->done.load(); }, 90s))
    << program.Log();
  std::vector<std::string> boxes;
  {
    const std::lock_guard lock{state->mutex};
    boxes = state->boxes;
  }

  ASSERT_EQ(boxes.size(), 3u) << program.Log();
  EXPECT_EQ(boxes[0], "Do you want to upload this flight to WeGlide?");
  EXPECT_EQ(boxes[1].rfind("Flight ID: 987654321\n", 0), 0u) << boxes[1];
  EXPECT_EQ(boxes[2], "Do you want to download another flight?");
  ASSERT_EQ(server.CountRequests(), 1u);
  EXPECT_NE(server.LastRequest().body.find(
              "name=\"file\"; filename=\"2026-07-01-GCS-3LG-01.igc\""),
            std::string::npos);
  EXPECT_EQ(program.Stop(), 0);
}
