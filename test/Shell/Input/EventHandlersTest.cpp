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
#include "TestUtil/LogWatch.hpp"
#include "TestUtil/TempDir.hpp"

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
    GetUISettings() = saved_ui;
    for (const char *e : {"Setup", "Exit", "RunLuaFile", "Traffic", "QuickMenu"})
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

TEST_F(EventHandlersTest, RunLuaFileWantsLuaNames)
{
  Record("RunLuaFile");
  Strings boxes;
  decltype(show_message_box)::Scoped box{show_message_box,
    [&](const char *text, const char *caption, unsigned) {
      boxes.push_back(std::string(caption) + ": " + text);
      return 0;
    }};
  Run("RunLuaFile", "notes.txt");
  {
    const InputEvents::ScopeEventOrigin pilot{true};
    Run("RunLuaFile", "/abs/script.lua");
  }
  EXPECT_EQ(boxes, (Strings{"RunLuaFile: RunLuaFile expects *.lua parameter"}));
  EXPECT_EQ(seams, (Strings{"RunLuaFile /abs/script.lua"}));

  /* bound to a computer event, only a script of the lua folder runs */
  seams.clear();
  const TestUtil::TempDir dir{"lua-event"};
  SetSingleDataPath(dir.c_str());
  const std::string folder = (dir.Get() / "lua").string();
  for (const std::string &name : {std::string("/abs/script.lua"),
                                  std::string("../x.lua"),
                                  folder + "/../x.lua", folder + "x.lua"})
    Run("RunLuaFile", name.c_str());
  Run("RunLuaFile", "sub/y.lua");
  Run("RunLuaFile", (folder + "/z.lua").c_str());
  EXPECT_EQ(seams, (Strings{"RunLuaFile " + folder + "/sub/y.lua",
                            "RunLuaFile " + folder + "/z.lua"}));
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
  const InputEvents::ScopeEventOrigin pilot{true};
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

/* an event file may bind "Run" to anything: only the pilot's own key,
   button or gesture starts a program without a question */
TEST_F(EventHandlersTest, RunAsksUnlessThePilotFiredIt)
{
  const TestUtil::TempDir dir{"run-question"};
  const auto script = dir.Get() / "touch.sh";
  const auto done = dir.Get() / "done";
  std::ofstream(script) << "#!/bin/sh\ntouch " << done.string() << "\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);

  Strings boxes;
  int answer = 0;
  decltype(show_message_box)::Scoped box{show_message_box,
    [&](const char *text, const char *caption, unsigned flags) {
      boxes.push_back(std::string(caption) + ": " + text);
      EXPECT_EQ(flags & MB_YESNO, MB_YESNO);
      return answer;
    }};
  auto started = [&] {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!std::filesystem::exists(done) &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(20ms);
    return std::filesystem::exists(done);
  };

  for (const int no : {0, 7}) {
    answer = no;
    Run("Run", script.c_str());
  }
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(std::filesystem::exists(done));
  const std::string question = "Run: Start the program \"" + script.string() + "\"?";
  EXPECT_EQ(boxes, (Strings{question, question}));

  answer = IDYES;
  Run("Run", script.c_str());
  EXPECT_TRUE(started());
  std::filesystem::remove(done);

  /* a glide-computer event inside the pilot's event is still not his */
  boxes.clear();
  answer = 0;
  {
    const InputEvents::ScopeEventOrigin pilot{true};
    {
      const InputEvents::ScopeEventOrigin computer{false};
      Run("Run", script.c_str());
    }
    EXPECT_EQ(boxes.size(), 1u);
    Run("Run", script.c_str());
  }
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(started());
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
  DeinitialiseDataPath();
}
