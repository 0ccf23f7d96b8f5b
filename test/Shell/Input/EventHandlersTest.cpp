#include "Shell/Components.hpp"
#include "Shell/Input/EventOrigin.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "Shell/Input/InputEvents.hpp"
#include "Shell/Input/InputNames.hpp"

#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/SystemSettings.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "support/LogWatch.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

namespace {

/* The handlers without a main window: the settings, the profile, the
   messages and the seams are what they change. */
class EventHandlersTest : public testing::Test {
protected:
  Strings messages;
  Strings seams;
  Hook<void(const char *, const char *)>::Scoped status{add_status_message,
    [this](const char *text, const char *data) {
      messages.emplace_back(data != nullptr ? std::string(text) + "|" + data
                                            : std::string(text));
    }};
  UISettings saved_ui = GetUISettings();

  void TearDown() override {
    InputEvents::ForgetPilotAnswers();
    GetUISettings() = saved_ui;
    for (const char *e : {"Setup", "Exit", "RunLuaFile", "Traffic", "QuickMenu",
                          "AdjustVarioFilter"})
      InputEvents::InstallEventSeam(e, {});
  }

  static void Run(const char *event, const char *argument) {
    auto handler = InputEvents::FindEventHandler(event);
    ASSERT_NE(handler, nullptr) << event;
    handler(argument);
  }

  void Record(const char *event) {
    InputEvents::InstallEventSeam(event, [this, event](std::string_view a) {
      seams.push_back(std::string(event) + " " + std::string(a));
    });
  }

  static MapSettings &Map() { return GetUISettings().map; }
};

} // namespace

TEST_F(EventHandlersTest, SnailTrailToggleCyclesThroughFourValues)
{
  Map().trail.length = 2;
  Run("SnailTrail", "show");
  for (int i = 0; i < 4; ++i)
    Run("SnailTrail", "toggle");
  EXPECT_EQ(Map().trail.length, 2);
  Run("SnailTrail", "full");
  Run("SnailTrail", "show");
  Run("SnailTrail", "off");
  Run("SnailTrail", "show");
  EXPECT_EQ(messages, (Strings{"Short snail trail", "Full snail trail",
                               "Snail trail off"}));
}

TEST_F(EventHandlersTest, TerrainTopography)
{
  const struct {
    bool topography, terrain;
    const char *argument;
    bool new_topography, new_terrain;
    const char *message;
  } cases[] = {
    {true, true, "toggle", false, false, "Topography/Terrain|Off / Off"},
    {false, false, "toggle", true, false, "Topography/Terrain|On / Off"},
    {true, false, "toggle", false, true, "Topography/Terrain|Off / On"},
    {false, true, "toggle", true, true, "Topography/Terrain|On / On"},
    {true, false, "show", true, false, "Topography/Terrain|\r\nOn / Off"},
    {true, true, "terrain toggle", true, false, "Terrain hidden"},
    {true, false, "topology off", false, false, "Topography hidden"},
    {false, false, "topography on", true, false, "Topography shown"},
    {false, false, "terrain on", false, true, "Terrain shown"},
  };
  for (const auto &c : cases) {
    messages.clear();
    Map().topography_enabled = c.topography;
    Map().terrain.enable = c.terrain;
    Run("TerrainTopology", c.argument);
    EXPECT_EQ(Map().topography_enabled, c.new_topography) << c.argument;
    EXPECT_EQ(Map().terrain.enable, c.new_terrain) << c.argument;
    EXPECT_EQ(messages, (Strings{c.message})) << c.argument;
    EXPECT_STREQ(Profile::Get("DrawTerrain"), c.new_terrain ? "1" : "0");
    EXPECT_STREQ(Profile::Get("DrawTopology"), c.new_topography ? "1" : "0");
  }
}

TEST_F(EventHandlersTest, DeclutterLabels)
{
  Map().waypoint.label_selection = 4;
  Run("DeclutterLabels", "toggle");
  EXPECT_EQ(Map().waypoint.label_selection, 0);
  Run("DeclutterLabels", "show");
  Run("DeclutterLabels", "task+airfields");
  EXPECT_EQ(Map().waypoint.label_selection, 4);
  EXPECT_STREQ(Profile::Get("WayPointLabelSelection"), "4");
  Run("DeclutterLabels", "show");
  EXPECT_EQ(messages, (Strings{"Waypoint labels: All",
                               "Waypoint labels: Task & Airfields"}));
}

TEST_F(EventHandlersTest, TextSize)
{
  const struct {
    unsigned before;
    const char *argument;
    unsigned after;
  } cases[] = {
    {80, "down", 75}, {79, "down", 75}, {75, "down", 75}, {77, "smaller", 75},
    {198, "up", 200}, {200, "larger", 200}, {100, "up", 105}, {100, "other", 100},
  };
  for (const auto &c : cases) {
    messages.clear();
    GetUISettings().scale = c.before;
    Run("TextSize", c.argument);
    EXPECT_EQ(GetUISettings().scale, c.after) << c.before << " " << c.argument;
    if (std::string_view(c.argument) == "other")
      EXPECT_TRUE(messages.empty());
    else
      EXPECT_EQ(messages, (Strings{"Text size: " + std::to_string(c.after) + " %"}));
  }
}

TEST_F(EventHandlersTest, DarkModeAndGeometry)
{
  GetUISettings().dark_mode = 1;
  Run("DarkMode", "show");
  EXPECT_EQ(GetUISettings().dark_mode, 1);
  Run("DarkMode", "toggle");
  EXPECT_EQ(GetUISettings().dark_mode, 2);
  Run("DarkMode", "toggle");
  EXPECT_EQ(GetUISettings().dark_mode, 0);
  EXPECT_STREQ(Profile::Get("DarkMode"), "0");

  auto &geometry = GetUISettings().info_boxes.geometry;
  geometry = InfoBoxSettings::Geometry(0);
  Run("InfoBoxGeometry", "next");
  EXPECT_EQ(unsigned(geometry), 23u);
  Run("InfoBoxGeometry", "previous");
  Run("InfoBoxGeometry", "previous");
  EXPECT_EQ(unsigned(geometry), 15u);  /* wraps to the last of the list */
  geometry = InfoBoxSettings::Geometry(3);    /* retired: not in the list */
  Run("InfoBoxGeometry", "show");
  Run("InfoBoxGeometry", "toggle");
  EXPECT_EQ(unsigned(geometry), 23u);

  EXPECT_EQ(messages, (Strings{"Dark mode: On", "Dark mode: Auto",
                               "Dark mode: Off",
                               "InfoBox geometry: 10 Split",
                               "InfoBox geometry: 8 Split",
                               "InfoBox geometry: 4 Bottom or Right",
                               "InfoBox geometry: Unknown",
                               "InfoBox geometry: 10 Split"}));
}

TEST_F(EventHandlersTest, AirspaceLabelsAndRings)
{
  Map().airspace.label_selection = 1;
  Run("AirspaceLabels", "toggle");
  Run("AirspaceLabels", "show");
  Run("AirspaceLabels", "all");
  EXPECT_EQ(Map().airspace.label_selection, 1);
  EXPECT_STREQ(Profile::Get("AirspaceLabelSelection"), "1");

  Map().show_distance_rings = false;
  Run("DistanceRings", "toggle");
  Run("DistanceRings", "show");
  EXPECT_TRUE(Map().show_distance_rings);
  EXPECT_EQ(messages, (Strings{"Airspace labels hidden", "Airspace labels off",
                               "Airspace labels shown", "Distance rings on"}));
}

TEST_F(EventHandlersTest, Sounds)
{
  auto &vario = GetUISettings().vario_sound;
  unsigned applied = 0;
  Hook<void(const VarioSoundSettings &)>::Scoped apply{
    InputEvents::apply_vario_sound_settings,
    [&](const VarioSoundSettings &) { ++applied; }};

  vario.volume = 60;
  Run("VarioVolume", "mute");
  EXPECT_EQ(vario.volume, 0);
  Run("VarioVolume", "mute");
  EXPECT_EQ(vario.volume, 60);
  EXPECT_STREQ(Profile::Get("SoundVolume"), "60");

  vario.volume = 5;
  Run("VarioVolume", "down");
  EXPECT_EQ(vario.volume, 0);
  Run("VarioVolume", "up");
  EXPECT_EQ(vario.volume, 65);  /* the remembered 60, then 5 more */
  vario.volume = 97;
  Run("VarioVolume", "+");
  EXPECT_EQ(vario.volume, 100);
  Run("VarioVolume", "show");
  EXPECT_EQ(messages, (Strings{"Volume|100"}));
  EXPECT_EQ(applied, 5u);

  auto &deadband = GetUISettings().sound.sound_deadband;
  deadband = 40;
  Profile::Remove("SoundDeadband");
  Run("AudioDeadband", "+");
  EXPECT_EQ(deadband, 40);
  EXPECT_EQ(Profile::Get("SoundDeadband"), nullptr);
  Run("AudioDeadband", "-");
  EXPECT_EQ(deadband, 39);
  EXPECT_STREQ(Profile::Get("SoundDeadband"), "39");

  vario.enabled = true;
  Run("Sounds", "toggle");
  EXPECT_FALSE(vario.enabled);
  EXPECT_STREQ(Profile::Get("AudioVario2"), "0");
  messages.clear();
  Run("Sounds", "show");
  EXPECT_EQ(messages, (Strings{"Vario sounds off"}));

  std::vector<std::string> played;
  Hook<void(const char *)>::Scoped play{play_resource,
    [&](const char *name) { played.emplace_back(name); }};
  Run("Beep", "anything");
  Run("PlaySound", "IDR_WAV_TONE");
  EXPECT_EQ(played, (Strings{"IDR_WAV_CLEAR", "IDR_WAV_TONE"}));
}

TEST_F(EventHandlersTest, QuickMenuPhaseIsCaseSensitive)
{
  InputEvents::SetQuickMenuPhase(InputEvents::QuickMenuPhase::GROUND);
  Run("QuickMenuPhase", "Flight");
  EXPECT_EQ(InputEvents::GetQuickMenuPhase(), InputEvents::QuickMenuPhase::GROUND);
  Run("QuickMenuPhase", "flight");
  EXPECT_EQ(InputEvents::GetQuickMenuPhase(), InputEvents::QuickMenuPhase::FLIGHT);
  Run("QuickMenuPhase", "all");
  EXPECT_EQ(InputEvents::GetQuickMenuPhase(), InputEvents::QuickMenuPhase::ALL);
}

/* The dialogs come through their seams; the follow-up step runs for
   every argument. */
TEST_F(EventHandlersTest, SetupOpensNamedDialogsOnly)
{
  Record("Setup");
  Run("Setup", "Nothing");
  Run("Setup", "Basic");
  /* no replay controller: no replay dialog */
  Run("Setup", "Replay");
  EXPECT_EQ(seams, (Strings{"Setup Basic"}));

  TestUtil::LogWatch log;
  InputEvents::InstallEventSeam("Setup", {});
  Run("Setup", "Wind");
  EXPECT_EQ(log.Count("Input event Setup Wind: not available"), 1u);
}

/* a dialog of its own for one argument comes before the event's seam */
TEST_F(EventHandlersTest, ArgumentSeamComesFirst)
{
  Record("Setup");
  Record("Setup Basic");
  EXPECT_TRUE(InputEvents::RunEventSeam("Setup", "Basic"));
  EXPECT_TRUE(InputEvents::RunEventSeam("Setup", "Wind"));
  InputEvents::InstallEventSeam("Setup Basic", {});
  EXPECT_TRUE(InputEvents::RunEventSeam("Setup", "Basic"));
  EXPECT_EQ(seams, (Strings{"Setup Basic Basic", "Setup Wind", "Setup Basic"}));
}

TEST_F(EventHandlersTest, ExitWithoutTheQuitQuestionOpensThePowerDialog)
{
  Record("Exit");
  const bool behaviour = GetSystemSettings().zeplor_behaviour;
  GetSystemSettings().zeplor_behaviour = false;
  Run("Exit", "quit");
  GetSystemSettings().zeplor_behaviour = behaviour;
  EXPECT_EQ(seams, (Strings{"Exit quit"}));
}

namespace {

/* the questions and boxes that handlers show, answered by a test */
struct Boxes {
  Strings texts;
  std::vector<unsigned> flags;
  int answer = 0;
  decltype(show_message_box)::Scoped hook{show_message_box,
    [this](const char *text, const char *caption, unsigned f) {
      texts.push_back(std::string(caption) + ": " + text);
      flags.push_back(f);
      return answer;
    }};
};

constexpr unsigned QUESTION = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;

} // namespace

TEST_F(EventHandlersTest, RunLuaFileRunsOnlyScriptsOfTheLuaFolderAfterAYes)
{
  Record("RunLuaFile");
  Boxes boxes;
  Run("RunLuaFile", "notes.txt");
  EXPECT_EQ(boxes.texts, (Strings{"RunLuaFile: RunLuaFile expects *.lua parameter"}));

  TestUtil::LogWatch log;
  const TestUtil::TempDir dir{"lua-event"};
  SetSingleDataPath(dir.c_str());
  const auto folder = dir.Get() / "lua";
  std::filesystem::create_directories(folder / "sub");
  for (const auto &file : {folder / "z.lua", folder / "sub" / "y.lua",
                           dir.Get() / "x.lua"})
    std::ofstream(file) << "\n";
  std::filesystem::create_symlink("../x.lua", folder / "link.lua");
  const auto inside = std::filesystem::weakly_canonical(folder);

  /* outside the folder nothing runs, whoever fires it; the pilot is
     told why */
  for (const bool pilot : {true, false}) {
    SCOPED_TRACE(pilot);
    boxes.texts.clear();
    const InputEvents::ScopeEventOrigin origin{pilot};
    const Strings outside{"/abs/script.lua", "../x.lua",
                          folder.string() + "/../x.lua",
                          folder.string() + "x.lua", "link.lua",
                          "sub/../../x.lua"};
    for (const std::string &name : outside) {
      Run("RunLuaFile", name.c_str());
      EXPECT_EQ(log.Count("RunLuaFile refused: " + name +
                          " is outside the lua folder"), pilot ? 1u : 2u) << name;
    }
    EXPECT_EQ(boxes.texts.size(), pilot ? outside.size() : 0u);
    if (!boxes.texts.empty()) {
      EXPECT_EQ(boxes.texts.front(),
                "RunLuaFile: Only scripts in the lua folder of the data "
                "folder run, not \"/abs/script.lua\".");
    }
  }
  EXPECT_TRUE(seams.empty());

  /* inside it, even the pilot's own key asks first, "No" the default;
     a yes holds for that script for the rest of the run */
  for (const bool pilot : {true, false}) {
    SCOPED_TRACE(pilot);
    const InputEvents::ScopeEventOrigin origin{pilot};
    InputEvents::ForgetPilotAnswers();
    boxes.texts.clear();
    boxes.flags.clear();
    seams.clear();
    for (const int answer : {0, IDNO, 3}) {
      boxes.answer = answer;
      Run("RunLuaFile", "sub/y.lua");
    }
    EXPECT_TRUE(seams.empty());
    boxes.answer = IDYES;
    Run("RunLuaFile", "sub/y.lua");
    boxes.answer = 0;
    Run("RunLuaFile", "sub/y.lua");
    Run("RunLuaFile", (folder.string() + "/sub/y.lua").c_str());
    const std::string y = "RunLuaFile: Run the Lua script \"sub/y.lua\"?";
    EXPECT_EQ(boxes.texts, (Strings{y, y, y, y}));
    EXPECT_EQ(boxes.flags, (std::vector<unsigned>(4, QUESTION)));
    const std::string run = "RunLuaFile " + (inside / "sub" / "y.lua").string();
    EXPECT_EQ(seams, (Strings{run, run, run}));

    /* another script is another question */
    Run("RunLuaFile", "z.lua");
    EXPECT_EQ(boxes.texts.size(), 5u);
    EXPECT_EQ(seams.size(), 3u);
  }

  /* a missing one is left to the Lua layer's message */
  seams.clear();
  boxes.texts.clear();
  Run("RunLuaFile", "missing.lua");
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_EQ(seams, (Strings{"RunLuaFile " + (inside / "missing.lua").string()}));
  DeinitialiseDataPath();
}

TEST_F(EventHandlersTest, TrafficNeedsTheTrafficView)
{
  Record("Traffic");
  Run("Traffic", "zoom in");
  EXPECT_TRUE(seams.empty());
  Run("Brightness", "up");
  EXPECT_TRUE(messages.empty());
}

namespace {

/* the live children of this process */
unsigned
CountChildren()
{
  unsigned n = 0;
  const std::string me = std::to_string(getpid());
  std::error_code ec;
  for (const auto &entry : std::filesystem::directory_iterator("/proc", ec)) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line))
      continue;
    /* pid (comm) state ppid ... */
    const auto close = line.rfind(')');
    if (close == line.npos)
      continue;
    std::istringstream rest(line.substr(close + 2));
    std::string state, ppid;
    rest >> state >> ppid;
    if (ppid == me)
      ++n;
  }
  return n;
}

} // namespace

TEST_F(EventHandlersTest, RunStartsAndReapsWithoutWaiting)
{
  Boxes boxes;
  boxes.answer = IDYES;
  TestUtil::LogWatch log;
  auto start = std::chrono::steady_clock::now();
  Run("Run", "/nonexistent/zeplor-no-such-program");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_EQ(log.Count("Run /nonexistent/zeplor-no-such-program failed"), 1u);

  const TestUtil::TempDir dir{"run-event"};
  const auto script = dir.Get() / "sleeper.sh";
  const auto done = dir.Get() / "done";
  std::ofstream(script) << "#!/bin/sh\nsleep 2\ntouch " << done.string() << "\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);

  const unsigned before = CountChildren();
  start = std::chrono::steady_clock::now();
  Run("Run", script.c_str());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_FALSE(std::filesystem::exists(done));
  EXPECT_EQ(CountChildren(), before + 1);

  /* the program ends, and no zombie stays behind */
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while ((!std::filesystem::exists(done) || CountChildren() > before) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(std::filesystem::exists(done));
  EXPECT_EQ(CountChildren(), before);
}

/* no built-in binding starts a program: every "Run" comes from an event
   file, which may hide it behind any key, label or computer event */
TEST_F(EventHandlersTest, RunAsksOncePerProgramWithNoTheDefault)
{
  const TestUtil::TempDir dir{"run-question"};
  const auto script = dir.Get() / "touch.sh";
  const auto done = dir.Get() / "done";
  std::ofstream(script) << "#!/bin/sh\ntouch " << done.string() << "\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);

  Boxes boxes;
  auto started = [&] {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!std::filesystem::exists(done) &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(20ms);
    const bool exists = std::filesystem::exists(done);
    std::filesystem::remove(done);
    return exists;
  };
  const std::string question = "Run: Start the program \"" + script.string() + "\"?";

  for (const bool pilot : {true, false}) {
    SCOPED_TRACE(pilot);
    const InputEvents::ScopeEventOrigin origin{pilot};
    InputEvents::ForgetPilotAnswers();
    boxes.texts.clear();
    boxes.flags.clear();

    /* Escape, "No" and a form closed without a button */
    for (const int no : {0, IDNO, 3}) {
      boxes.answer = no;
      Run("Run", script.c_str());
    }
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(std::filesystem::exists(done));

    boxes.answer = IDYES;
    Run("Run", script.c_str());
    EXPECT_TRUE(started());
    boxes.answer = 0;
    Run("Run", script.c_str());
    EXPECT_TRUE(started());
    EXPECT_EQ(boxes.texts, (Strings(4, question)));
    EXPECT_EQ(boxes.flags, (std::vector<unsigned>(4, QUESTION)));
  }

  /* a name that shows one thing and runs another is not even asked */
  TestUtil::LogWatch log;
  boxes.texts.clear();
  Run("Run", (script.string() + "\nharmless").c_str());
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_EQ(log.Count("Run refused: a control character in the program name"), 1u);
}

/* events that fire while a question is open (its modal loop runs the
   queues) do not stack questions */
TEST_F(EventHandlersTest, NoQuestionWhileAnotherIsOpen)
{
  TestUtil::LogWatch log;
  Strings texts;
  bool inner = true;
  decltype(show_message_box)::Scoped hook{show_message_box,
    [&](const char *text, const char *, unsigned) {
      texts.emplace_back(text);
      if (texts.size() == 1)
        inner = InputEvents::AskPilot("Run other", "Other?", "Run");
      return IDYES;
    }};
  EXPECT_TRUE(InputEvents::AskPilot("Run first", "First?", "Run"));
  EXPECT_FALSE(inner);
  EXPECT_EQ(texts, (Strings{"First?"}));
  EXPECT_EQ(log.Count("Run other: not asked while another question is open"), 1u);

  /* and the next one is asked again */
  EXPECT_TRUE(InputEvents::AskPilot("Run other", "Other?", "Run"));
  EXPECT_EQ(texts.size(), 2u);
}

/* a sentence of the built-in configuration goes out at the press; one of
   a loaded file asks first, from a key as from a computer event; a
   script's is refused */
TEST_F(EventHandlersTest, SendNMEAAsksUnlessBuiltIn)
{
  using InputEvents::EventSource;
  using InputEvents::ScopeEventSource;
  TestUtil::LogWatch log;
  Boxes boxes;
  const struct {
    const char *event, *question;
  } cases[] = {
    {"SendNMEA", "Send to device: Send \"PFLAC,S,NMEAOUT,0\" to the Vega variometers?"},
    {"SendNMEAPort1", "Send to device: Send \"PFLAC,S,NMEAOUT,0\" to device A?"},
    {"SendNMEAPort2", "Send to device: Send \"PFLAC,S,NMEAOUT,0\" to device B?"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.event);
    const std::string what = std::string(c.event) + " PFLAC,S,NMEAOUT,0";
    boxes.texts.clear();
    boxes.flags.clear();
    {
      const ScopeEventSource built_in{EventSource::BUILT_IN};
      Run(c.event, "$PFLAC,S,NMEAOUT,0");
    }
    {
      const ScopeEventSource script{EventSource::SCRIPT};
      Run(c.event, "$PFLAC,S,NMEAOUT,0");
      EXPECT_EQ(log.Count(what + ": refused from this source"), 1u);
    }
    EXPECT_TRUE(boxes.texts.empty());

    for (const EventSource source : {EventSource::LOADED_TRIGGER,
                                     EventSource::LOADED_PRESS}) {
      SCOPED_TRACE(unsigned(source));
      InputEvents::ForgetPilotAnswers();
      boxes.texts.clear();
      boxes.flags.clear();
      const ScopeEventSource scope{source};
      const std::size_t refused =
        log.Count(what + ": not sent, the pilot did not agree");
      boxes.answer = IDNO;
      Run(c.event, "$PFLAC,S,NMEAOUT,0");
      EXPECT_EQ(log.Count(what + ": not sent, the pilot did not agree"),
                refused + 1);
      boxes.answer = IDYES;
      Run(c.event, "PFLAC,S,NMEAOUT,0");
      Run(c.event, "PFLAC,S,NMEAOUT,0");
      EXPECT_EQ(boxes.texts, (Strings(2, c.question)));
      EXPECT_EQ(boxes.flags, (std::vector<unsigned>(2, QUESTION)));
    }

    /* a second sentence hidden behind a line break, from any source */
    boxes.texts.clear();
    for (const EventSource source : {EventSource::SCRIPT,
                                     EventSource::LOADED_TRIGGER,
                                     EventSource::LOADED_PRESS,
                                     EventSource::BUILT_IN}) {
      const ScopeEventSource scope{source};
      Run(c.event, "PFLAC,R,ID\r\n$PFLAC,S,NMEAOUT,0");
    }
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(log.Count(std::string(c.event) +
                        " refused: a control character in the sentence"), 4u);
  }
}

/* the vario's commands and the radios' swap: asked from a loaded file,
   once per command; refused to scripts; at once from the built-in menu */
TEST_F(EventHandlersTest, VarioAndRadioCommandsAskUnlessBuiltIn)
{
  using InputEvents::EventSource;
  using InputEvents::ScopeEventSource;
  TestUtil::LogWatch log;
  Boxes boxes;
  Record("AdjustVarioFilter");
  const struct {
    const char *event, *argument, *question;
  } cases[] = {
    {"AdjustVarioFilter", "save",
     "Send to device: Send \"StoreToEeprom 2\" to the Vega variometers?"},
    {"AdjustVarioFilter", "zero",
     "Send to device: Send \"ZeroASI 1\" to the Vega variometers?"},
    {"AdjustVarioFilter", "X3",
     "Send to device: Send \"CalibrateAccel 3\" to the Vega variometers?"},
    {"AdjustVarioFilter", "democlimb",
     "Send to device: Send \"DemoMode 0, DemoMode 2\" to the Vega variometers?"},
    {"AdjustVarioFilter", "slow",
     "Send to device: Send \"VarioTimeConstant 3\" to the Vega variometers?"},
    {"AdjustVarioFilter", "psraw",
     "Send to device: Send \"Diagnostics 3\" to the Vega variometers?"},
    {"ExchangeFrequencies", "",
     "Send to device: Swap the active and standby frequencies of the radios?"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.event) + " " + c.argument);
    boxes.texts.clear();
    for (const EventSource source : {EventSource::BUILT_IN,
                                     EventSource::SCRIPT}) {
      const ScopeEventSource scope{source};
      Run(c.event, c.argument);
    }
    EXPECT_TRUE(boxes.texts.empty());

    for (const EventSource source : {EventSource::LOADED_TRIGGER,
                                     EventSource::LOADED_PRESS}) {
      InputEvents::ForgetPilotAnswers();
      const ScopeEventSource scope{source};
      boxes.texts.clear();
      boxes.answer = IDNO;
      Run(c.event, c.argument);
      boxes.answer = IDYES;
      Run(c.event, c.argument);
      Run(c.event, c.argument);
      EXPECT_EQ(boxes.texts, (Strings(2, c.question)));
    }
  }
  EXPECT_GE(log.Count("refused from this source"), std::size(cases));

  /* "accel" asks for one value after the other, each a command */
  const ScopeEventSource scope{EventSource::LOADED_PRESS};
  InputEvents::ForgetPilotAnswers();
  boxes.texts.clear();
  boxes.answer = IDYES;
  Run("AdjustVarioFilter", "accel");
  Run("AdjustVarioFilter", "accel");
  ASSERT_EQ(boxes.texts.size(), 2u);
  EXPECT_NE(boxes.texts[0], boxes.texts[1]);
  for (const std::string &text : boxes.texts)
    EXPECT_EQ(text.rfind("Send to device: Ask the Vega variometers for "
                         "\"Accelerometer", 0), 0u) << text;

  /* the demo dialog sends only what the pilot picks there */
  boxes.texts.clear();
  Run("AdjustVarioFilter", "xdemo");
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_EQ(seams, (Strings{"AdjustVarioFilter xdemo"}));
}

TEST_F(EventHandlersTest, VarioAudioMode)
{
  auto &automatic = GetUISettings().vario_sound.switching_mode;
  automatic = 1;
  Run("VarioAudioMode", "show");
  Run("VarioAudioMode", "stf");
  EXPECT_EQ(automatic, 0);
  EXPECT_STREQ(Profile::Get("VarioSoundSwitchingMode"), "0");
  Run("VarioAudioMode", "show");
  Run("VarioAudioMode", "toggle");
  Run("VarioAudioMode", "show");
  Run("VarioAudioMode", "auto");
  EXPECT_STREQ(Profile::Get("VarioSoundSwitchingMode"), "1");
  EXPECT_EQ(messages, (Strings{"Audio vario mode|Auto (circling/cruise)",
                               "Audio vario mode|Manual STF",
                               "Audio vario mode|Manual Vario"}));
}

TEST_F(EventHandlersTest, ProfileSaveAndLoad)
{
  const TestUtil::TempDir dir{"profile-event"};
  TestUtil::LogWatch log;
  SetSingleDataPath((dir / "data").c_str());
  const auto profiles = dir.Get() / "data" / "profiles";
  const auto path = (profiles / "saved.prf").string();

  Run("ProfileSave", "");
  EXPECT_FALSE(std::filesystem::exists(dir / "data"));

  Profile::Set("DarkMode", "1");
  Run("ProfileSave", "saved.prf");
  EXPECT_EQ(log.Count("Saving profile to " + path), 1u);
  ASSERT_TRUE(std::filesystem::exists(path));

  /* the loaded profile's settings are in effect */
  Profile::Set("DarkMode", "0");
  GetUISettings().dark_mode = 0;
  Run("ProfileLoad", "saved.prf");
  EXPECT_GE(log.Count("Loaded profile from " + path), 1u);
  EXPECT_EQ(GetUISettings().dark_mode, 1);

  /* an event file names profiles, never other files: no path escapes
     the profiles folder, not even into a folder of its own */
  const std::string outside = (dir.Get() / "x.prf").string();
  std::ofstream(outside) << "DarkMode=\"0\"\n";
  for (const std::string &name : {std::string("../../x.prf"), outside,
                                  std::string("sub/x.prf")}) {
    Run("ProfileSave", name.c_str());
    Run("ProfileLoad", name.c_str());
    EXPECT_EQ(log.Count("ProfileSave refused: " + name), 1u) << name;
    EXPECT_EQ(log.Count("ProfileLoad refused: " + name), 1u) << name;
  }
  EXPECT_EQ(GetUISettings().dark_mode, 1);
  EXPECT_FALSE(std::filesystem::exists(profiles / "sub"));
  EXPECT_EQ(log.Count("Saving profile to"), 1u);

  /* an existing profile is replaced only on the pilot's yes, asked once
     per file; a script saves none */
  {
    Boxes boxes;
    const std::string question =
      "ProfileSave: Replace the profile \"saved.prf\"?";
    for (const auto source : {InputEvents::EventSource::LOADED_TRIGGER,
                              InputEvents::EventSource::LOADED_PRESS}) {
      InputEvents::ForgetPilotAnswers();
      boxes.texts.clear();
      const InputEvents::ScopeEventSource scope{source};
      const std::size_t saved = log.Count("Saving profile to");
      boxes.answer = IDNO;
      Run("ProfileSave", "saved.prf");
      EXPECT_EQ(log.Count("Saving profile to"), saved);
      boxes.answer = IDYES;
      Run("ProfileSave", "saved.prf");
      Run("ProfileSave", "saved.prf");
      EXPECT_EQ(log.Count("Saving profile to"), saved + 2);
      EXPECT_EQ(boxes.texts, (Strings(2, question)));
    }
    boxes.texts.clear();
    const InputEvents::ScopeEventSource script{InputEvents::EventSource::SCRIPT};
    const std::size_t saved = log.Count("Saving profile to");
    Run("ProfileSave", "saved.prf");
    Run("ProfileSave", "new.prf");
    EXPECT_EQ(log.Count("Saving profile to"), saved);
    EXPECT_FALSE(std::filesystem::exists(profiles / "new.prf"));
    EXPECT_TRUE(boxes.texts.empty());
  }
  DeinitialiseDataPath();
}
