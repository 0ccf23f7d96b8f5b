#include "support/DialogProbe.hpp"
#include "support/ProgramHarness.hpp"
#include "DeviceDriver/Peer/Pty.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Controls/Frame.hpp"
#include "Forms/Form/Form.hpp"
#include "Forms/UIGlobals.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/Input/InputEvents.hpp"
#include "Shell/Input/MenuBar.hpp"
#include "Shell/MainTimer.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/PopupMessage.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

using namespace std::chrono_literals;

using E2E::PopupText;

namespace {

std::string
WriteInputFile(E2E::Program &program, const std::string &text)
{
  const auto folder = std::filesystem::path(program.DataPath()) / "input";
  std::filesystem::create_directories(folder);
  const auto path = folder / "test.zpi";
  std::ofstream(path) << text;
  return path.string();
}

/** The open message box's text and its focused button's caption; empty
    without one. */
std::pair<std::string, std::string>
Question(E2E::Program &program)
{
  std::pair<std::string, std::string> q;
  program.OnUI([&] {
    auto *main = UIGlobals::GetMainWindow();
    auto *form = main != nullptr
      ? dynamic_cast<WndForm *>(main->GetTopDialog()) : nullptr;
    if (form == nullptr)
      return;
    /* the text frame spans the top of the client area */
    auto &client = form->GetClientAreaWindow();
    if (const auto *frame = dynamic_cast<const WndFrame *>(
          client.ChildAt({int(client.GetSize().width / 2), 1})))
      q.first = frame->GetText();
    if (auto *b = dynamic_cast<Button *>(main->GetFocusedWindow()))
      if (const auto *r = dynamic_cast<const TextButtonRenderer *>(&b->GetRenderer()))
        q.second = std::string(r->GetCaption());
  });
  return q;
}

/** Waits for a message box captioned @p caption; its text and focused
    button. */
std::pair<std::string, std::string>
WaitForQuestion(E2E::Program &program, const std::string &caption)
{
  E2E::Program::WaitFor([&] { return E2E::TopCaption(program) == caption; }, 20s);
  return E2E::TopCaption(program) == caption ? Question(program)
                                             : std::pair<std::string, std::string>{};
}

bool
WaitForNoDialog(E2E::Program &program)
{
  return E2E::Program::WaitFor([&] { return E2E::TopCaption(program).empty(); }, 20s);
}

std::size_t
Count(const std::string &text, const std::string &what)
{
  std::size_t n = 0;
  for (auto p = text.find(what); p != text.npos; p = text.find(what, p + 1))
    ++n;
  return n;
}

/** Whether menu button @p i shows @p caption. */
bool
MenuButtonShows(E2E::Program &program, unsigned i, std::string_view caption)
{
  bool shows = false;
  program.OnUI([&] {
    const auto *w = GetMainWindow();
    const MenuBar *bar = w != nullptr ? w->GetMenuBar() : nullptr;
    if (bar == nullptr)
      return;
    const auto &b = bar->GetButton(i);
    if (!b.IsDefined() || !b.IsVisible() || !b.HasRenderer())
      return;
    const auto *r = dynamic_cast<const TextButtonRenderer *>(&b.GetRenderer());
    shows = r != nullptr && r->GetCaption() == caption;
  });
  return shows;
}

} // namespace

TEST(ProgramInput, FileBindingsRunFromKeysAndTheMenuTimesOut)
{
  E2E::Program program;
  const std::string path = WriteInputFile(program,
    "mode=default\ntype=key\ndata=F5\nevent=StatusMessage Hello\n\n"
    "mode=Menu\ntype=label\nlocation=5\nlabel=Close\nevent=Mode default\n");
  program.Profile("InputFileList", path);
  program.Profile("MenuTimeout", "4");  /* 2 s */
  ASSERT_TRUE(program.Start()) << program.Log();
  EXPECT_EQ(Count(program.Log(), "Input events file loaded: " + path), 1u);

  program.Key(SDLK_F5);
  EXPECT_TRUE(E2E::Program::WaitFor([&] {
    return PopupText(program).find("Hello") != std::string::npos;
  }, 10s)) << PopupText(program);

  /* a double click on the map opens the file's "Menu" mode */
  const PixelPoint centre{400, 240};
  program.Click(centre);
  program.Click(centre);
  EXPECT_TRUE(E2E::Program::WaitFor([&] {
    return MenuButtonShows(program, 5, "Close");
  }, 10s));
  bool menu = false;
  program.OnUI([&] { menu = InputEvents::IsMode("Menu"); });
  EXPECT_TRUE(menu);

  /* and closes by itself */
  EXPECT_TRUE(E2E::Program::WaitFor([&] {
    return !MenuButtonShows(program, 5, "Close");
  }, 10s));
  program.OnUI([&] { menu = InputEvents::IsDefaultMode(); });
  EXPECT_TRUE(menu);

  EXPECT_EQ(program.Stop(), 0);
}

TEST(ProgramInput, GpsConnectionWaitRunsItsBindingOnce)
{
  E2E::Program program;
  const std::string path = WriteInputFile(program,
    "mode=default\ntype=gce\ndata=GPS_CONNECTION_WAIT\n"
    "event=StatusMessage Waiting for the GPS\n");
  program.Profile("InputFileList", path);
  /* the main timer's state lasts as long as the process: an earlier
     program of this test process may have raised the wait already */
  GetMainTimerState() = MainTimerState{};
  ASSERT_TRUE(program.Start()) << program.Log();

  /* device A connects but sends nothing */
  EXPECT_TRUE(E2E::Program::WaitFor([&] {
    return PopupText(program).find("Waiting for the GPS") != std::string::npos;
  }, 20s)) << PopupText(program);

  /* no second time, while the device stays silent: watch the pop-up
     until well after the message has gone */
  unsigned shown = 1, most = 0;
  bool present = true;
  for (unsigned i = 0; i < 80; ++i) {
    const std::size_t n = Count(PopupText(program), "Waiting for the GPS");
    most = std::max(most, unsigned(n));
    if (n > 0 && !present)
      ++shown;
    present = n > 0;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(shown, 1u);
  EXPECT_LE(most, 1u);

  EXPECT_EQ(program.Stop(), 0);
}

/* an event file's "Run" and "RunLuaFile" behind a key: a question that
   names the program, "No" under Enter, asked once per program */
TEST(ProgramInput, RunAndRunLuaFileFromAFileAskFirst)
{
  E2E::Program program;
  const auto data = std::filesystem::path(program.DataPath());
  const auto marks = data / "marks";
  const auto script = data / "mark.sh";
  std::ofstream(script) << "#!/bin/sh\necho run >> " << marks.string() << "\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  std::filesystem::create_directories(data / "lua");
  std::ofstream(data / "lua" / "inside.lua") << "print('inside script ran')\n";
  std::ofstream(data / "outside.lua") << "print('outside script ran')\n";

  const std::string path = WriteInputFile(program,
    "mode=default\ntype=key\ndata=F5\nevent=Run " + script.string() + "\n\n"
    "mode=default\ntype=key\ndata=F6\nevent=RunLuaFile " +
    (data / "outside.lua").string() + "\n\n"
    "mode=default\ntype=key\ndata=F7\nevent=RunLuaFile inside.lua\n");
  program.Profile("InputFileList", path);
  ASSERT_TRUE(program.Start()) << program.Log();
  const auto lines = [&] {
    std::ifstream in(marks);
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);)
      ++n;
    return n;
  };
  const std::string question = "Start the program \"" + script.string() + "\"?";
  const std::string refused = "Run " + script.string() +
    ": not started, the pilot did not agree";

  /* Escape and Enter start nothing */
  for (const unsigned key : {unsigned(SDLK_ESCAPE), unsigned(SDLK_RETURN)}) {
    program.Key(SDLK_F5);
    EXPECT_EQ(WaitForQuestion(program, "Run"),
              (std::pair<std::string, std::string>{question, "No"}));
    const std::size_t before = Count(program.Log(), refused);
    program.Key(key);
    EXPECT_TRUE(E2E::Program::WaitFor([&] {
      return Count(program.Log(), refused) > before;
    })) << key;
    EXPECT_TRUE(WaitForNoDialog(program));
  }
  EXPECT_EQ(lines(), 0u);

  /* "Yes" starts it; the next press does not ask again (the question
     would stop the second mark) */
  program.Key(SDLK_F5);
  EXPECT_EQ(WaitForQuestion(program, "Run").first, question);
  program.Key(SDLK_LEFT);
  EXPECT_EQ(Question(program).second, "Yes");
  program.Key(SDLK_RETURN);
  EXPECT_TRUE(E2E::Program::WaitFor([&] { return lines() == 1; }));
  program.Key(SDLK_F5);
  EXPECT_TRUE(E2E::Program::WaitFor([&] { return lines() == 2; }))
    << E2E::TopCaption(program);

  /* a script outside the lua folder is refused and the pilot told */
  program.Key(SDLK_F6);
  const auto outside = WaitForQuestion(program, "RunLuaFile");
  EXPECT_NE(outside.first.find("Only scripts in the lua folder"), std::string::npos)
    << outside.first;
  program.Key(SDLK_RETURN);
  EXPECT_TRUE(WaitForNoDialog(program));
  EXPECT_EQ(Count(program.Log(), "RunLuaFile refused: " +
                  (data / "outside.lua").string() + " is outside the lua folder"), 1u);

  /* one inside it asks too */
  program.Key(SDLK_F7);
  EXPECT_EQ(WaitForQuestion(program, "RunLuaFile"),
            (std::pair<std::string, std::string>{
              "Run the Lua script \"inside.lua\"?", "No"}));
  program.Key(SDLK_LEFT);
  program.Key(SDLK_RETURN);
  EXPECT_TRUE(E2E::Program::WaitFor([&] {
    return Count(program.Log(), "inside script ran") == 1;
  })) << program.Log();

  EXPECT_EQ(Count(program.Log(), "outside script ran"), 0u);
  EXPECT_EQ(program.Stop(), 0);
}

/* a sentence to the FLARM from an event file asks first, from its key
   as from a glide-computer event ("No" the default, a yes once per
   sentence); a script cannot send one */
TEST(ProgramInput, SentencesToTheInstrumentsNeedThePilot)
{
  DevicePeer::Pty pty;
  E2E::Program program;
  program.Profile("PortType", "serial");
  program.Profile("PortPath", pty.GetSlavePath());
  program.Profile("PortBaudRate", "9600");
  const auto lua = std::filesystem::path(program.DataPath()) / "lua";
  std::filesystem::create_directories(lua);
  std::ofstream(lua / "init.lua")
    << "for _, e in ipairs({'SendNMEA', 'SendNMEAPort1', 'SendNMEAPort2'}) do\n"
       "  local ok, err = pcall(zeplor.fire_legacy_event, e, 'PFLAC,S,NMEAOUT,0')\n"
       "  print('fired ' .. e .. ': ' .. tostring(ok) .. ' ' .. tostring(err))\n"
       "end\n";
  const std::string path = WriteInputFile(program,
    "mode=default\ntype=gce\ndata=TAKEOFF\nevent=SendNMEAPort1 PFLAC,S,NMEAOUT,0\n\n"
    "mode=default\ntype=key\ndata=F6\nevent=SendNMEAPort1 PFLAC,R,ID\n");
  program.Profile("InputFileList", path);
  ASSERT_TRUE(program.Start()) << program.Log();
  EXPECT_TRUE(E2E::Program::WaitFor([&] {
    return Count(program.Log(), "fired SendNMEAPort2") == 1;
  })) << program.Log();
  for (const char *e : {"SendNMEA", "SendNMEAPort1", "SendNMEAPort2"})
    EXPECT_EQ(Count(program.Log(), std::string("fired ") + e + ": false") , 1u) << e;
  EXPECT_EQ(Count(program.Log(), "is not available to scripts"), 3u) << program.Log();

  std::string received;
  const auto receive = [&](const std::string &sentence) {
    return E2E::Program::WaitFor([&] {
      received += pty.Receive(256, 100);
      return received.find(E2E::WithChecksum(sentence) + "\r\n") != received.npos;
    }, 20s);
  };
  const auto takeoff = [&] {
    program.OnUI([] { InputEvents::QueueGlideComputerEvent("TAKEOFF"); });
    return WaitForQuestion(program, "Send to device");
  };

  /* the computer's event asks, "No" the default; so does the file's
     key, and after its yes it sends, also at the next press */
  EXPECT_EQ(takeoff(), (std::pair<std::string, std::string>{
              "Send \"PFLAC,S,NMEAOUT,0\" to device A?", "No"}));
  program.Key(SDLK_RETURN);
  EXPECT_TRUE(WaitForNoDialog(program));
  const std::pair<std::string, std::string> f6{
    "Send \"PFLAC,R,ID\" to device A?", "No"};
  program.Key(SDLK_F6);
  EXPECT_EQ(WaitForQuestion(program, "Send to device"), f6);
  program.Key(SDLK_ESCAPE);
  EXPECT_TRUE(WaitForNoDialog(program));
  program.Key(SDLK_F6);
  EXPECT_EQ(WaitForQuestion(program, "Send to device"), f6);
  program.Key(SDLK_LEFT);
  program.Key(SDLK_RETURN);
  EXPECT_TRUE(receive("PFLAC,R,ID")) << received << program.Log();
  EXPECT_EQ(Count(received, "PFLAC,R,ID"), 1u) << received;
  program.Key(SDLK_F6);
  received.clear();
  EXPECT_TRUE(receive("PFLAC,R,ID")) << received << program.Log();
  EXPECT_EQ(received.find("NMEAOUT"), received.npos) << received;

  /* after a yes it goes out */
  EXPECT_FALSE(takeoff().first.empty());
  program.Key(SDLK_LEFT);
  program.Key(SDLK_RETURN);
  EXPECT_TRUE(receive("PFLAC,S,NMEAOUT,0")) << received << program.Log();

  EXPECT_EQ(program.Stop(), 0);
}
