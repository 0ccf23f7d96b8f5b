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
#include "TestUtil/TempDir.hpp"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <filesystem>
#include <fstream>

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
