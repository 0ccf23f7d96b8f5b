#include "support/ProgramHarness.hpp"
#include "Shell/CommandLine.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/StartupDialogs/StartupDialog.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "RecordingLogger/Logger.hpp"
#include "TestUtil/TempDir.hpp"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using TestUtil::ReadFile;

namespace {

const std::string cup = ZEPLOR_SHARED_DATA_DIR "/waypoints/aerofiles-simple.cup";
const std::string openair = ZEPLOR_SHARED_DATA_DIR "/airspace/sample.txt";

/** Whether a start-up dialog is open now. */
bool
DialogShown(E2E::Program &program)
{
  bool shown = false;
  return program.OnUI([&]{
    if (auto *w = GetMainWindow())
      shown = w->HasDialog();
  }) && shown;
}

/** The first-start questions answered, as the harness's own profile. */
void
WriteAnsweredProfile(const std::string &path)
{
  std::ofstream(path)
    << "DisclaimerAcknowledgedVersion=\"1.0\"\n"
    << "LastSeenNewsVersion=\"1.0\"\n"
    << "HideQuickGuideDialogOnStartup=\"1\"\n"
    << "CloudEnabled=\"0\"\n";
}

} // namespace

TEST(StartupProgram, OldLayoutIsMigratedByTheFirstStartOnly)
{
  E2E::Program program;
  const std::string data = program.DataPath();
  program.AddFile(cup, "", "home.cup");
  program.AddFile(openair, "", "alps.openair");
  TestUtil::WriteFile(data + "/notams.json", "{}");
  /* a file whose new place is taken stays, and so does the other one */
  TestUtil::WriteFile(data + "/taken.cup", "top");
  TestUtil::WriteFile(data + "/waypoints/taken.cup", "inside");
  program.Profile("WPFileList", "%LOCAL_PATH%/home.cup");

  ASSERT_TRUE(program.Start());
  for (const char *moved : {"waypoints/home.cup", "airspace/alps.openair",
                            "cache/notams.json"})
    EXPECT_TRUE(fs::exists(data + "/" + moved)) << moved;
  for (const char *gone : {"home.cup", "alps.openair", "notams.json"})
    EXPECT_FALSE(fs::exists(data + "/" + gone)) << gone;
  EXPECT_EQ(ReadFile(data + "/waypoints/home.cup"), ReadFile(cup));
  EXPECT_EQ(ReadFile(data + "/taken.cup"), "top");
  EXPECT_EQ(ReadFile(data + "/waypoints/taken.cup"), "inside");
  EXPECT_TRUE(fs::is_regular_file(data + "/.zeplor-subdir-layout-v1"));

  /* the profile followed the file: the waypoints came from the new place */
  std::size_t waypoints = 0;
  ASSERT_TRUE(program.OnUI([&]{
    waypoints = data_components->waypoints->size();
  }));
  EXPECT_GT(waypoints, 0u);
  EXPECT_EQ(program.Stop(), 0);

  /* the second start moves nothing at the top any more */
  TestUtil::WriteFile(data + "/late.cup", "late");
  ASSERT_TRUE(program.Start());
  EXPECT_EQ(ReadFile(data + "/late.cup"), "late");
  EXPECT_FALSE(fs::exists(data + "/waypoints/late.cup"));
  EXPECT_EQ(ReadFile(data + "/waypoints/home.cup"), ReadFile(cup));
  EXPECT_EQ(ReadFile(data + "/taken.cup"), "top");
  EXPECT_EQ(ReadFile(data + "/waypoints/taken.cup"), "inside");
  EXPECT_EQ(program.Stop(), 0);
}

TEST(StartupProgram, CountdownStartsOnThePreselectedProfile)
{
  E2E::Program program;
  const std::string last = program.DataPath() + "/profiles/last.prf";
  fs::create_directories(program.DataPath() + "/profiles");
  WriteAnsweredProfile(last);
  program.SystemSetting("LastProfile", last);
  program.CommandLine({"-fly", "-startup-timeout=1"});

  /* nobody presses anything: the count-down continues */
  ASSERT_TRUE(program.Start());
  std::string current;
  ASSERT_TRUE(program.OnUI([&]{
    current = Profile::GetCurrentPath().c_str();
  }));
  EXPECT_EQ(current, last);
  const std::string log = program.Log();
  EXPECT_NE(log.find("Startup dialog"), log.npos);
  EXPECT_NE(log.find("Loaded profile from " + last), log.npos) << log;
  EXPECT_EQ(program.Stop(), 0);
}

TEST(StartupProgram, QuitInTheProfileDialogEndsWithZero)
{
  E2E::Program program;
  program.CommandLine({"-fly"});
  fs::create_directories(program.DataPath() + "/profiles");
  WriteAnsweredProfile(program.DataPath() + "/profiles/second.prf");

  program.Launch();
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return DialogShown(program); }));
  bool counting = true;
  ASSERT_TRUE(program.OnUI([&]{
    /* "ZeplorBehaviour" on: no count-down */
    counting = StartupWidget::GetInstance()->GetCountdown() > 0;
  }));
  EXPECT_FALSE(counting);

  /* "Quit" in the logo's top right corner */
  program.Click({797, 3});
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return program.IsFinished(); }));
  EXPECT_EQ(program.GetExitCode(), 0);
  EXPECT_NE(program.Log().find("LoadProfile: the startup dialog was cancelled"),
            std::string::npos);
}

TEST(StartupProgram, PromptChoosesTheSimulator)
{
  E2E::Program program;
  program.CommandLine({"-ask", "-profile=" + program.DataPath() +
                       "/profiles/default.prf"});

  program.Launch();
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return DialogShown(program); }));
  program.Key(SDLK_RIGHT);
  ASSERT_TRUE(program.WaitStarted());
  bool simulator = false;
  ASSERT_TRUE(program.OnUI([&]{
    simulator = GetCommandLineOptions().simulator;
  }));
  EXPECT_TRUE(simulator);
  EXPECT_EQ(program.Stop(), 0);
}

TEST(StartupProgram, QuitInThePromptEndsWithZero)
{
  E2E::Program program;
  program.CommandLine({"-ask"});

  program.Launch();
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return DialogShown(program); }));

  /* the prompt as it is painted: the gradient's top, and our logo */
  PixelSize size;
  const auto rgb = program.ReadFrame(size);
  ASSERT_EQ(rgb.size(), std::size_t(size.width) * size.height * 3);
  EXPECT_NEAR(rgb[(size.width * 2 + 2) * 3 + 0], 0, 4);
  EXPECT_NEAR(rgb[(size.width * 2 + 2) * 3 + 1], 49, 4);
  EXPECT_NEAR(rgb[(size.width * 2 + 2) * 3 + 2], 94, 4);

  program.Click({797, 3});
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return program.IsFinished(); }));
  EXPECT_EQ(program.GetExitCode(), 0);
  /* it ended before the profile */
  EXPECT_EQ(program.Log().find("Startup dialog"), std::string::npos);
}

TEST(StartupProgram, AskWithAStartModeShowsNoPrompt)
{
  E2E::Program program;
  program.CommandLine({"-ask", "-simulator", "-profile=" + program.DataPath() +
                       "/profiles/default.prf"});
  ASSERT_TRUE(program.Start());
  bool simulator = false;
  ASSERT_TRUE(program.OnUI([&]{
    simulator = GetCommandLineOptions().simulator;
  }));
  EXPECT_TRUE(simulator);
  EXPECT_EQ(program.Stop(), 0);
}

/* The "Profile" field of the start-up dialog opens the dialogs' profile
   chooser; the profile chosen there is the one the program loads. */
TEST(StartupProgram, TheProfileFieldOpensTheChooser)
{
  E2E::Program program;
  program.CommandLine({"-fly"});
  fs::create_directories(program.DataPath() + "/profiles");
  const std::string second = program.DataPath() + "/profiles/second.prf";
  WriteAnsweredProfile(second);

  program.Launch();
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return DialogShown(program); }));
  program.Post([]{
    if (auto *w = StartupWidget::GetInstance())
      w->GetControl(0).BeginEditing();
  });

  auto chooser = []() -> WidgetDialog * {
    auto *main = GetMainWindow();
    auto *d = main != nullptr
      ? dynamic_cast<WidgetDialog *>(main->GetTopDialog()) : nullptr;
    return d != nullptr && d->GetCaption() == "Select profile" ? d : nullptr;
  };
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    bool open = false;
    program.OnUI([&]{ open = chooser() != nullptr; });
    return open;
  })) << program.Log();

  program.Post([&]{
    auto *d = chooser();
    auto &list = static_cast<ListWidget &>(d->GetWidget()).GetList();
    /* "second.prf" sorts after the harness's "default.prf" */
    list.SetCursorIndex(list.GetLength() - 1);
    d->GetButtonPanel().GetButton(0).Click();
  });
  /* back in the start-up dialog: "Continue" */
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    bool back = false;
    program.OnUI([&]{
      back = chooser() == nullptr && StartupWidget::GetInstance() != nullptr;
    });
    return back;
  }));
  program.Post([]{
    if (auto *main = GetMainWindow())
      if (auto *form = dynamic_cast<WndForm *>(main->GetTopDialog()))
        form->SetModalResult(2);
  });

  ASSERT_TRUE(program.WaitStarted()) << program.Log();
  std::string current;
  ASSERT_TRUE(program.OnUI([&]{
    current = Profile::GetCurrentPath().c_str();
  }));
  EXPECT_EQ(current, second);
  EXPECT_EQ(program.Stop(), 0);
}

/* Nothing waits for the welcome guide: with the guide due, the device
   opens and the recorder starts at the take-off while the guide stays
   open; after a run that ended in the air the guide is not shown. */
TEST(StartupProgram, WelcomeGuideHoldsNothingBack)
{
  for (const bool ended_in_flight : {false, true}) {
    SCOPED_TRACE(ended_in_flight ? "restart in the air" : "on the ground");
    E2E::Program program;
    program.ProfileUtc();
    program.Profile("HideQuickGuideDialogOnStartup", "0");
    program.Profile("EnableFlightLogger", "1");
    if (ended_in_flight) {
      fs::create_directories(program.DataPath() + "/logs");
      const std::time_t takeoff = std::time(nullptr) - 60;
      std::tm tm;
      gmtime_r(&takeoff, &tm);
      char line[64];
      std::strftime(line, sizeof(line), "%Y-%m-%dT%H:%M:%S start\n", &tm);
      std::ofstream(program.DataPath() + "/logs/flights.log") << line;
    }
    ASSERT_TRUE(program.Start()) << program.Log();
    if (!ended_in_flight)
      ASSERT_TRUE(E2E::Program::WaitFor([&]{ return DialogShown(program); }));
    ASSERT_TRUE(program.WaitForDevice()) << program.Log();

    /* standing, then rolling and climbing; in the air from the first
       fix after the restart */
    constexpr double metres_per_degree = 6371000 * M_PI / 180;
    E2E::IgcFix last{};
    bool have_last = false, active = false;
    for (unsigned i = 0; i < 150 && !active; ++i) {
      const bool moving = ended_in_flight || i >= 10;
      const double north = moving ? (i + 1) * 50. : 0.;
      const int altitude = (ended_in_flight ? 1000 : 500) + (moving ? int(i) * 2 : 0);
      const E2E::IgcFix fix{10 * 3600 + i * 2, 47 + north / metres_per_degree,
                            8, altitude, altitude, true};
      for (const auto &s : E2E::FixSentences(fix, have_last ? &last : nullptr,
                                             "010624"))
        ASSERT_TRUE(program.SendNMEA(s));
      last = fix;
      have_last = true;
      std::this_thread::sleep_for(50ms);
      ASSERT_TRUE(program.OnUI([&]{
        active = backend_components->igc_logger->IsLoggerActive();
      }));
    }
    EXPECT_TRUE(active) << program.Log();
    EXPECT_EQ(DialogShown(program), !ended_in_flight);
    if (ended_in_flight)
      EXPECT_NE(program.Log().find("The last run ended in flight"),
                std::string::npos);
    EXPECT_EQ(program.Stop(), 0);
  }
}

/* A start that cannot open a window (no display) makes no data folder,
   not even for its log, and exits with 1. */
TEST(StartupProgram, NoDisplayLeavesNoDataFolder)
{
  E2E::Program program;
  const TestUtil::TempDir temp;
  const std::string folder = (temp / "ZeplorData").string();
  program.CommandLine({"-datapath=" + folder, "-fly"});

  const char *old = std::getenv("SDL_VIDEODRIVER");
  const std::string saved = old != nullptr ? old : "";
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  program.Launch();
  const bool ended = E2E::Program::WaitFor([&]{ return program.IsFinished(); });
  if (old != nullptr)
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_VIDEODRIVER");

  ASSERT_TRUE(ended);
  EXPECT_EQ(program.GetExitCode(), 1);
  EXPECT_FALSE(fs::exists(folder));
}
